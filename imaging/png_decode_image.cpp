#include "imaging/png_decode_image.h"

#include <cstring>
#include <new>
#include <utility>

#include "base/failure.h"
#include "imaging/png_decode_unfilter.h"
#include "imaging/png_messages.h"

namespace velmora::png_decode {

namespace {

// Room in front of each row for the zero "pixel to the left" and the filter
// byte; 16 keeps the rows themselves 16-byte aligned.
constexpr std::size_t kPad = 16;
static_assert(kPad > kMaxFilterBpp);

struct Pass {
  std::uint32_t x0, y0, dx, dy;
};
// Index 0 is the whole image; 1 to 7 are the Adam7 passes.
constexpr Pass kPasses[8] = {{0, 0, 1, 1}, {0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8},
                             {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

std::uint32_t PassExtent(std::uint32_t size, std::uint32_t start, std::uint32_t step) {
  return size > start ? (size - start + step - 1) / step : 0;
}

}  // namespace

ImageDataDecoder::ImageDataDecoder(Picture& picture) : picture_(picture) {
  // The gamma table cannot change while the image data runs: any chunk between
  // IDAT chunks ends the image data.
  writer_ = RowWriterFor(picture.colour_type, picture.bit_depth, picture.gamma == IdentityGamma());
  bits_per_pixel_ = PngBitsPerPixel(static_cast<int>(picture.colour_type), picture.bit_depth);
  filter_bpp_ = PngPixelDistance(bits_per_pixel_);

  // Room for a row of the widest pass, the whole width.
  const std::size_t widest =
      PngRowBytes(static_cast<std::uint32_t>(picture.width), bits_per_pixel_);
  buffer_size_ = CheckedAdd(widest, kPad);
  buffers_.reset(new (std::nothrow) std::uint8_t[CheckedMul(buffer_size_, 2)]);
  if (!buffers_) throw Failure(png_messages::kOutOfMemory);
  row_ = buffers_.get();
  prev_ = buffers_.get() + buffer_size_;
  std::memset(row_, 0, kPad);
  StartPass(picture.interlaced ? 1 : 0);
}

void ImageDataDecoder::StartPass(int pass) {
  for (; pass <= 7; ++pass) {
    const Pass& p = kPasses[pass];
    pass_width_ = PassExtent(static_cast<std::uint32_t>(picture_.width), p.x0, p.dx);
    pass_height_ = PassExtent(static_cast<std::uint32_t>(picture_.height), p.y0, p.dy);
    if (pass_width_ != 0 && pass_height_ != 0) break;
    if (pass == 0) break;  // a plain image always has pixels
  }
  if (pass > 7) {
    complete_ = true;
    return;
  }
  pass_ = pass;
  pass_row_ = 0;
  filled_ = 0;
  row_bytes_ = PngRowBytes(pass_width_, bits_per_pixel_);
  // The row above the first row of a pass is all zeros.
  std::memset(prev_, 0, kPad + row_bytes_);
}

void ImageDataDecoder::Feed(std::span<const std::uint8_t> data) {
  if (complete_) return;
  inflater_.Input(data);
  while (!complete_) {
    // The filter byte and the row, inflated in place behind the padding.
    const std::size_t wanted = row_bytes_ + 1;
    const ImageInflater::Result r =
        inflater_.Inflate(std::span(row_ + kPad - 1 + filled_, wanted - filled_));
    filled_ += r.written;
    if (filled_ == wanted) FinishRow();
    if (r.ended) {
      if (!complete_) throw Failure(png_messages::kMissingImageParts);
      break;
    }
    if (r.needs_input) break;
  }
}

void ImageDataDecoder::FinishRow() {
  std::uint8_t* row = row_ + kPad;
  const int filter = row[-1];
  row[-1] = 0;
  if (!Unfilter(filter, row, prev_ + kPad, row_bytes_, filter_bpp_)) {
    throw Failure(png_messages::kNotSupported + png_messages::kCrLf + "(invalid row filter)");
  }
  const Pass& p = kPasses[pass_];
  const std::size_t y = p.y0 + static_cast<std::size_t>(pass_row_) * p.dy;
  std::uint8_t* colour = picture_.colour.data() + y * picture_.colour_stride;
  std::uint8_t* alpha = picture_.alpha.empty()
                            ? nullptr
                            : picture_.alpha.data() + y * static_cast<std::size_t>(picture_.width);
  writer_(row, pass_width_, p.x0, p.dx, colour, alpha, picture_.gamma.data());

  std::swap(row_, prev_);
  filled_ = 0;
  if (++pass_row_ == pass_height_) {
    if (pass_ == 0) {
      complete_ = true;
    } else {
      StartPass(pass_ + 1);
    }
  }
}

}  // namespace velmora::png_decode
