#pragma once
// The base pattern sheet: the decoded PNG image and its 24-bit preview copy,
// whose rows are drawn as they are first read.
#include <cstdint>
#include <memory>
#include <string>

#include "base/progress.h"
#include "imaging/colour_tables.h"
#include "imaging/tpng_object.h"
#include "imaging/tpng_object_preview.h"

namespace velmora {

// Who reads a loaded sheet's preview copy.
enum class PreviewUse {
  kShown,       // the window, which shows every sheet's preview copy
  kExportOnly,  // the export alone, which reads it only for sheets without alpha rows
};

class BasePatternSheet {
 public:
  // Empty: no picture, no preview copy. Its picture and preview copy are
  // checked against `memory` before they are allocated.
  explicit BasePatternSheet(MemoryBudget memory = {});

  // Decodes the file and gives it a preview copy drawn onto white, whose
  // rows are drawn when first read; the load fails wherever drawing the
  // whole copy would. All or nothing: on any failure the image and the
  // preview copy stay as they were. With kExportOnly an alpha sheet gets no
  // preview copy, only the check that one could be made. `progress`, if
  // given, hears how far the load has come, ending at 1 once it has succeeded.
  void LoadSheet(const std::string& path, PreviewUse use = PreviewUse::kShown,
                 Progress* progress = nullptr);

  const TPNGObject& Image() const { return *image_; }
  std::int32_t Width() const { return image_->PictureWidth(); }
  std::int32_t Height() const { return image_->PictureHeight(); }

  // Whether the sheet has alpha rows; throws the no-header failure while empty.
  bool IsAlphaSheet() const;

  bool HasPreview() const { return preview_ != nullptr; }
  // Null until the first successful load, and after an export-only load of
  // an alpha sheet.
  const PreviewCopy* Preview() const { return preview_.get(); }
  // Row r of the preview copy (B, G, R); throws std::out_of_range for r
  // outside 0 to height-1 or when there is no preview copy.
  const std::uint8_t* PreviewRow(std::int32_t r) const;
  // The preview copy's top-left pixel; throws as PreviewRow(0).
  Rgb KeyColour() const;

 private:
  MemoryBudget memory_;
  std::unique_ptr<TPNGObject> image_;
  std::unique_ptr<PreviewCopy> preview_;
};

}  // namespace velmora
