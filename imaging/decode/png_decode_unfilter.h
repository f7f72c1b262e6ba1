#pragma once
// Undoes PNG row filtering (None, Sub, Up, Average, Paeth).
#include <cstddef>
#include <cstdint>

namespace velmora::png_decode {

// The largest filter pixel distance (RGBA at 16 bits).
inline constexpr std::size_t kMaxFilterBpp = 8;
// Bytes after a row that the vector paths may read (src) or overwrite (dst,
// prev) beyond its length.
inline constexpr std::size_t kRowSlack = 16;

// Unfilters `length` bytes of `src` (a row as inflated, after its filter
// byte) into `dst` against `prev`, the unfiltered row above (all zeros for
// the first row of an image or pass). `bpp` is the filter's pixel distance,
// 1 to 8. `dst` and `prev` have kMaxFilterBpp zero bytes in front, so the
// leftmost pixels need no special case, and all three have kRowSlack bytes
// of room after `length`. Returns false for a filter type above 4.
bool Unfilter(int filter, const std::uint8_t* src, std::uint8_t* dst, const std::uint8_t* prev,
              std::size_t length, std::size_t bpp);

// Whether a vector path unfilters consecutive Paeth rows two or four at
// once for this pixel distance (1 to 4, where the processor has SSSE3).
bool UnfiltersPaethPairs(std::size_t bpp);
// Unfilters two consecutive Paeth rows of one pass: `src1` into `dst1`
// against `prev`, then `src2` into `dst2` against the first. Row by row
// where not UnfiltersPaethPairs(bpp).
void UnfilterPaethPair(const std::uint8_t* src1, const std::uint8_t* src2, std::uint8_t* dst1,
                       std::uint8_t* dst2, const std::uint8_t* prev, std::size_t length,
                       std::size_t bpp);
// Unfilters four consecutive Paeth rows of one pass: `src[0]` into `dst[0]`
// against `prev`, and each next one against the row before it. A pair at a
// time where not UnfiltersPaethPairs(bpp).
void UnfilterPaethQuad(const std::uint8_t* const src[4], std::uint8_t* const dst[4],
                       const std::uint8_t* prev, std::size_t length, std::size_t bpp);

}  // namespace velmora::png_decode
