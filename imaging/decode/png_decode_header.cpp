/*
 * Decodes the fixed big-endian IHDR fields into a PngHeader, then tests them one by one, so the
 * first test that fails picks the failure text.
 */
#include "imaging/decode/png_decode_header.h"

#include "base/failure.h"
#include "imaging/png_messages.h"

namespace velmora::png_decode {

namespace {
constexpr std::size_t kIhdrLength = 13;
constexpr std::uint32_t kMaxSide = 65535;
}  // namespace

PngHeader ParseHeader(std::span<const std::uint8_t> data) {
  namespace msg = png_messages;
  // Covers every fixed offset read below, up to data[12]; bytes after the 13th are ignored.
  if (data.size() < kIhdrLength) throw Failure(msg::kIhdrCorrupted);
  PngHeader h;
  h.width = ReadBe32(data.data());
  h.height = ReadBe32(data.data() + 4);
  h.bit_depth = data[8];
  h.colour_type = data[9];
  const int compression = data[10];
  const int filter = data[11];
  const int interlace = data[12];

  // Comes before the zero test: 70000 x 0 fails with the size text, not the corrupted one.
  if (h.width > kMaxSide || h.height > kMaxSide) throw Failure(msg::kSizeExceeded);
  if (h.width == 0 || h.height == 0) throw Failure(msg::kIhdrCorrupted);
  if (!IsValidTypeAndDepth(h.colour_type, h.bit_depth)) throw Failure(msg::kIhdrCorrupted);
  if (compression != 0) throw Failure(msg::kUnknownCompression);
  if (filter != 0) throw Failure(msg::kIhdrCorrupted);
  if (interlace != 0 && interlace != 1) throw Failure(msg::kUnknownInterlace);
  // Only 0 and 1 get this far, so false means exactly method 0.
  h.interlaced = interlace == 1;
  return h;
}

}  // namespace velmora::png_decode
