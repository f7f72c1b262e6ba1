#include "imaging/decode/png_decode_rows_vector.h"

#include <cstring>

#include "imaging/simd.h"

#if VELMORA_X86_SIMD
#include <tmmintrin.h>
#elif VELMORA_ARM_NEON
#include <arm_neon.h>
#endif

namespace velmora::png_decode {

namespace {

// Each writer takes whole rows (dx 1, x0 0) a block of pixels at a time and
// hands the rest of the row, and every Adam7 pass row, to the portable
// writer of its kind. Loads may read up to 16 bytes past the row in `src`
// (the rows being unfiltered have that much slack); stores stay inside the
// colour and alpha rows.
template <ColourType TYPE, int DEPTH>
constexpr std::size_t kPixelBytes = static_cast<std::size_t>(DEPTH / 8) *
                                    (TYPE == ColourType::kRgbAlpha    ? 4
                                     : TYPE == ColourType::kRgb       ? 3
                                     : TYPE == ColourType::kGreyAlpha ? 2
                                                                      : 1);

// Pixels `done` to `count` of a row, or a whole pass row, the portable way.
template <ColourType TYPE, int DEPTH>
void WritePortably(const std::uint8_t* src, std::uint32_t count, std::uint32_t done,
                   std::uint32_t x0, std::uint32_t dx, std::uint8_t* colour, std::uint8_t* alpha,
                   const std::uint8_t* gamma) {
  if (done >= count) return;
  PortableRowWriterFor(TYPE, DEPTH)(src + kPixelBytes<TYPE, DEPTH> * done, count - done,
                                    x0 + done * dx, dx, colour, alpha, gamma);
}

inline bool WholeRow(std::uint32_t x0, std::uint32_t dx) { return x0 == 0 && dx == 1; }

#if VELMORA_X86_SIMD
inline __m128i Load16(const std::uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store16(std::uint8_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
inline void Store8(std::uint8_t* p, __m128i v) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
}
inline void Store4(std::uint8_t* p, __m128i v) {
  const std::int32_t bits = _mm_cvtsi128_si32(v);
  std::memcpy(p, &bits, 4);
}

// RGBA at 8 bits through an identity gamma table: a byte shuffle turns 4
// pixels into 12 colour bytes and 4 alpha bytes at a time.
__attribute__((target("ssse3"))) void WriteRgba8(const std::uint8_t* src, std::uint32_t count,
                                                 std::uint32_t x0, std::uint32_t dx,
                                                 std::uint8_t* colour, std::uint8_t* alpha,
                                                 const std::uint8_t* gamma) {
  std::uint32_t i = 0;
  if (WholeRow(x0, dx)) {
    const __m128i split = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, 3, 7, 11, 15);
    // Each block stores 4 bytes past its 48 colour bytes; keep them inside the row.
    for (; i + 18 <= count; i += 16) {
      const std::uint8_t* in = src + 4 * static_cast<std::size_t>(i);
      const __m128i r0 = _mm_shuffle_epi8(Load16(in), split);
      const __m128i r1 = _mm_shuffle_epi8(Load16(in + 16), split);
      const __m128i r2 = _mm_shuffle_epi8(Load16(in + 32), split);
      const __m128i r3 = _mm_shuffle_epi8(Load16(in + 48), split);
      std::uint8_t* out = colour + 3 * static_cast<std::size_t>(i);
      Store16(out, r0);
      Store16(out + 12, r1);
      Store16(out + 24, r2);
      Store16(out + 36, r3);
      Store16(alpha + i,
              _mm_unpackhi_epi64(_mm_unpackhi_epi32(r0, r1), _mm_unpackhi_epi32(r2, r3)));
    }
  }
  WritePortably<ColourType::kRgbAlpha, 8>(src, count, i, x0, dx, colour, alpha, gamma);
}

// RGB at 8 bits through an identity gamma table: 4 pixels at a time swap
// their red and blue bytes.
__attribute__((target("ssse3"))) void WriteRgb8(const std::uint8_t* src, std::uint32_t count,
                                                std::uint32_t x0, std::uint32_t dx,
                                                std::uint8_t* colour, std::uint8_t* alpha,
                                                const std::uint8_t* gamma) {
  std::uint32_t i = 0;
  if (WholeRow(x0, dx)) {
    const __m128i swap = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 12, 13, 14, 15);
    // Stores reach 4 bytes past the 4 pixels; keep them inside the row.
    for (; i + 6 <= count; i += 4) {
      const std::size_t at = 3 * static_cast<std::size_t>(i);
      Store16(colour + at, _mm_shuffle_epi8(Load16(src + at), swap));
    }
  }
  WritePortably<ColourType::kRgb, 8>(src, count, i, x0, dx, colour, alpha, gamma);
}

// RGB at 16 bits through an identity gamma table: the high bytes of 4
// pixels (two loads of 2 pixels each) become 12 colour bytes.
__attribute__((target("ssse3"))) void WriteRgb16(const std::uint8_t* src, std::uint32_t count,
                                                 std::uint32_t x0, std::uint32_t dx,
                                                 std::uint8_t* colour, std::uint8_t* alpha,
                                                 const std::uint8_t* gamma) {
  std::uint32_t i = 0;
  if (WholeRow(x0, dx)) {
    const __m128i first = _mm_setr_epi8(4, 2, 0, 10, 8, 6, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i second = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 4, 2, 0, 10, 8, 6, -1, -1, -1, -1);
    // Each block stores 4 bytes past its 12; keep them inside the row.
    for (; i + 6 <= count; i += 4) {
      const std::uint8_t* in = src + 6 * static_cast<std::size_t>(i);
      const __m128i bgr = _mm_or_si128(_mm_shuffle_epi8(Load16(in), first),
                                       _mm_shuffle_epi8(Load16(in + 12), second));
      Store16(colour + 3 * static_cast<std::size_t>(i), bgr);
    }
  }
  WritePortably<ColourType::kRgb, 16>(src, count, i, x0, dx, colour, alpha, gamma);
}

// RGBA at 16 bits through an identity gamma table: 4 pixels' high bytes
// become 12 colour bytes and 4 alpha bytes.
__attribute__((target("ssse3"))) void WriteRgba16(const std::uint8_t* src, std::uint32_t count,
                                                  std::uint32_t x0, std::uint32_t dx,
                                                  std::uint8_t* colour, std::uint8_t* alpha,
                                                  const std::uint8_t* gamma) {
  std::uint32_t i = 0;
  if (WholeRow(x0, dx)) {
    const __m128i first = _mm_setr_epi8(4, 2, 0, 12, 10, 8, -1, -1, -1, -1, -1, -1, 6, 14, -1, -1);
    const __m128i second = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 4, 2, 0, 12, 10, 8, -1, -1, 6, 14);
    for (; i + 6 <= count; i += 4) {
      const std::uint8_t* in = src + 8 * static_cast<std::size_t>(i);
      const __m128i v = _mm_or_si128(_mm_shuffle_epi8(Load16(in), first),
                                     _mm_shuffle_epi8(Load16(in + 16), second));
      Store16(colour + 3 * static_cast<std::size_t>(i), v);
      Store4(alpha + i, _mm_srli_si128(v, 12));
    }
  }
  WritePortably<ColourType::kRgbAlpha, 16>(src, count, i, x0, dx, colour, alpha, gamma);
}

