/*
 * Converts stored picture rows into PNG sample rows and supplies the header that describes them.
 * Both functions read colour type and bit depth from the same picture, so those fields must not
 * change between making the header and encoding the last row. EncodeRow chooses a path by type and
 * depth: reorder, widen, repack or plain copy. No state is kept between calls; the caller provides
 * room for a full row.
 */
#include "imaging/png_encode_rows.h"

#include <cstring>

namespace velmora {
namespace {

// Packs 4-bit stored indices into 2-bit PNG samples, after `to_sample`.
template <typename ToSample>
void PackNibblesToCrumbs(const std::uint8_t* in, std::int32_t width, std::uint8_t* out,
                         ToSample to_sample) {
  // Rounds up to whole bytes: width 5 needs (5 + 3) / 4 = 2.
  const std::size_t out_bytes = (static_cast<std::size_t>(width) + 3) / 4;
  // Samples are ORed in below, so old bits must go first; this also leaves the padding bits of the
  // last byte 0.
  std::memset(out, 0, out_bytes);
  for (std::int32_t x = 0; x < width; ++x) {
    // Even pixels sit in the high half of a stored byte, odd ones in the low half.
    const std::uint8_t nibble = (in[x / 2] >> ((x % 2 == 0) ? 4 : 0)) & 0x0F;
    const auto sample = static_cast<std::uint8_t>(to_sample(nibble) & 0x03);
    // The leftmost pixel takes the top bits: x = 5 lands in out[1], shifted left by 6 - 2 * 1 = 4.
    out[x / 4] |= static_cast<std::uint8_t>(sample << (6 - 2 * (x % 4)));
  }
}

// Writes `value` once or, at 16 bits, twice (the high byte widened x 257).
inline std::uint8_t* Put(std::uint8_t* out, std::uint8_t value, bool wide) {
  *out++ = value;
  if (wide) *out++ = value;
  return out;
}

}  // namespace

// The interlaced field keeps its default false, even for a picture decoded from an interlaced
// file.
PngHeader EncodingHeaderFor(const Picture& picture) {
  PngHeader header;
  header.width = static_cast<std::uint32_t>(picture.width);
  header.height = static_cast<std::uint32_t>(picture.height);
  header.bit_depth = picture.bit_depth;
  header.colour_type = static_cast<int>(picture.colour_type);
  return header;
}

void EncodeRow(const Picture& picture, std::int32_t r, std::uint8_t* out) {
  const std::uint8_t* colour = picture.colour.data() + picture.colour_stride * r;
  const std::uint8_t* alpha =
      picture.HasAlphaRows() ? picture.alpha.data() + static_cast<std::size_t>(picture.width) * r
                             : nullptr;
  const std::int32_t w = picture.width;
  const bool wide = picture.bit_depth == 16;

  switch (picture.colour_type) {
    case ColourType::kRgbAlpha:
      if (!wide) {
        // The dance sheet's kind: the hot path, one pass without branches.
        for (std::int32_t x = 0; x < w; ++x, colour += 3, out += 4) {
          out[0] = colour[2];
          out[1] = colour[1];
          out[2] = colour[0];
          out[3] = alpha[x];
        }
        return;
      }
      // At 16 bits the loop below serves both kinds, adding the alpha sample when alpha rows
      // exist.
      [[fallthrough]];
    case ColourType::kRgb:
      for (std::int32_t x = 0; x < w; ++x, colour += 3) {
        out = Put(out, colour[2], wide);
        out = Put(out, colour[1], wide);
        out = Put(out, colour[0], wide);
        if (alpha != nullptr) out = Put(out, alpha[x], wide);
      }
      return;
    case ColourType::kGreyAlpha:
      for (std::int32_t x = 0; x < w; ++x) {
        out = Put(out, colour[x], wide);
        out = Put(out, alpha[x], wide);
      }
      return;
    case ColourType::kGrey:
      if (picture.bit_depth == 2) {
        // Four grey levels spread over 4-bit indices are 0, 5, 10 and 15; dividing gives samples 0
        // to 3.
        PackNibblesToCrumbs(colour, w, out, [](std::uint8_t index) { return index / 5; });
      } else if (wide) {
        for (std::int32_t x = 0; x < w; ++x) out = Put(out, colour[x], true);
      } else {
        // Whole bytes, rounded up: 5 pixels at 4 bits are 20 bits, so 3 bytes are copied.
        std::memcpy(out, colour, (static_cast<std::size_t>(w) * picture.bit_depth + 7) / 8);
      }
      return;
    case ColourType::kPalette:
      if (picture.bit_depth == 2) {
        PackNibblesToCrumbs(colour, w, out, [](std::uint8_t index) { return index; });
      } else {
        std::memcpy(out, colour, (static_cast<std::size_t>(w) * picture.bit_depth + 7) / 8);
      }
      return;
  }
}

}  // namespace velmora
