#include "imaging/decode/png_decode_rows.h"

#include <cstring>

#include "imaging/decode/png_decode_rows_vector.h"

namespace velmora::png_decode {

namespace {

// Sample i of a row packed at BITS per sample, leftmost in the high bits.
template <int BITS>
inline unsigned PackedSample(const std::uint8_t* src, std::uint32_t i) {
  constexpr int kPerByte = 8 / BITS;
  const int shift = 8 - BITS * (static_cast<int>(i % kPerByte) + 1);
  return (src[i / kPerByte] >> shift) & ((1u << BITS) - 1);
}

template <int BITS>
inline void OrPackedSample(std::uint8_t* dst, std::uint32_t x, unsigned v) {
  constexpr int kPerByte = 8 / BITS;
  const int shift = 8 - BITS * (static_cast<int>(x % kPerByte) + 1);
  dst[x / kPerByte] = static_cast<std::uint8_t>(dst[x / kPerByte] | (v << shift));
}

// Grey and palette indices stored at the file's own packing (1, 4 or 8 bits).
template <int BITS>
void WritePacked(const std::uint8_t* src, std::uint32_t count, std::uint32_t x0, std::uint32_t dx,
                 std::uint8_t* colour, std::uint8_t*, const std::uint8_t*) {
  if (dx == 1 && x0 == 0) {
    const std::uint32_t bits = count * BITS;
    std::memcpy(colour, src, bits / 8);
    // The bits after the last pixel stay 0, whatever the file padded with.
    if (bits % 8 != 0)
      colour[bits / 8] = static_cast<std::uint8_t>(src[bits / 8] & (0xFF00u >> (bits % 8)));
    return;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    OrPackedSample<BITS>(colour, x0 + i * dx, PackedSample<BITS>(src, i));
  }
}

// The two bytes of 4-bit indices that one byte of four 2-bit samples
// widens to, each sample times SCALE, the first byte in the low half.
template <unsigned SCALE>
struct Widened2Table {
  std::uint16_t bytes[256];
  constexpr Widened2Table() : bytes() {
    for (unsigned b = 0; b < 256; ++b) {
      const unsigned s0 = (b >> 6) * SCALE, s1 = ((b >> 4) & 3) * SCALE;
      const unsigned s2 = ((b >> 2) & 3) * SCALE, s3 = (b & 3) * SCALE;
      bytes[b] = static_cast<std::uint16_t>((s0 << 4 | s1) | (s2 << 4 | s3) << 8);
    }
  }
};

// 2-bit samples widened to 4-bit indices: grey levels x 5, palette indices
// as they are. A whole row goes a byte of samples at a time through a table.
template <unsigned SCALE>
void WriteWidened2(const std::uint8_t* src, std::uint32_t count, std::uint32_t x0, std::uint32_t dx,
                   std::uint8_t* colour, std::uint8_t*, const std::uint8_t*) {
  std::uint32_t i = 0;
  if (dx == 1 && x0 == 0) {
    static constexpr Widened2Table<SCALE> kTable;
    for (; i + 4 <= count; i += 4) {
      const std::uint16_t two = kTable.bytes[src[i / 4]];
      colour[i / 2] = static_cast<std::uint8_t>(two);
      colour[i / 2 + 1] = static_cast<std::uint8_t>(two >> 8);
    }
  }
  for (; i < count; ++i) {
    OrPackedSample<4>(colour, x0 + i * dx, PackedSample<2>(src, i) * SCALE);
  }
}

// Grey at 16 bits: the high byte of each sample.
void WriteGrey16(const std::uint8_t* src, std::uint32_t count, std::uint32_t x0, std::uint32_t dx,
                 std::uint8_t* colour, std::uint8_t*, const std::uint8_t*) {
  std::uint8_t* out = colour + x0;
  for (std::uint32_t i = 0; i < count; ++i) out[i * dx] = src[2 * i];
}

// Grey with alpha; STEP is the bytes per sample (1 or 2, high byte first).
template <int STEP>
void WriteGreyAlpha(const std::uint8_t* src, std::uint32_t count, std::uint32_t x0,
                    std::uint32_t dx, std::uint8_t* colour, std::uint8_t* alpha,
                    const std::uint8_t*) {
  std::uint8_t* c = colour + x0;
  std::uint8_t* a = alpha + x0;
  for (std::uint32_t i = 0; i < count; ++i) {
    c[i * dx] = src[2 * STEP * i];
    a[i * dx] = src[2 * STEP * i + STEP];
  }
}

// RGB (CHANNELS 3) or RGBA (4), STEP bytes per sample: B, G, R through the
// gamma table, alpha as it is.
template <int CHANNELS, int STEP>
void WriteColour(const std::uint8_t* src, std::uint32_t count, std::uint32_t x0, std::uint32_t dx,
                 std::uint8_t* colour, std::uint8_t* alpha, const std::uint8_t* gamma) {
  constexpr int kPixel = CHANNELS * STEP;
  std::uint8_t* c = colour + 3 * static_cast<std::size_t>(x0);
  const std::size_t cstep = 3 * static_cast<std::size_t>(dx);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* p = src + kPixel * static_cast<std::size_t>(i);
    std::uint8_t* q = c + cstep * i;
    q[0] = gamma[p[2 * STEP]];
    q[1] = gamma[p[STEP]];
    q[2] = gamma[p[0]];
  }
  if constexpr (CHANNELS == 4) {
    std::uint8_t* a = alpha + x0;
    for (std::uint32_t i = 0; i < count; ++i)
      a[i * dx] = src[kPixel * static_cast<std::size_t>(i) + 3 * STEP];
  }
}

}  // namespace

RowWriter RowWriterFor(ColourType type, int bit_depth, bool identity_gamma) {
  if (RowWriter vector = VectorRowWriterFor(type, bit_depth, identity_gamma)) return vector;
  return PortableRowWriterFor(type, bit_depth);
}

RowWriter PortableRowWriterFor(ColourType type, int bit_depth) {
  switch (type) {
    case ColourType::kGrey:
      switch (bit_depth) {
        case 1:
          return WritePacked<1>;
        case 2:
          return WriteWidened2<5>;
        case 4:
          return WritePacked<4>;
        case 8:
          return WritePacked<8>;
        default:
          return WriteGrey16;
      }
    case ColourType::kPalette:
      switch (bit_depth) {
        case 1:
          return WritePacked<1>;
        case 2:
          return WriteWidened2<1>;
        case 4:
          return WritePacked<4>;
        default:
          return WritePacked<8>;
      }
    case ColourType::kRgb:
      return bit_depth == 16 ? WriteColour<3, 2> : WriteColour<3, 1>;
    case ColourType::kGreyAlpha:
      return bit_depth == 16 ? WriteGreyAlpha<2> : WriteGreyAlpha<1>;
    case ColourType::kRgbAlpha:
      return bit_depth == 16 ? WriteColour<4, 2> : WriteColour<4, 1>;
  }
  return WritePacked<8>;
}

}  // namespace velmora::png_decode
