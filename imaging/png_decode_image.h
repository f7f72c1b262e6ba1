#pragma once
// Inflates the image data (the IDAT payloads, in order, in pieces of any
// size) straight into one row buffer, unfilters each row against the
// previous one and writes it into the picture's rows, pass by pass for Adam7.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "imaging/picture.h"
#include "imaging/png_decode_rows.h"
#include "imaging/png_inflater.h"

namespace velmora::png_decode {

class ImageDataDecoder {
 public:
  // `picture` has its header set and its rows allocated (all zero).
  explicit ImageDataDecoder(Picture& picture);
  ImageDataDecoder(const ImageDataDecoder&) = delete;
  ImageDataDecoder& operator=(const ImageDataDecoder&) = delete;

  // Decodes as many rows as the data completes; `data` is the next piece of
  // the image data, any part of an IDAT chunk's data. Throws the missing-parts
  // failure when the compressed stream ends before the last row, the
  // decompress failure when it does not inflate, and the not-supported
  // failure for an unknown row filter.
  void Feed(std::span<const std::uint8_t> data);

  // Whether every row of the picture has been written.
  bool Complete() const { return complete_; }

 private:
  // Moves on to the next pass holding pixels; sets complete_ after the last.
  void StartPass(int pass);
  void FinishRow();

  Picture& picture_;
  ImageInflater inflater_;
  RowWriter writer_ = nullptr;
  int bits_per_pixel_ = 0;  // in the file
  std::size_t filter_bpp_ = 1;

  // Two row buffers, each with kPad zero bytes in front; the filter byte is
  // inflated into the last of them, the row just after.
  std::unique_ptr<std::uint8_t[]> buffers_;
  std::uint8_t* row_ = nullptr;
  std::uint8_t* prev_ = nullptr;
  std::size_t buffer_size_ = 0;

  int pass_ = 0;  // 0 for a plain image, 1 to 7 for the Adam7 passes
  std::uint32_t pass_width_ = 0;
  std::uint32_t pass_height_ = 0;
  std::uint32_t pass_row_ = 0;
  std::size_t row_bytes_ = 0;  // of the current pass, without the filter byte
  std::size_t filled_ = 0;     // bytes of filter byte + row inflated so far
  bool complete_ = false;
};

}  // namespace velmora::png_decode
