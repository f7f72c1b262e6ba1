/*
 * Settles, before any scenario line is read, whether an export can go on and how large its dance
 * sheet will be. The counts are read first, then the sheet is cut into cells, then the size is
 * worked out; a plan with its end set stops the caller at once. The wording of outcomes lives here
 * too, so that the export and the check report a syntax error alike.
 */
#include "core/dance_plan.h"

#include <limits>
#include <string>
#include <utility>

#include "base/failure.h"
#include "core/cell_grid.h"
#include "core/mend_text.h"
#include "imaging/png_messages.h"

namespace velmora {
namespace {

constexpr std::int64_t kSlotsPerBand = 8;
constexpr std::int64_t kLargestPngSide = std::numeric_limits<std::int32_t>::max();

// Only the end is filled in; the bounds and sizes keep their defaults, so callers must test the
// end before using them.
DancePlan EndWith(ExportOutcome::Kind kind, std::string detail = {}) {
  DancePlan plan;
  plan.end.emplace();
  plan.end->kind = kind;
  plan.end->detail = std::move(detail);
  return plan;
}

}  // namespace

const std::string& MessageOf(ExportOutcome::Kind kind) {
  switch (kind) {
    case ExportOutcome::Kind::kWrongParameter:
      return kWrongParameter;
    case ExportOutcome::Kind::kSyntaxError:
      return kScriptSyntaxError;
    case ExportOutcome::Kind::kScenarioEmpty:
      return kScenarioEmpty;
    case ExportOutcome::Kind::kDone:
      break;
  }
  return kDone;
}

DancePlan PlanDance(std::string_view h_text, std::string_view v_text, std::size_t line_count,
                    const BasePatternSheet& sheet, const CellSpacing& spacing) {
  auto wrong_parameter = [&] {
    return EndWith(ExportOutcome::Kind::kWrongParameter,
                   WrongParameterDetail(h_text, v_text, sheet.Width(), sheet.Height(), spacing));
  };
  const std::optional<CellCounts> counts = ReadCellCounts(h_text, v_text);
  if (!counts) return wrong_parameter();

  // Throws the no-header failure while no sheet is loaded.
  const bool alpha_path = sheet.IsAlphaSheet();

  // Counts above the sheet's size or below 0, and an offset or gap that
  // leaves no pixel for a cell (or is negative), leave no cell to copy.
  const std::optional<CellGrid> grid =
      CutIntoCells(*counts, sheet.Width(), sheet.Height(), spacing);
  if (!grid) return wrong_parameter();

  // Tested after the counts, so wrong counts with an empty scenario are reported as a wrong
  // parameter.
  if (line_count == 0) return EndWith(ExportOutcome::Kind::kScenarioEmpty);

  DancePlan plan;
  plan.alpha_path = alpha_path;
  plan.bounds = BoundsOfSheet(sheet, *grid, *counts, alpha_path);
  plan.dance_width = kSlotsPerBand * grid->cell_width;
  // Every editor line gets a band, even one later skipped, so a line's index is also its band: 10
  // lines of 48-pixel cells make 480 rows.
  plan.dance_height = static_cast<std::int64_t>(line_count) * grid->cell_height;
  // The 64-bit products let an excess show: 50,000,000 lines of 48 rows give 2,400,000,000, above
  // the limit of 2,147,483,647.
  if (plan.dance_width > kLargestPngSide || plan.dance_height > kLargestPngSide) {
    throw Failure(png_messages::kOutOfMemory);
  }
  return plan;
}

ExportOutcome SyntaxErrorAt(std::size_t line_index, const LineReading& reading,
                            const CellBounds* bounds) {
  ExportOutcome outcome;
  outcome.kind = ExportOutcome::Kind::kSyntaxError;
  outcome.line = static_cast<int>(line_index);
  outcome.token = reading.Token();
  outcome.cell_outside = reading.fault == LineReading::Fault::kCellOutside;
  outcome.detail = SyntaxErrorDetail(line_index, reading, bounds);
  return outcome;
}

}  // namespace velmora
