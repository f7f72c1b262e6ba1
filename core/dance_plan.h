#pragma once
// The steps of the export before it composes anything, shared by the export
// and by the check that tells what an export would do: read the counts,
// choose the path, cut the sheet into cells, size the dance sheet.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/base_pattern_sheet.h"
#include "core/export_outcome.h"
#include "core/line_reading.h"

namespace velmora {

struct DancePlan {
  // Set when the export ends before the lines: a wrong parameter or an empty
  // scenario, with what to mend.
  std::optional<ExportOutcome> end;
  // The rest only when `end` is not set.
  CellBounds bounds;
  bool alpha_path = false;
  std::int64_t dance_width = 0;
  std::int64_t dance_height = 0;
};

// Throws what the export throws at these steps: the no-header failure while
// no sheet is loaded, and out of memory for a dance sheet larger than a PNG
// can be.
// `spacing` is the margin and gap the cells are cut with (all 0 by default).
DancePlan PlanDance(std::string_view h_text, std::string_view v_text, std::size_t line_count,
                    const BasePatternSheet& sheet, const CellSpacing& spacing = {});

// The end at editor line `line_index`, read as a syntax error.
ExportOutcome SyntaxErrorAt(std::size_t line_index, const LineReading& reading,
                            const CellBounds* bounds);

}  // namespace velmora