// Grey at 16 bits: the high bytes are the even bytes, 16 pixels at a time.
void WriteGrey16(const std::uint8_t* src, std::uint32_t count, std::uint32_t x0, std::uint32_t dx,
                 std::uint8_t* colour, std::uint8_t* alpha, const std::uint8_t* gamma) {
  std::uint32_t i = 0;
  if (WholeRow(x0, dx)) {
    const __m128i low = _mm_set1_epi16(0xFF);
    for (; i + 16 <= count; i += 16) {
      const std::uint8_t* in = src + 2 * static_cast<std::size_t>(i);
      Store16(colour + i, _mm_packus_epi16(_mm_and_si128(Load16(in), low),
                                           _mm_and_si128(Load16(in + 16), low)));
    }
  }
  WritePortably<ColourType::kGrey, 16>(src, count, i, x0, dx, colour, alpha, gamma);
}

// Grey with alpha at 8 bits: even bytes to the colour row, odd ones to the
// alpha row, 16 pixels at a time.
void WriteGreyAlpha8(const std::uint8_t* src, std::uint32_t count, std::uint32_t x0,
                     std::uint32_t dx, std::uint8_t* colour, std::uint8_t* alpha,
                     const std::uint8_t* gamma) {
  std::uint32_t i = 0;
  if (WholeRow(x0, dx)) {
    const __m128i low = _mm_set1_epi16(0xFF);
    for (; i + 16 <= count; i += 16) {
      const std::uint8_t* in = src + 2 * static_cast<std::size_t>(i);
      const __m128i a = Load16(in), b = Load16(in + 16);
      Store16(colour + i, _mm_packus_epi16(_mm_and_si128(a, low), _mm_and_si128(b, low)));
      Store16(alpha + i, _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8)));
    }
  }
  WritePortably<ColourType::kGreyAlpha, 8>(src, count, i, x0, dx, colour, alpha, gamma);
}

