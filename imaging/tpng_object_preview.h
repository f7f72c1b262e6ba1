#pragma once
// The preview copy of a picture: the picture drawn onto white at 24 bits per
// pixel (B, G, R bytes, rows counted from the top, each padded to a multiple
// of 4 bytes), byte for byte what CopyToBitmap followed by SetDepth(24)
// leaves in a new bitmap. Its rows are drawn when first asked for, a band at
// a time, and kept: a large sheet costs fresh memory only for the parts that
// are read. An RGB picture without transparency, whose colour rows already
// hold those bytes, is read in place and never copied.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "base/memory_budget.h"
#include "imaging/tpng_object.h"
#include "imaging/tpng_object_drawing.h"
#include "imaging/zeroed_buffer.h"

namespace velmora {

class PreviewCopy {
 public:
  enum class Colours {
    kRendered,  // at the image's RenderDepth, reduced as CopyToBitmap reduces them
    kExact,     // at 24 bits, as CopyToBitmapExactly draws them
  };

  // The copy of `image`, which must keep its picture, unchanged, while the
  // copy lives. Throws before any row is drawn what drawing the whole copy
  // would throw: the no-header failure, the bitmap's failure when its
  // pixels cannot be had (checked against `memory`), a palette index
  // without an entry.
  PreviewCopy(const TPNGObject& image, Colours colours, const MemoryBudget& memory = {});

  PreviewCopy(const PreviewCopy&) = delete;
  PreviewCopy& operator=(const PreviewCopy&) = delete;

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  // Bits per pixel of the rows: always 24, whatever table the colours were reduced to.
  int Depth() const { return 24; }
  std::size_t Stride() const { return stride_; }

  // Row r, drawn first if its band is not yet; rows are `Stride()` bytes
  // apart, so rows r to r + n - 1 lie in one block once each was asked for.
  // Throws std::out_of_range for r outside 0 to height-1. Safe to call from
  // several threads at once.
  const std::uint8_t* Row(std::int32_t r) const;

  // Rows drawn at once: a band of about one memory page, at least one row
  // (the last band may be shorter). A view that reads every tenth row of a
  // wide sheet then draws a tenth of it.
  std::int32_t BandRows() const { return band_rows_; }
  // Whether the rows are the picture's own colour rows.
  bool InPlace() const { return pixels_.empty() && !Empty(); }
  // How many rows have been drawn so far (0 when read in place).
  std::int32_t RowsDrawn() const;

 private:
  void DrawBand(std::int32_t band) const;

  const TPNGObject& image_;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::size_t stride_ = 0;
  std::int32_t band_rows_ = 1;
  std::unique_ptr<PictureDrawing> drawing_;  // null when read in place
  // Mutable: drawing a band on first read is no change anyone can see.
  mutable ZeroedBuffer pixels_;
  std::unique_ptr<std::atomic<bool>[]> band_drawn_;
  mutable std::mutex drawing_band_;
};

}  // namespace velmora
