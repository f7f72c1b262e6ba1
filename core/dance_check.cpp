#include "core/dance_check.h"

#include "base/memory_budget.h"
#include "core/dance_plan.h"
#include "core/scenario_lines.h"

namespace velmora {
namespace {

// Hands each editor line, in order, to the function it is given.
using LineSource = std::function<void(const std::function<void(std::string_view)>&)>;

// The check over `line_count` lines from `lines`, each reading handed to
// `each` as soon as it is made and not kept.
DanceCheck CheckLines(const ExportInputs& inputs, std::size_t line_count, const LineSource& lines,
                      const BasePatternSheet& sheet, const LineCheckSink& each) {
  const DancePlan plan =
      PlanDance(inputs.count_h_text, inputs.count_v_text, line_count, sheet, inputs.spacing);
  DanceCheck check;
  if (plan.end) {
    check.outcome = *plan.end;
  } else {
    check.bounds = plan.bounds;
  }
  const CellBounds* bounds = check.bounds ? &*check.bounds : nullptr;
  std::size_t l = 0;
  lines([&](std::string_view line) {
    const LineReading reading = bounds ? ReadEditorLine(line, *bounds) : ReadEditorLine(line);
    // The export stops at the first syntax error; the check reads on.
    if (!plan.end && check.outcome.kind == ExportOutcome::Kind::kDone &&
        reading.kind == LineReading::Kind::kSyntaxError) {
      check.outcome = SyntaxErrorAt(l, reading, &plan.bounds);
    }
    each(l, reading, bounds);
    ++l;
  });
  return check;
}

}  // namespace

DanceCheck CheckDance(const ExportInputs& inputs, const BasePatternSheet& sheet) {
  const std::vector<std::string>& lines = inputs.editor_lines;
  // Every reading is kept here: the room for them is asked for first.
  CheckMemoryFor(lines.size() * sizeof(LineReading), kOutOfMemoryText);
  std::vector<LineReading> readings;
  readings.reserve(lines.size());
  DanceCheck check = CheckLines(
      inputs, lines.size(),
      [&lines](const std::function<void(std::string_view)>& each) {
        for (const std::string& line : lines) each(line);
      },
      sheet,
      [&readings](std::size_t, const LineReading& reading, const CellBounds*) {
        readings.push_back(reading);
      });
  check.lines = std::move(readings);
  return check;
}

ExportOutcome CheckScenarioText(const ExportInputs& inputs, std::string_view text,
                                const BasePatternSheet& sheet, const LineCheckSink& each) {
  return CheckLines(
             inputs, CountEditorLines(text),
             [text](const std::function<void(std::string_view)>& line) {
               ForEachEditorLine(text, line);
             },
             sheet, each)
      .outcome;
}

}  // namespace velmora
