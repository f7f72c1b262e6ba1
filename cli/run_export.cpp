#include "cli/run_export.h"

#include <exception>

#include "core/base_pattern_sheet.h"
#include "core/dance_export.h"
#include "core/error_text.h"
#include "core/scenario_file.h"
#include "core/scenario_lines.h"

namespace velmora::cli {
namespace {

// A second line that tells what to mend; the first line is the message alone.
void ExplainSyntaxError(const ExportOutcome& outcome, std::ostream& err) {
  err << "line " << outcome.line + 1 << ": ";
  if (outcome.cell_outside) {
    err << "frame index " << outcome.token << " names a cell outside the sheet\n";
  } else {
    err << "frame index \"" << outcome.token << "\" is not an integer\n";
  }
}

int Report(const ExportOutcome& outcome, const std::string& message, const BasePatternSheet& sheet,
           std::ostream& out, std::ostream& err) {
  switch (outcome.kind) {
    case ExportOutcome::Kind::kDone:
      out << message << '\n';
      return kExitDone;
    case ExportOutcome::Kind::kWrongParameter:
      err << message << '\n'
          << "H and V must be integers from 1 to the sheet's width and height (" << sheet.Width()
          << " x " << sheet.Height() << " pixels)\n";
      return kExitWrongParameter;
    case ExportOutcome::Kind::kSyntaxError:
      err << message << '\n';
      ExplainSyntaxError(outcome, err);
      return kExitSyntaxError;
    case ExportOutcome::Kind::kScenarioEmpty:
      err << message << '\n';
      return kExitScenarioEmpty;
  }
  return kExitFailure;
}

}  // namespace

int RunExport(const ExportRequest& request, std::ostream& out, std::ostream& err) {
  try {
    BasePatternSheet sheet;
    sheet.LoadSheet(request.sheet, PreviewUse::kExportOnly);
    ExportInputs inputs;
    inputs.folder = request.folder;
    inputs.count_h_text = request.count_h_text;
    inputs.count_v_text = request.count_v_text;
    inputs.editor_lines = EditorLinesOfText(LoadScenarioFile(request.scenario));
    std::string message;
    const ExportOutcome outcome =
        ExportDance(inputs, sheet, [&message](const std::string& text) { message = text; });
    return Report(outcome, message, sheet, out, err);
  } catch (const std::exception& error) {
    err << ErrorBoxText(error) << '\n';  // what the window's error box would show
  }
  return kExitFailure;
}

}  // namespace velmora::cli