// Grey with alpha at 16 bits: bytes 0 and 2 of each pixel, 8 pixels at a time.
void WriteGreyAlpha16(const std::uint8_t* src, std::uint32_t count, std::uint32_t x0,
                      std::uint32_t dx, std::uint8_t* colour, std::uint8_t* alpha,
                      const std::uint8_t* gamma) {
  std::uint32_t i = 0;
  if (WholeRow(x0, dx)) {
    const __m128i low = _mm_set1_epi32(0xFF);
    for (; i + 8 <= count; i += 8) {
      const std::uint8_t* in = src + 4 * static_cast<std::size_t>(i);
      const __m128i a = Load16(in), b = Load16(in + 16);
      const __m128i grey = _mm_packs_epi32(_mm_and_si128(a, low), _mm_and_si128(b, low));
      const __m128i opacity = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(a, 16), low),
                                              _mm_and_si128(_mm_srli_epi32(b, 16), low));
      Store8(colour + i, _mm_packus_epi16(grey, grey));
      Store8(alpha + i, _mm_packus_epi16(opacity, opacity));
    }
  }
  WritePortably<ColourType::kGreyAlpha, 16>(src, count, i, x0, dx, colour, alpha, gamma);
}

// 2-bit samples widened to 4-bit indices (times SCALE: 5 for grey levels,
// 1 for palette indices): each half byte of two samples becomes one byte of
// two indices by a table shuffle, 64 samples at a time.
template <unsigned SCALE>
__attribute__((target("ssse3"))) void WriteWidened2(const std::uint8_t* src, std::uint32_t count,
                                                    std::uint32_t x0, std::uint32_t dx,
                                                    std::uint8_t* colour, std::uint8_t* alpha,
                                                    const std::uint8_t* gamma) {
  std::uint32_t i = 0;
  if (WholeRow(x0, dx)) {
    alignas(16) std::uint8_t pairs[16];
    for (unsigned n = 0; n < 16; ++n) {
      pairs[n] = static_cast<std::uint8_t>(((n >> 2) * SCALE) << 4 | (n & 3) * SCALE);
    }
    const __m128i table = _mm_load_si128(reinterpret_cast<const __m128i*>(pairs));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    for (; i + 64 <= count; i += 64) {
      const __m128i in = Load16(src + i / 4);
      const __m128i first = _mm_shuffle_epi8(table, _mm_and_si128(_mm_srli_epi16(in, 4), nibble));
      const __m128i second = _mm_shuffle_epi8(table, _mm_and_si128(in, nibble));
      Store16(colour + i / 2, _mm_unpacklo_epi8(first, second));
      Store16(colour + i / 2 + 16, _mm_unpackhi_epi8(first, second));
    }
  }
  constexpr ColourType kType = SCALE == 1 ? ColourType::kPalette : ColourType::kGrey;
  if (i < count) {
    PortableRowWriterFor(kType, 2)(src + i / 4, count - i, x0 + i * dx, dx, colour, alpha, gamma);
  }
}

bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#endif  // VELMORA_X86_SIMD

#if VELMORA_ARM_NEON
// RGB at 8 bits through an identity gamma table: 16 pixels at a time, their
// red and blue planes swapped.
void WriteRgb8(const std::uint8_t* src, std::uint32_t count, std::uint32_t x0, std::uint32_t dx,
               std::uint8_t* colour, std::uint8_t* alpha, const std::uint8_t* gamma) {
  std::uint32_t i = 0;
  if (WholeRow(x0, dx)) {
    for (; i + 16 <= count; i += 16) {
      const std::size_t at = 3 * static_cast<std::size_t>(i);
      const uint8x16x3_t rgb = vld3q_u8(src + at);
      const uint8x16x3_t bgr = {{rgb.val[2], rgb.val[1], rgb.val[0]}};
      vst3q_u8(colour + at, bgr);
    }
  }
  WritePortably<ColourType::kRgb, 8>(src, count, i, x0, dx, colour, alpha, gamma);
}

