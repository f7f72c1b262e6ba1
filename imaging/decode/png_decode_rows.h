#pragma once
// Writes one unfiltered PNG row (or one Adam7 pass row) into the component's
// colour and alpha rows.
#include <cstdint>

#include "imaging/picture.h"

namespace velmora::png_decode {

// Writes `count` pixels of the PNG row `src` to pixel columns x0, x0 + dx,
// x0 + 2 dx, ... of one colour row (and alpha row, for kinds with alpha).
// `gamma` is the 256-entry table in force. Packed kinds OR their bits into
// the colour row, which must be zero where they land.
using RowWriter = void (*)(const std::uint8_t* src, std::uint32_t count, std::uint32_t x0,
                           std::uint32_t dx, std::uint8_t* colour, std::uint8_t* alpha,
                           const std::uint8_t* gamma);

// The writer of a colour type and bit depth that IsValidTypeAndDepth allows;
// `identity_gamma` lets colour kinds skip the table.
RowWriter RowWriterFor(ColourType type, int bit_depth, bool identity_gamma);

// The writer without vector instructions, which every vector writer matches
// byte for byte.
RowWriter PortableRowWriterFor(ColourType type, int bit_depth);

}  // namespace velmora::png_decode
