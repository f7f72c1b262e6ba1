#include "cli/run_export.h"

#include <exception>
#include <functional>
#include <optional>

#include "core/dance_check.h"
#include "core/empty_cells.h"
#include "core/error_text.h"
#include "core/grid_detection.h"
#include "core/mend_text.h"
#include "core/scenario_file.h"
#include "core/scenario_lines.h"

namespace velmora::cli {
namespace {

int ExitCodeOf(ExportOutcome::Kind kind) {
  switch (kind) {
    case ExportOutcome::Kind::kDone:
      return kExitDone;
    case ExportOutcome::Kind::kWrongParameter:
      return kExitWrongParameter;
    case ExportOutcome::Kind::kSyntaxError:
      return kExitSyntaxError;
    case ExportOutcome::Kind::kScenarioEmpty:
      return kExitScenarioEmpty;
  }
  return kExitFailure;
}

// The message on its own line, what to mend on the next (as the window's
// message box shows it). "Done." goes to `out`, unless nothing was done.
int Report(const ExportOutcome& outcome, bool done_said, std::ostream& out, std::ostream& err) {
  if (outcome.kind != ExportOutcome::Kind::kDone) {
    err << MessageWithDetail(MessageOf(outcome.kind), outcome.detail) << '\n';
  } else if (done_said) {
    out << kDone << '\n';
  }
  return ExitCodeOf(outcome.kind);
}

// Loads what the export reads, then runs `step` on it; a failure is shown as
// the window's error box would show it.
int WithInputs(const ExportRequest& request, std::ostream& err,
               const std::function<int(const ExportInputs&, const BasePatternSheet&)>& step) {
  try {
    BasePatternSheet sheet;
    sheet.LoadSheet(request.sheet, PreviewUse::kExportOnly);
    ExportInputs inputs;
    inputs.folder = request.folder;
    inputs.count_h_text = request.count_h_text;
    inputs.count_v_text = request.count_v_text;
    inputs.atlas = request.atlas;
    inputs.spacing = request.spacing;
    inputs.exact_colours = request.exact_colours;
    inputs.editor_lines = EditorLinesOfText(LoadScenarioFile(request.scenario));
    return step(inputs, sheet);
  } catch (const std::exception& error) {
    err << ErrorBoxText(error) << '\n';
  }
  return kExitFailure;
}

void PrintLine(std::size_t index, const LineReading& reading, const CellBounds* bounds,
               const EmptyCellMap* empty_cells, std::ostream& out) {
  out << index + 1 << ": ";
  switch (reading.kind) {
    case LineReading::Kind::kScenarioLine:
      out << "ok " << reading.Name();
      if (empty_cells != nullptr) {
        const std::string note = EmptyCellNote(empty_cells->EmptyFramesOf(reading));
        if (!note.empty()) out << " (" << note << ")";
      }
      break;
    case LineReading::Kind::kSkipped:
      out << "skipped";
      break;
    case LineReading::Kind::kSyntaxError:
      out << "error: " << SyntaxErrorReason(reading, bounds);
      break;
  }
  out << '\n';
}

}  // namespace

int RunExport(const ExportRequest& request, std::ostream& out, std::ostream& err) {
  return WithInputs(request, err, [&](const ExportInputs& inputs, const BasePatternSheet& sheet) {
    const ExportOutcome outcome = ExportDance(inputs, sheet, [](const std::string&) {});
    const int code = Report(outcome, true, out, err);
    if (outcome.kind == ExportOutcome::Kind::kDone) {
      out.flush();
      for (const std::string& line : EmptyCellDoneDetails(inputs, sheet)) err << line << '\n';
    }
    return code;
  });
}

int RunCheck(const ExportRequest& request, std::ostream& out, std::ostream& err) {
  return WithInputs(request, err, [&](const ExportInputs& inputs, const BasePatternSheet& sheet) {
    const DanceCheck check = CheckDance(inputs, sheet);
    const CellBounds* bounds = check.bounds ? &*check.bounds : nullptr;
    std::optional<EmptyCellMap> empty_cells;
    if (bounds != nullptr) empty_cells.emplace(sheet, *bounds, sheet.IsAlphaSheet());
    for (std::size_t l = 0; l < check.lines.size(); ++l) {
      PrintLine(l, check.lines[l], bounds, empty_cells ? &*empty_cells : nullptr, out);
    }
    out.flush();
    return Report(check.outcome, false, out, err);
  });
}

int RunDetectGrid(const ExportRequest& request, std::ostream& out, std::ostream& err) {
  try {
    BasePatternSheet sheet;
    sheet.LoadSheet(request.sheet, PreviewUse::kExportOnly);
    const std::optional<DetectedGrid> grid = DetectGrid(sheet);
    if (!grid) {
      err << "No grid found: the sheet has no visible pixel to tell its cells by.\n";
      return kExitNoGrid;
    }
    out << GridOptionsText(*grid) << '\n';
    return kExitDone;
  } catch (const std::exception& error) {
    err << ErrorBoxText(error) << '\n';
  }
  return kExitFailure;
}

}  // namespace velmora::cli