// RGBA at 8 bits through an identity gamma table: 16 pixels at a time.
void WriteRgba8(const std::uint8_t* src, std::uint32_t count, std::uint32_t x0, std::uint32_t dx,
                std::uint8_t* colour, std::uint8_t* alpha, const std::uint8_t* gamma) {
  std::uint32_t i = 0;
  if (WholeRow(x0, dx)) {
    for (; i + 16 <= count; i += 16) {
      const uint8x16x4_t rgba = vld4q_u8(src + 4 * static_cast<std::size_t>(i));
      const uint8x16x3_t bgr = {{rgba.val[2], rgba.val[1], rgba.val[0]}};
      vst3q_u8(colour + 3 * static_cast<std::size_t>(i), bgr);
      vst1q_u8(alpha + i, rgba.val[3]);
    }
  }
  WritePortably<ColourType::kRgbAlpha, 8>(src, count, i, x0, dx, colour, alpha, gamma);
}

// RGB at 16 bits through an identity gamma table: 8 pixels at a time, the
// high byte of each sample being the low byte of its little-endian lane.
void WriteRgb16(const std::uint8_t* src, std::uint32_t count, std::uint32_t x0, std::uint32_t dx,
                std::uint8_t* colour, std::uint8_t* alpha, const std::uint8_t* gamma) {
  std::uint32_t i = 0;
  if (WholeRow(x0, dx)) {
    for (; i + 8 <= count; i += 8) {
      const uint16x8x3_t rgb =
          vld3q_u16(reinterpret_cast<const std::uint16_t*>(src + 6 * static_cast<std::size_t>(i)));
      const uint8x8x3_t bgr = {
          {vmovn_u16(rgb.val[2]), vmovn_u16(rgb.val[1]), vmovn_u16(rgb.val[0])}};
      vst3_u8(colour + 3 * static_cast<std::size_t>(i), bgr);
    }
  }
  WritePortably<ColourType::kRgb, 16>(src, count, i, x0, dx, colour, alpha, gamma);
}

// RGBA at 16 bits through an identity gamma table: 8 pixels at a time.
void WriteRgba16(const std::uint8_t* src, std::uint32_t count, std::uint32_t x0, std::uint32_t dx,
                 std::uint8_t* colour, std::uint8_t* alpha, const std::uint8_t* gamma) {
  std::uint32_t i = 0;
  if (WholeRow(x0, dx)) {
    for (; i + 8 <= count; i += 8) {
      const uint16x8x4_t rgba =
          vld4q_u16(reinterpret_cast<const std::uint16_t*>(src + 8 * static_cast<std::size_t>(i)));
      const uint8x8x3_t bgr = {
          {vmovn_u16(rgba.val[2]), vmovn_u16(rgba.val[1]), vmovn_u16(rgba.val[0])}};
      vst3_u8(colour + 3 * static_cast<std::size_t>(i), bgr);
      vst1_u8(alpha + i, vmovn_u16(rgba.val[3]));
    }
  }
  WritePortably<ColourType::kRgbAlpha, 16>(src, count, i, x0, dx, colour, alpha, gamma);
}

// Grey at 16 bits: 16 pixels' high bytes at a time.
void WriteGrey16(const std::uint8_t* src, std::uint32_t count, std::uint32_t x0, std::uint32_t dx,
                 std::uint8_t* colour, std::uint8_t* alpha, const std::uint8_t* gamma) {
  std::uint32_t i = 0;
  if (WholeRow(x0, dx)) {
    for (; i + 16 <= count; i += 16) {
      vst1q_u8(colour + i, vld2q_u8(src + 2 * static_cast<std::size_t>(i)).val[0]);
    }
  }
  WritePortably<ColourType::kGrey, 16>(src, count, i, x0, dx, colour, alpha, gamma);
}

