#pragma once
// The row writers that use vector instructions (SSE2 and SSSE3 on x86, NEON
// on aarch64), for whole rows; an Adam7 pass row and the last few pixels of
// a row go to the portable writer.
#include "imaging/decode/png_decode_rows.h"

namespace velmora::png_decode {

// The vector writer of a kind, or null where the build or the processor has none.
RowWriter VectorRowWriterFor(ColourType type, int bit_depth, bool identity_gamma);

}  // namespace velmora::png_decode
