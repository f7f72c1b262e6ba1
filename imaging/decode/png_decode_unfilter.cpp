#include "imaging/decode/png_decode_unfilter.h"

#include <cstring>

#include "imaging/simd.h"

#if VELMORA_X86_SIMD
#include <tmmintrin.h>
#endif

namespace velmora::png_decode {

namespace {

enum Filter { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

// Paeth one byte at a time, the pixel to the left and the one above it kept
// in registers rather than read back from the row just written, which
// would put a store and a load on the chain from one pixel to the next.
template <std::size_t BPP>
void UnfilterPaethPixels(const std::uint8_t* __restrict src, std::uint8_t* __restrict dst,
                         const std::uint8_t* __restrict prev, std::size_t length) {
  int a[BPP] = {}, c[BPP] = {};  // left, above-left
  for (std::size_t i = 0; i < length; i += BPP) {
    for (std::size_t k = 0; k < BPP && i + k < length; ++k) {
      const int b = prev[i + k];
      const int pa = b > c[k] ? b - c[k] : c[k] - b;
      const int pb = a[k] > c[k] ? a[k] - c[k] : c[k] - a[k];
      const int sum = a[k] + b - 2 * c[k];
      const int pc = sum < 0 ? -sum : sum;
      const int pred = (pa <= pb && pa <= pc) ? a[k] : (pb <= pc ? b : c[k]);
      a[k] = (src[i + k] + pred) & 0xFF;
      c[k] = b;
      dst[i + k] = static_cast<std::uint8_t>(a[k]);
    }
  }
}

void UnfilterPaethBytes(const std::uint8_t* src, std::uint8_t* dst, const std::uint8_t* prev,
                        std::size_t length, std::size_t bpp) {
  switch (bpp) {
    case 1:
      return UnfilterPaethPixels<1>(src, dst, prev, length);
    case 2:
      return UnfilterPaethPixels<2>(src, dst, prev, length);
    case 3:
      return UnfilterPaethPixels<3>(src, dst, prev, length);
    case 4:
      return UnfilterPaethPixels<4>(src, dst, prev, length);
    case 6:
      return UnfilterPaethPixels<6>(src, dst, prev, length);
    default:
      return UnfilterPaethPixels<8>(src, dst, prev, length);
  }
}

// One byte at a time: the portable path for every filter and distance, and
// the vector build's path where it has nothing faster. The bytes one pixel
// to the left are the zero bytes in front of the rows for the first pixel;
// indexing from these pointers keeps the arithmetic in range (dst[i - bpp]
// would wrap the unsigned index).
void UnfilterBytes(int filter, const std::uint8_t* __restrict src, std::uint8_t* __restrict dst,
                   const std::uint8_t* __restrict prev, std::size_t length, std::size_t bpp) {
  const std::uint8_t* left = dst - bpp;
  switch (filter) {
    case kSub:
      for (std::size_t i = 0; i < length; ++i) dst[i] = static_cast<std::uint8_t>(src[i] + left[i]);
      break;
    case kUp:
      for (std::size_t i = 0; i < length; ++i) dst[i] = static_cast<std::uint8_t>(src[i] + prev[i]);
      break;
    case kAverage:
      for (std::size_t i = 0; i < length; ++i) {
        dst[i] = static_cast<std::uint8_t>(src[i] + ((left[i] + prev[i]) >> 1));
      }
      break;
    case kPaeth:
      UnfilterPaethBytes(src, dst, prev, length, bpp);
      break;
    default:
      std::memcpy(dst, src, length);
      break;
  }
}

#if VELMORA_X86_SIMD
inline __m128i Load16(const std::uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store16(std::uint8_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// One pixel of BPP bytes (1 to 8) in the low bytes of a register, loaded and
// stored as 4 or 8 bytes: the bytes past the pixel belong to the next pixel
// or to the slack after the row, and a store's are overwritten by the next
// pixel's.
template <std::size_t BPP>
inline __m128i LoadPixel(const std::uint8_t* p) {
  if constexpr (BPP <= 4) {
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
  } else {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  }
}
template <std::size_t BPP>
inline void StorePixel(std::uint8_t* p, __m128i v) {
  if constexpr (BPP <= 4) {
    const std::int32_t bits = _mm_cvtsi128_si32(v);
    std::memcpy(p, &bits, 4);
  } else {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
  }
}

void UnfilterUp(const std::uint8_t* src, std::uint8_t* dst, const std::uint8_t* prev,
                std::size_t length) {
  for (std::size_t i = 0; i < length; i += 16) {
    Store16(dst + i, _mm_add_epi8(Load16(src + i), Load16(prev + i)));
  }
}

// Average for pixels of 3 to 8 bytes, and Paeth for 2 to 8: each pixel
// depends on the one to its left, so the work goes one pixel per step with
// the pixel's bytes side by side in one register.
template <std::size_t BPP>
void UnfilterAverage(const std::uint8_t* src, std::uint8_t* dst, const std::uint8_t* prev,
                     std::size_t length) {
  const __m128i one = _mm_set1_epi8(1);
  __m128i a = _mm_setzero_si128();  // the unfiltered pixel to the left
  for (std::size_t i = 0; i < length; i += BPP) {
    const __m128i b = LoadPixel<BPP>(prev + i);
    // avg_epu8 rounds up; take the dropped bit back off to round down.
    const __m128i avg = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
    a = _mm_add_epi8(LoadPixel<BPP>(src + i), avg);
    StorePixel<BPP>(dst + i, a);
  }
}

inline __m128i Widen(__m128i bytes) { return _mm_unpacklo_epi8(bytes, _mm_setzero_si128()); }

// The Paeth prediction from left `a`, above `b` and above-left `c` added to
// the filtered bytes `in`, all in 16-bit lanes, arranged so that the chain
// from one pixel to the next is short: |b - c| needs no left pixel, and the
// new pixel stays in 16-bit lanes, its sum wrapped to a byte by a mask.
__attribute__((target("ssse3"))) inline __m128i PaethAdd(__m128i a, __m128i b, __m128i c,
                                                         __m128i in) {
  const __m128i b_c = _mm_sub_epi16(b, c);  // p - a
  const __m128i pa = _mm_abs_epi16(b_c);
  const __m128i a_c = _mm_sub_epi16(a, c);  // p - b
  const __m128i pb = _mm_abs_epi16(a_c);
  const __m128i pc = _mm_abs_epi16(_mm_add_epi16(a_c, b_c));  // p - c
  // a when pa <= pb and pa <= pc; else b when pb <= pc; else c.
  const __m128i not_b = _mm_cmpgt_epi16(pb, pc);
  const __m128i b_or_c = _mm_or_si128(_mm_and_si128(not_b, c), _mm_andnot_si128(not_b, b));
  const __m128i not_a = _mm_cmpgt_epi16(pa, _mm_min_epi16(pb, pc));
  const __m128i pred = _mm_or_si128(_mm_and_si128(not_a, b_or_c), _mm_andnot_si128(not_a, a));
  return _mm_and_si128(_mm_add_epi16(in, pred), _mm_set1_epi16(0xFF));
}

// One Paeth row, a pixel a step.
template <std::size_t BPP>
__attribute__((target("ssse3"))) void UnfilterPaeth(const std::uint8_t* src, std::uint8_t* dst,
                                                    const std::uint8_t* prev, std::size_t length) {
  __m128i a = _mm_setzero_si128();  // left, above-left, widened
  __m128i c = _mm_setzero_si128();
  for (std::size_t i = 0; i < length; i += BPP) {
    const __m128i b = Widen(LoadPixel<BPP>(prev + i));
    a = PaethAdd(a, b, c, Widen(LoadPixel<BPP>(src + i)));
    StorePixel<BPP>(dst + i, _mm_packus_epi16(a, a));
    c = b;
  }
}

// Two consecutive Paeth rows side by side, for pixels of 1 to 4 bytes (the
// lanes past a narrower pixel work on the next pixel's bytes; their results
// are stored past the pixel and overwritten by the next step's): the
// lower four 16-bit lanes make the upper row's pixel k, the upper four the
// lower row's pixel k - 1, whose pixels above and above-left are the upper
// row's results of the last two steps. The two chains run in the same
// instructions, so each step makes two pixels for the time of one.
struct PaethPairLanes {
  __m128i made = _mm_setzero_si128();   // the last step's pixels: left of this step's
  __m128i above = _mm_setzero_si128();  // the last step's pixels above: above-left of this step's
};

// The step at byte `i` of the upper row. `up` holds the upper row's pixel
// above, widened, in its lower lanes. Row 2 has no pixel left of its first:
// the first step's upper lanes work on zeros and make zero, and store nothing.
template <std::size_t BPP>
__attribute__((target("ssse3"))) inline void PaethPairStep(PaethPairLanes& lanes, __m128i up,
                                                           const std::uint8_t* src1,
                                                           const std::uint8_t* src2,
                                                           std::uint8_t* dst1, std::uint8_t* dst2,
                                                           std::size_t i) {
  const __m128i in2 = i > 0 ? Widen(LoadPixel<BPP>(src2 + i - BPP)) : _mm_setzero_si128();
  const __m128i in = _mm_unpacklo_epi64(Widen(LoadPixel<BPP>(src1 + i)), in2);
  const __m128i b = _mm_unpacklo_epi64(up, lanes.made);
  lanes.made = PaethAdd(lanes.made, b, lanes.above, in);
  lanes.above = b;
  const __m128i bytes = _mm_packus_epi16(lanes.made, lanes.made);
  StorePixel<BPP>(dst1 + i, bytes);
  if (i > 0) StorePixel<BPP>(dst2 + i - BPP, _mm_srli_si128(bytes, 4));
}

// One step past row 1's end makes row 2's last pixel; row 1's extra pixel
// lands in the slack after its row.
template <std::size_t BPP>
__attribute__((target("ssse3"))) void UnfilterPaethTwo(const std::uint8_t* src1,
                                                       const std::uint8_t* src2, std::uint8_t* dst1,
                                                       std::uint8_t* dst2, const std::uint8_t* prev,
                                                       std::size_t length) {
  PaethPairLanes lanes;
  for (std::size_t i = 0; i <= length; i += BPP) {
    PaethPairStep<BPP>(lanes, Widen(LoadPixel<BPP>(prev + i)), src1, src2, dst1, dst2, i);
  }
}

// Four consecutive Paeth rows as two pairs whose chains are independent, so
// that the processor overlaps them: each pair's step waits on its own last
// step, about ten cycles, and the two fill each other's wait. Rows 3 and 4
// run two steps behind rows 1 and 2 and take row 2's pixels above straight
// from the upper lanes of the first pair's last step.
template <std::size_t BPP>
__attribute__((target("ssse3"))) void UnfilterPaethFour(const std::uint8_t* const srcs[4],
                                                        std::uint8_t* const dsts[4],
                                                        const std::uint8_t* prev,
                                                        std::size_t length) {
  // The row pointers held here: the caller's arrays might be changed by the
  // stores, so they would be read again on every step.
  const std::uint8_t* const src1 = srcs[0];
  const std::uint8_t* const src2 = srcs[1];
  const std::uint8_t* const src3 = srcs[2];
  const std::uint8_t* const src4 = srcs[3];
  std::uint8_t* const dst1 = dsts[0];
  std::uint8_t* const dst2 = dsts[1];
  std::uint8_t* const dst3 = dsts[2];
  std::uint8_t* const dst4 = dsts[3];
  PaethPairLanes first, second;
  PaethPairStep<BPP>(first, Widen(LoadPixel<BPP>(prev)), src1, src2, dst1, dst2, 0);
  PaethPairStep<BPP>(first, Widen(LoadPixel<BPP>(prev + BPP)), src1, src2, dst1, dst2, BPP);
  for (std::size_t i = 2 * BPP; i <= length; i += BPP) {
    PaethPairStep<BPP>(second, _mm_srli_si128(first.made, 8), src3, src4, dst3, dst4, i - 2 * BPP);
    PaethPairStep<BPP>(first, Widen(LoadPixel<BPP>(prev + i)), src1, src2, dst1, dst2, i);
  }
  // The second pair's last two steps: the first pair's last step made row
  // 2's last pixel; row 3's extra pixel, past its end, takes it again.
  PaethPairStep<BPP>(second, _mm_srli_si128(first.made, 8), src3, src4, dst3, dst4, length - BPP);
  PaethPairStep<BPP>(second, _mm_srli_si128(first.made, 8), src3, src4, dst3, dst4, length);
}

// Sub as a running sum over whole registers: within a block of pixels each
// pixel gets the sum of those before it by shifted adds, then the last pixel
// of the block before is added to all. Blocks are 16 bytes, or 12 for pixel
// distances 3 and 6 (4 and 2 pixels); each stores 16 bytes, the bytes past
// the block overwritten by the next one or lying in the slack after the row.
template <std::size_t BPP>
__attribute__((target("ssse3"))) void UnfilterSubSums(const std::uint8_t* src, std::uint8_t* dst,
                                                      std::size_t length) {
  constexpr std::size_t kBlock = (BPP == 3 || BPP == 6) ? 12 : 16;
  // Each byte of the block takes the byte of the block's last pixel at its
  // own place in the pixel.
  alignas(16) std::uint8_t spread[16];
  for (std::size_t i = 0; i < 16; ++i) {
    spread[i] = static_cast<std::uint8_t>(kBlock - BPP + i % BPP);
  }
  const __m128i last_pixel = _mm_load_si128(reinterpret_cast<const __m128i*>(spread));
  __m128i carry = _mm_setzero_si128();
  for (std::size_t i = 0; i < length; i += kBlock) {
    __m128i x = Load16(src + i);
    // Shifts of 1, 2, 4, 8 pixels' bytes, as far as the block reaches.
    if constexpr (BPP == 1) x = _mm_add_epi8(x, _mm_slli_si128(x, 1));
    if constexpr (BPP <= 2) x = _mm_add_epi8(x, _mm_slli_si128(x, 2));
    if constexpr (BPP == 3) x = _mm_add_epi8(x, _mm_slli_si128(x, 3));
    if constexpr (BPP == 1 || BPP == 2 || BPP == 4) x = _mm_add_epi8(x, _mm_slli_si128(x, 4));
    if constexpr (BPP == 3 || BPP == 6) x = _mm_add_epi8(x, _mm_slli_si128(x, 6));
    if constexpr (BPP != 3 && BPP != 6) x = _mm_add_epi8(x, _mm_slli_si128(x, 8));
    x = _mm_add_epi8(x, carry);
    Store16(dst + i, x);
    carry = _mm_shuffle_epi8(x, last_pixel);
  }
}

bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}

// The vector paths; false where they have none for this filter and distance.
bool UnfilterVector(int filter, const std::uint8_t* src, std::uint8_t* dst,
                    const std::uint8_t* prev, std::size_t length, std::size_t bpp) {
  if (filter == kUp) {
    UnfilterUp(src, dst, prev, length);
    return true;
  }
  if (filter == kSub) {
    if (!HasSsse3()) return false;
    switch (bpp) {
      case 1:
        UnfilterSubSums<1>(src, dst, length);
        return true;
      case 2:
        UnfilterSubSums<2>(src, dst, length);
        return true;
      case 3:
        UnfilterSubSums<3>(src, dst, length);
        return true;
      case 4:
        UnfilterSubSums<4>(src, dst, length);
        return true;
      case 6:
        UnfilterSubSums<6>(src, dst, length);
        return true;
      case 8:
        UnfilterSubSums<8>(src, dst, length);
        return true;
      default:
        return false;
    }
  }
  if (filter == kAverage) {
    switch (bpp) {
      case 3:
        UnfilterAverage<3>(src, dst, prev, length);
        return true;
      case 4:
        UnfilterAverage<4>(src, dst, prev, length);
        return true;
      case 6:
        UnfilterAverage<6>(src, dst, prev, length);
        return true;
      case 8:
        UnfilterAverage<8>(src, dst, prev, length);
        return true;
      default:
        return false;
    }
  }
  if (!HasSsse3()) return false;
  // One-byte pixels keep the byte-wise Paeth, as fast on its own as one
  // pixel per vector step.
  switch (bpp) {
    case 2:
      UnfilterPaeth<2>(src, dst, prev, length);
      return true;
    case 3:
      UnfilterPaeth<3>(src, dst, prev, length);
      return true;
    case 4:
      UnfilterPaeth<4>(src, dst, prev, length);
      return true;
    case 6:
      UnfilterPaeth<6>(src, dst, prev, length);
      return true;
    case 8:
      UnfilterPaeth<8>(src, dst, prev, length);
      return true;
    default:
      return false;
  }
}
#endif  // VELMORA_X86_SIMD

}  // namespace

bool UnfiltersPaethPairs(std::size_t bpp) {
#if VELMORA_X86_SIMD
  return bpp <= 4 && HasSsse3();
#else
  (void)bpp;
  return false;
#endif
}

void UnfilterPaethPair(const std::uint8_t* src1, const std::uint8_t* src2, std::uint8_t* dst1,
                       std::uint8_t* dst2, const std::uint8_t* prev, std::size_t length,
                       std::size_t bpp) {
#if VELMORA_X86_SIMD
  if (UnfiltersPaethPairs(bpp)) {
    switch (bpp) {
      case 1:
        return UnfilterPaethTwo<1>(src1, src2, dst1, dst2, prev, length);
      case 2:
        return UnfilterPaethTwo<2>(src1, src2, dst1, dst2, prev, length);
      case 3:
        return UnfilterPaethTwo<3>(src1, src2, dst1, dst2, prev, length);
      default:
        return UnfilterPaethTwo<4>(src1, src2, dst1, dst2, prev, length);
    }
  }
#endif
  Unfilter(kPaeth, src1, dst1, prev, length, bpp);
  Unfilter(kPaeth, src2, dst2, dst1, length, bpp);
}

void UnfilterPaethQuad(const std::uint8_t* const src[4], std::uint8_t* const dst[4],
                       const std::uint8_t* prev, std::size_t length, std::size_t bpp) {
#if VELMORA_X86_SIMD
  if (UnfiltersPaethPairs(bpp)) {
    switch (bpp) {
      case 1:
        return UnfilterPaethFour<1>(src, dst, prev, length);
      case 2:
        return UnfilterPaethFour<2>(src, dst, prev, length);
      case 3:
        return UnfilterPaethFour<3>(src, dst, prev, length);
      default:
        return UnfilterPaethFour<4>(src, dst, prev, length);
    }
  }
#endif
  UnfilterPaethPair(src[0], src[1], dst[0], dst[1], prev, length, bpp);
  UnfilterPaethPair(src[2], src[3], dst[2], dst[3], dst[1], length, bpp);
}

bool Unfilter(int filter, const std::uint8_t* src, std::uint8_t* dst, const std::uint8_t* prev,
              std::size_t length, std::size_t bpp) {
  if (filter > kPaeth) return false;
  if (filter == kNone) {
    std::memcpy(dst, src, length);
    return true;
  }
#if VELMORA_X86_SIMD
  if (UnfilterVector(filter, src, dst, prev, length, bpp)) return true;
#endif
  UnfilterBytes(filter, src, dst, prev, length, bpp);
  return true;
}

}  // namespace velmora::png_decode
