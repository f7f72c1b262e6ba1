#pragma once
// The preview bitmap: a picture of B, G, R bytes, rows counted from the top,
// each row padded to a multiple of 4 bytes. It carries a rendering depth of
// 1, 4, 8 or 24 bits: below 24 every colour written through SetPixel is
// reduced to the nearest colour of that depth's fixed colour table, so the
// stored bytes always hold exactly the colour such a bitmap would show.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/memory_budget.h"
#include "imaging/zeroed_buffer.h"

namespace velmora {

// The text of a bitmap that cannot be made when the system gives no reason.
inline const std::string kNoSystemResourcesText = "システム リソースが足りません";

class Bitmap {
 public:
  Bitmap() = default;
  // The same, with its pixels checked against `memory`.
  explicit Bitmap(MemoryBudget memory) : memory_(std::move(memory)) {}

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  int Depth() const { return depth_; }
  std::size_t Stride() const { return stride_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }

  // Sets the rendering depth (1, 4, 8 or 24). Going below 24 reduces every
  // stored pixel to the new depth's table; going to 24 keeps every colour.
  void SetDepth(int bits);
  // Sets the size: pixels that stay keep their place at the top left, new
  // ones are white. When the pixels cannot be had, throws Failure with the
  // system's reason, or "システム リソースが足りません" when it gives none
  // (their size beyond what the process can get, or beyond any size).
  void SetSize(std::int32_t width, std::int32_t height);
  // Every pixel white.
  void FillWhite();
  // Asks for the pixels SetSize(width, height) takes and gives them back
  // untouched: throws exactly as SetSize would where they cannot be had,
  // without the memory ever becoming resident.
  static void CheckCanMake(std::int32_t width, std::int32_t height,
                           const MemoryBudget& memory = {});
  // The pixels of a bitmap of that size, zero and untouched, for a copy
  // drawn a part at a time: only the parts drawn become resident. Throws as
  // SetSize does.
  static ZeroedBuffer UntouchedPixels(std::int32_t width, std::int32_t height,
                                      const MemoryBudget& memory = {});
  // Bytes of one row of `width` pixels (a multiple of 4).
  static std::size_t StrideOf(std::int32_t width);

  // Row r counted from the top; throws std::out_of_range for r outside 0 to height-1.
  std::uint8_t* Row(std::int32_t r);
  const std::uint8_t* Row(std::int32_t r) const;

  // Writes one pixel, reduced to the current depth's colour table.
  void SetPixel(std::int32_t x, std::int32_t y, std::uint8_t r, std::uint8_t g, std::uint8_t b);

 private:
  // Untouched pixels for a bitmap of that size; throws as SetSize documents.
  static ZeroedBuffer NewPixels(std::int32_t width, std::int32_t height, const MemoryBudget& memory,
                                FirstWrites writes);

  MemoryBudget memory_;

  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  int depth_ = 24;
  std::size_t stride_ = 0;
  ZeroedBuffer pixels_;
};

}  // namespace velmora
