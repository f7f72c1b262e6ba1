#pragma once
// Texts that say what to mend: why a line is a script syntax error or is
// skipped, and why the counts are a wrong parameter. The window shows them
// below its message and in the live check; velmora-export prints the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/line_reading.h"

namespace velmora {

// Why the export stops at a syntax error, e.g. `frame index "7x" is not an
// integer (…)` or "frame index 50 names a cell outside the 10 × 5 grid
// (frame indices 0 to 49)". A cell outside needs the bounds it was judged by.
std::string SyntaxErrorReason(const LineReading& reading, const CellBounds* bounds);

// Why a line is skipped: how many tokens it has against the nine it needs,
// e.g. "8 tokens where a scenario line has 9 (…): the export skips it, …".
std::string SkippedReason(const LineReading& reading);

// The detail below "Script syntax error.": "line 3: " and the reason, the
// line counted from 1.
std::string SyntaxErrorDetail(std::size_t line_index, const LineReading& reading,
                              const CellBounds* bounds);

// The detail below "wrong parameter.": which count is wrong and why, and the
// valid range for the sheet's size (the sheet is 0 × 0 while none is open);
// or, for counts that fit, which offset or gap value leaves no cell and the
// largest that fits.
std::string WrongParameterDetail(std::string_view h_text, std::string_view v_text,
                                 std::int64_t sheet_width, std::int64_t sheet_height,
                                 const CellSpacing& spacing = {});

// The message, then the detail on a line of its own when there is one.
std::string MessageWithDetail(std::string_view message, std::string_view detail);

}  // namespace velmora
