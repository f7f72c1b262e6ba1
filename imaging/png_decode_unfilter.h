#pragma once
// Undoes PNG row filtering (None, Sub, Up, Average, Paeth) in place.
#include <cstddef>
#include <cstdint>

namespace velmora::png_decode {

// The largest filter pixel distance (RGBA at 16 bits).
inline constexpr std::size_t kMaxFilterBpp = 8;

// Unfilters `row` (length bytes) against `prev`, the unfiltered row above
// (all zeros for the first row of an image or pass). `bpp` is the filter's
// pixel distance, 1 to 8. Both rows must have kMaxFilterBpp zero bytes in
// front of them, so the leftmost pixels need no special case.
// Returns false for a filter type above 4.
bool Unfilter(int filter, std::uint8_t* row, const std::uint8_t* prev, std::size_t length,
              std::size_t bpp);

}  // namespace velmora::png_decode
