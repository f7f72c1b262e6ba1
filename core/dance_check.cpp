#include "core/dance_check.h"

#include "core/dance_plan.h"

namespace velmora {

DanceCheck CheckDance(const ExportInputs& inputs, const BasePatternSheet& sheet) {
  const std::vector<std::string>& lines = inputs.editor_lines;
  const DancePlan plan =
      PlanDance(inputs.count_h_text, inputs.count_v_text, lines.size(), sheet, inputs.spacing);
  DanceCheck check;
  if (plan.end) {
    check.outcome = *plan.end;
  } else {
    check.bounds = plan.bounds;
  }
  check.lines.reserve(lines.size());
  for (std::size_t l = 0; l < lines.size(); ++l) {
    check.lines.push_back(check.bounds ? ReadEditorLine(lines[l], *check.bounds)
                                       : ReadEditorLine(lines[l]));
    // The export stops at the first syntax error; the check reads on.
    const LineReading& reading = check.lines.back();
    if (!plan.end && check.outcome.kind == ExportOutcome::Kind::kDone &&
        reading.kind == LineReading::Kind::kSyntaxError) {
      check.outcome = SyntaxErrorAt(l, reading, &plan.bounds);
    }
  }
  return check;
}

}  // namespace velmora
