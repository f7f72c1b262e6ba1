#include "imaging/decode/png_decode_rows.h"

#include <cstring>

#include "imaging/simd.h"

#if VELMORA_X86_SIMD
#include <tmmintrin.h>
#endif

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

// 2-bit samples widened to 4-bit indices: grey levels x 5, palette indices as they are.
template <unsigned SCALE>
void WriteWidened2(const std::uint8_t* src, std::uint32_t count, std::uint32_t x0, std::uint32_t dx,
                   std::uint8_t* colour, std::uint8_t*, const std::uint8_t*) {
  for (std::uint32_t i = 0; i < count; ++i) {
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

#if VELMORA_X86_SIMD
// RGBA at 8 bits through an identity gamma table, whole rows: a byte shuffle
// turns 4 pixels into 12 colour bytes and 4 alpha bytes at a time.
__attribute__((target("ssse3"))) void WriteRgba8Plain(const std::uint8_t* src, std::uint32_t count,
                                                      std::uint32_t x0, std::uint32_t dx,
                                                      std::uint8_t* colour, std::uint8_t* alpha,
                                                      const std::uint8_t* gamma) {
  if (dx != 1 || x0 != 0) {
    WriteColour<4, 1>(src, count, x0, dx, colour, alpha, gamma);
    return;
  }
  const __m128i split = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, 3, 7, 11, 15);
  std::uint32_t i = 0;
  // Each block stores 4 bytes past its 48 colour bytes; keep them inside the row.
  for (; i + 18 <= count; i += 16) {
    const auto* in = reinterpret_cast<const __m128i*>(src + 4 * static_cast<std::size_t>(i));
    const __m128i r0 = _mm_shuffle_epi8(_mm_loadu_si128(in), split);
    const __m128i r1 = _mm_shuffle_epi8(_mm_loadu_si128(in + 1), split);
    const __m128i r2 = _mm_shuffle_epi8(_mm_loadu_si128(in + 2), split);
    const __m128i r3 = _mm_shuffle_epi8(_mm_loadu_si128(in + 3), split);
    std::uint8_t* out = colour + 3 * static_cast<std::size_t>(i);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), r0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12), r1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 24), r2);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 36), r3);
    const __m128i a = _mm_unpackhi_epi64(_mm_unpackhi_epi32(r0, r1), _mm_unpackhi_epi32(r2, r3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(alpha + i), a);
  }
  WriteColour<4, 1>(src + 4 * static_cast<std::size_t>(i), count - i, i, 1, colour, alpha, gamma);
}

// RGB at 8 bits through an identity gamma table, whole rows: 4 pixels at a
// time swap their red and blue bytes.
__attribute__((target("ssse3"))) void WriteRgb8Plain(const std::uint8_t* src, std::uint32_t count,
                                                     std::uint32_t x0, std::uint32_t dx,
                                                     std::uint8_t* colour, std::uint8_t* alpha,
                                                     const std::uint8_t* gamma) {
  if (dx != 1 || x0 != 0) {
    WriteColour<3, 1>(src, count, x0, dx, colour, alpha, gamma);
    return;
  }
  const __m128i swap = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 12, 13, 14, 15);
  std::uint32_t i = 0;
  // Loads and stores reach 4 bytes past the 4 pixels; keep them inside the rows.
  for (; i + 6 <= count; i += 4) {
    const std::size_t at = 3 * static_cast<std::size_t>(i);
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(colour + at), _mm_shuffle_epi8(v, swap));
  }
  WriteColour<3, 1>(src + 3 * static_cast<std::size_t>(i), count - i, i, 1, colour, alpha, gamma);
}

bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#endif  // VELMORA_X86_SIMD

}  // namespace

RowWriter RowWriterFor(ColourType type, int bit_depth, bool identity_gamma) {
#if VELMORA_X86_SIMD
  if (type == ColourType::kRgbAlpha && bit_depth == 8 && identity_gamma && HasSsse3()) {
    return WriteRgba8Plain;
  }
  if (type == ColourType::kRgb && bit_depth == 8 && identity_gamma && HasSsse3()) {
    return WriteRgb8Plain;
  }
#else
  (void)identity_gamma;  // only the vector paths tell the identity table apart
#endif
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
