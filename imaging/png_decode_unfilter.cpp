#include "imaging/png_decode_unfilter.h"

#include <cstring>

#include "imaging/simd.h"

#if VELMORA_X86_SIMD
#include <emmintrin.h>
#endif

namespace velmora::png_decode {

namespace {

enum Filter { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

void UnfilterUp(std::uint8_t* row, const std::uint8_t* prev, std::size_t length) {
  std::size_t i = 0;
#if VELMORA_X86_SIMD
  for (; i + 16 <= length; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_add_epi8(x, b));
  }
#endif
  for (; i < length; ++i) row[i] = static_cast<std::uint8_t>(row[i] + prev[i]);
}

// Sub, Average and Paeth one byte at a time: the portable path for every
// distance, and the vector build's path for distances below 3 bytes.
void UnfilterBytes(int filter, std::uint8_t* row, const std::uint8_t* prev, std::size_t length,
                   std::size_t bpp) {
  // The bytes one pixel to the left, which for the first pixel are the zero
  // bytes in front of the rows. Indexing from these pointers keeps the
  // arithmetic in range (row[i - bpp] would wrap the unsigned index).
  const std::uint8_t* left = row - bpp;
  const std::uint8_t* prev_left = prev - bpp;
  switch (filter) {
    case kSub:
      for (std::size_t i = 0; i < length; ++i) row[i] = static_cast<std::uint8_t>(row[i] + left[i]);
      break;
    case kAverage:
      for (std::size_t i = 0; i < length; ++i) {
        row[i] = static_cast<std::uint8_t>(row[i] + ((left[i] + prev[i]) >> 1));
      }
      break;
    case kPaeth:
      for (std::size_t i = 0; i < length; ++i) {
        const int a = left[i], b = prev[i], c = prev_left[i];
        const int pa = b > c ? b - c : c - b;
        const int pb = a > c ? a - c : c - a;
        const int pc = (a + b - 2 * c) < 0 ? -(a + b - 2 * c) : (a + b - 2 * c);
        const int pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
        row[i] = static_cast<std::uint8_t>(row[i] + pred);
      }
      break;
    default:
      break;
  }
}

#if VELMORA_X86_SIMD
// One pixel of BPP bytes into the low bytes of a register, and back.
template <std::size_t BPP>
inline __m128i LoadPixel(const std::uint8_t* p) {
  std::uint64_t v = 0;
  std::memcpy(&v, p, BPP);
  return _mm_cvtsi64_si128(static_cast<long long>(v));
}
template <std::size_t BPP>
inline void StorePixel(std::uint8_t* p, __m128i v) {
  const std::uint64_t bits = static_cast<std::uint64_t>(_mm_cvtsi128_si64(v));
  std::memcpy(p, &bits, BPP);
}

inline __m128i Abs16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }
inline __m128i Select(__m128i mask, __m128i yes, __m128i no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// Sub, Average and Paeth for whole pixels of 3 to 8 bytes: the pixels depend
// on their left neighbour, so the work goes one pixel per step with the
// pixel's bytes side by side in one register.
template <std::size_t BPP>
void UnfilterPixels(int filter, std::uint8_t* row, const std::uint8_t* prev, std::size_t length) {
  const __m128i zero = _mm_setzero_si128();
  __m128i a = zero;  // the unfiltered pixel to the left
  switch (filter) {
    case kSub:
      for (std::size_t i = 0; i < length; i += BPP) {
        a = _mm_add_epi8(LoadPixel<BPP>(row + i), a);
        StorePixel<BPP>(row + i, a);
      }
      break;
    case kAverage: {
      const __m128i one = _mm_set1_epi8(1);
      for (std::size_t i = 0; i < length; i += BPP) {
        const __m128i b = LoadPixel<BPP>(prev + i);
        // avg_epu8 rounds up; take the dropped bit back off to round down.
        const __m128i avg =
            _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
        a = _mm_add_epi8(LoadPixel<BPP>(row + i), avg);
        StorePixel<BPP>(row + i, a);
      }
      break;
    }
    case kPaeth: {
      // Work in 16-bit lanes: a, b, c widened from bytes.
      __m128i c = zero;
      __m128i a16 = zero;
      for (std::size_t i = 0; i < length; i += BPP) {
        const __m128i b = _mm_unpacklo_epi8(LoadPixel<BPP>(prev + i), zero);
        const __m128i pa_signed = _mm_sub_epi16(b, c);    // p - a = b - c
        const __m128i pb_signed = _mm_sub_epi16(a16, c);  // p - b = a - c
        const __m128i pa = Abs16(pa_signed);
        const __m128i pb = Abs16(pb_signed);
        const __m128i pc = Abs16(_mm_add_epi16(pa_signed, pb_signed));
        const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
        __m128i pred = Select(_mm_cmpeq_epi16(pb, smallest), b, c);
        pred = Select(_mm_cmpeq_epi16(pa, smallest), a16, pred);
        const __m128i x = _mm_add_epi8(LoadPixel<BPP>(row + i), _mm_packus_epi16(pred, pred));
        StorePixel<BPP>(row + i, x);
        a16 = _mm_unpacklo_epi8(x, zero);
        c = b;
      }
      break;
    }
    default:
      break;
  }
}
#endif  // VELMORA_X86_SIMD

}  // namespace

bool Unfilter(int filter, std::uint8_t* row, const std::uint8_t* prev, std::size_t length,
              std::size_t bpp) {
  if (filter > kPaeth) return false;
  if (filter == kNone) return true;
  if (filter == kUp) {
    UnfilterUp(row, prev, length);
    return true;
  }
#if VELMORA_X86_SIMD
  switch (bpp) {
    case 3:
      UnfilterPixels<3>(filter, row, prev, length);
      break;
    case 4:
      UnfilterPixels<4>(filter, row, prev, length);
      break;
    case 6:
      UnfilterPixels<6>(filter, row, prev, length);
      break;
    case 8:
      UnfilterPixels<8>(filter, row, prev, length);
      break;
    default:
      UnfilterBytes(filter, row, prev, length, bpp);
      break;
  }
#else
  UnfilterBytes(filter, row, prev, length, bpp);
#endif
  return true;
}

}  // namespace velmora::png_decode
