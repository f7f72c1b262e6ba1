#include "core/base_pattern_sheet.h"

#include <stdexcept>
#include <utility>

#include "base/failure.h"
#include "imaging/png_messages.h"

namespace velmora {

BasePatternSheet::BasePatternSheet(MemoryBudget memory)
    : memory_(std::move(memory)), image_(std::make_unique<TPNGObject>(memory_)) {}

namespace {

// Decoding is nearly all of a load; the rest is the preview copy's checks,
// and only a load that succeeds reaches the end.
constexpr double kDecodingShare = 0.95;

}  // namespace

void BasePatternSheet::LoadSheet(const std::string& path, PreviewUse use, Progress* progress) {
  // Decoded aside, adopted only with its preview copy: a failed load never
  // leaves a half-decoded image behind an old preview.
  auto image = std::make_unique<TPNGObject>(memory_);
  ProgressPart decoding(progress, 0, kDecodingShare);
  image->LoadPngFile(path, &decoding);
  std::unique_ptr<PreviewCopy> preview;
  if (use == PreviewUse::kExportOnly && image->AlphaRow(0) != nullptr) {
    // Drawing an alpha sheet can fail only where its bitmap is made.
    Bitmap::CheckCanMake(image->PictureWidth(), image->PictureHeight(), memory_);
  } else {
    preview = std::make_unique<PreviewCopy>(*image, PreviewCopy::Colours::kRendered, memory_);
  }
  image_ = std::move(image);
  preview_ = std::move(preview);
  ProgressPart(progress, kDecodingShare, 1).Advance(1.0);
}

bool BasePatternSheet::IsAlphaSheet() const { return image_->AlphaRow(0) != nullptr; }

const std::uint8_t* BasePatternSheet::PreviewRow(std::int32_t r) const {
  if (preview_ == nullptr) throw std::out_of_range("no preview copy");
  return preview_->Row(r);
}

Rgb BasePatternSheet::KeyColour() const {
  const std::uint8_t* p = PreviewRow(0);
  if (preview_->Width() < 1) throw std::out_of_range("preview copy has no columns");
  return Rgb{p[2], p[1], p[0]};
}

}  // namespace velmora
