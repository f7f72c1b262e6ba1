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

int FileBitsPerPixel(ColourType type, int bit_depth) {
  switch (type) {
    case ColourType::kGrey:
    case ColourType::kPalette:
      return bit_depth;
    case ColourType::kRgb:
      return 3 * bit_depth;
    case ColourType::kGreyAlpha:
      return 2 * bit_depth;
    case ColourType::kRgbAlpha:
      return 4 * bit_depth;
  }
  return bit_depth;
}

}  // namespace

ImageDataDecoder::ImageDataDecoder(Picture& picture) : picture_(picture) {
  // The gamma table cannot change while the image data runs: any chunk between
  // IDAT chunks ends the image data.
  writer_ = RowWriterFor(picture.colour_type, picture.bit_depth, picture.gamma == IdentityGamma());
  bits_per_pixel_ =
      static_cast<std::size_t>(FileBitsPerPixel(picture.colour_type, picture.bit_depth));
  filter_bpp_ = bits_per_pixel_ < 8 ? 1 : bits_per_pixel_ / 8;

  // Room for a row of the widest pass, the whole width.
  const std::size_t widest =
      CheckedAdd(CheckedMul(static_cast<std::size_t>(picture.width), bits_per_pixel_), 7) / 8;
  buffer_size_ = CheckedAdd(widest, kPad);
  buffers_.reset(new (std::nothrow) std::uint8_t[CheckedMul(buffer_size_, 2)]);
  if (!buffers_) throw Failure(png_messages::kOutOfMemory);
  row_ = buffers_.get();
  prev_ = buffers_.get() + buffer_size_;
  std::memset(row_, 0, kPad);

  // Raw deflate: the zlib header is checked here, and the Adler-32 trailer is
  // left unread, since every chunk's CRC already guards the data.
  const int rc = inflateInit2(&stream_, -MAX_WBITS);
  if (rc != Z_OK) throw Failure(png_messages::DecompressFailureText(rc));
  StartPass(picture.interlaced ? 1 : 0);
}

ImageDataDecoder::~ImageDataDecoder() { inflateEnd(&stream_); }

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
  row_bytes_ = (static_cast<std::size_t>(pass_width_) * bits_per_pixel_ + 7) / 8;
  // The row above the first row of a pass is all zeros.
  std::memset(prev_, 0, kPad + row_bytes_);
}

void ImageDataDecoder::Feed(std::span<const std::uint8_t> data) {
  while (header_bytes_ < 2 && !data.empty()) {
    zlib_header_[header_bytes_++] = data.front();
    data = data.subspan(1);
    if (header_bytes_ == 2) CheckZlibHeader();
  }
  if (data.empty()) return;
  stream_.next_in = const_cast<Bytef*>(data.data());
  stream_.avail_in = static_cast<uInt>(data.size());
  while (!complete_) {
    const std::size_t wanted = row_bytes_ + 1;
    stream_.next_out = row_ + kPad - 1 + filled_;
    stream_.avail_out = static_cast<uInt>(wanted - filled_);
    const int rc = inflate(&stream_, Z_NO_FLUSH);
    filled_ = wanted - stream_.avail_out;
    if (filled_ == wanted) FinishRow();
    if (rc == Z_STREAM_END) {
      if (!complete_) throw Failure(png_messages::kMissingImageParts);
      break;
    }
    // No progress without more input: wait for the next IDAT chunk.
    if (rc == Z_BUF_ERROR) break;
    if (rc != Z_OK) throw Failure(png_messages::DecompressFailureText(rc));
  }
}

void ImageDataDecoder::CheckZlibHeader() const {
  const unsigned cmf = zlib_header_[0], flg = zlib_header_[1];
  const bool deflate = (cmf & 0x0F) == Z_DEFLATED && (cmf >> 4) <= 7;
  const bool preset_dictionary = (flg & 0x20) != 0;
  if (!deflate || (cmf * 256 + flg) % 31 != 0 || preset_dictionary) {
    throw Failure(png_messages::DecompressFailureText(Z_DATA_ERROR));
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