// Grey with alpha at 8 bits: 16 pixels at a time.
void WriteGreyAlpha8(const std::uint8_t* src, std::uint32_t count, std::uint32_t x0,
                     std::uint32_t dx, std::uint8_t* colour, std::uint8_t* alpha,
                     const std::uint8_t* gamma) {
  std::uint32_t i = 0;
  if (WholeRow(x0, dx)) {
    for (; i + 16 <= count; i += 16) {
      const uint8x16x2_t ga = vld2q_u8(src + 2 * static_cast<std::size_t>(i));
      vst1q_u8(colour + i, ga.val[0]);
      vst1q_u8(alpha + i, ga.val[1]);
    }
  }
  WritePortably<ColourType::kGreyAlpha, 8>(src, count, i, x0, dx, colour, alpha, gamma);
}

// Grey with alpha at 16 bits: 8 pixels at a time.
void WriteGreyAlpha16(const std::uint8_t* src, std::uint32_t count, std::uint32_t x0,
                      std::uint32_t dx, std::uint8_t* colour, std::uint8_t* alpha,
                      const std::uint8_t* gamma) {
  std::uint32_t i = 0;
  if (WholeRow(x0, dx)) {
    for (; i + 8 <= count; i += 8) {
      const uint16x8x2_t ga =
          vld2q_u16(reinterpret_cast<const std::uint16_t*>(src + 4 * static_cast<std::size_t>(i)));
      vst1_u8(colour + i, vmovn_u16(ga.val[0]));
      vst1_u8(alpha + i, vmovn_u16(ga.val[1]));
    }
  }
  WritePortably<ColourType::kGreyAlpha, 16>(src, count, i, x0, dx, colour, alpha, gamma);
}
// 2-bit samples widened to 4-bit indices (times SCALE): each half byte of
// two samples becomes one byte of two indices by a table lookup, 64 samples
// at a time.
template <unsigned SCALE>
void WriteWidened2(const std::uint8_t* src, std::uint32_t count, std::uint32_t x0, std::uint32_t dx,
                   std::uint8_t* colour, std::uint8_t* alpha, const std::uint8_t* gamma) {
  std::uint32_t i = 0;
  if (WholeRow(x0, dx)) {
    std::uint8_t pairs[16];
    for (unsigned n = 0; n < 16; ++n) {
      pairs[n] = static_cast<std::uint8_t>(((n >> 2) * SCALE) << 4 | (n & 3) * SCALE);
    }
    const uint8x16_t table = vld1q_u8(pairs);
    for (; i + 64 <= count; i += 64) {
      const uint8x16_t in = vld1q_u8(src + i / 4);
      const uint8x16x2_t out = {
          {vqtbl1q_u8(table, vshrq_n_u8(in, 4)), vqtbl1q_u8(table, vandq_u8(in, vdupq_n_u8(15)))}};
      vst2q_u8(colour + i / 2, out);
    }
  }
  constexpr ColourType kType = SCALE == 1 ? ColourType::kPalette : ColourType::kGrey;
  if (i < count) {
    PortableRowWriterFor(kType, 2)(src + i / 4, count - i, x0 + i * dx, dx, colour, alpha, gamma);
  }
}
#endif  // VELMORA_ARM_NEON

}  // namespace

RowWriter VectorRowWriterFor(ColourType type, int bit_depth, bool identity_gamma) {
#if VELMORA_X86_SIMD || VELMORA_ARM_NEON
#if VELMORA_X86_SIMD
  const bool ssse3 = HasSsse3();
#else
  const bool ssse3 = true;  // the NEON writers need nothing more
#endif
  switch (type) {
    case ColourType::kGrey:
      if (bit_depth == 2 && ssse3) return WriteWidened2<5>;
      return bit_depth == 16 ? WriteGrey16 : nullptr;
    case ColourType::kGreyAlpha:
      return bit_depth == 16 ? WriteGreyAlpha16 : WriteGreyAlpha8;
    case ColourType::kRgb:
      // The colour kinds write their samples through the gamma table.
      if (!identity_gamma || !ssse3) return nullptr;
      return bit_depth == 16 ? WriteRgb16 : WriteRgb8;
    case ColourType::kRgbAlpha:
      if (!identity_gamma || !ssse3) return nullptr;
      return bit_depth == 16 ? WriteRgba16 : WriteRgba8;
    case ColourType::kPalette:
      return bit_depth == 2 && ssse3 ? WriteWidened2<1> : nullptr;
  }
  return nullptr;
#else
  (void)type, (void)bit_depth, (void)identity_gamma;
  return nullptr;
#endif
}

}  // namespace velmora::png_decode
