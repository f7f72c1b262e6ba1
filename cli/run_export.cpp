#include "cli/run_export.h"

#include <exception>
#include <functional>
#include <optional>

#include "cli/progress_bar.h"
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
// message box shows it). "Done." goes to `out`, unless nothing was done;
// the notes below it go to `err`, as the window shows them below "Done.".
int Report(const ExportOutcome& outcome, bool done_said, std::ostream& out, std::ostream& err) {
  if (outcome.kind != ExportOutcome::Kind::kDone) {
    err << MessageWithDetail(MessageOf(outcome.kind), outcome.detail) << '\n';
  } else if (done_said) {
    out << kDone << '\n';
    out.flush();
    // What the user may not expect, after "Done." and apart from it.
    for (const std::string& detail : outcome.done_details) err << detail << '\n';
  }
  return ExitCodeOf(outcome.kind);
}

// Loads what the export reads, then runs `step` on it with the scenario's
// text (the inputs' editor lines are left to the step); a failure is shown as
// the window's error box would show it, after `bar` is cleared.
int WithInputs(
    const ExportRequest& request, std::ostream& err,
    const std::function<int(ExportInputs&, std::string& text, const BasePatternSheet&)>& step,
    Progress* loading = nullptr, ProgressBar* bar = nullptr) {
  try {
    BasePatternSheet sheet;
    sheet.LoadSheet(request.sheet, PreviewUse::kExportOnly, loading);
    ExportInputs inputs;
    inputs.folder = request.folder;
    inputs.count_h_text = request.count_h_text;
    inputs.count_v_text = request.count_v_text;
    inputs.atlas = request.atlas;
    inputs.fps = request.fps;
    inputs.atlas_prefix = request.atlas_prefix;
    inputs.remove_other_atlases = request.remove_other_atlases;
    inputs.spacing = request.spacing;
    inputs.exact_colours = request.exact_colours;
    std::string text = LoadScenarioFile(request.scenario);
    return step(inputs, text, sheet);
  } catch (const std::exception& error) {
    if (bar != nullptr) bar->Clear();
    err << ErrorBoxText(error) << '\n';
  }
  return kExitFailure;
}

// Loading the sheet takes about as long as composing and writing the set.
constexpr double kLoadingShare = 0.4;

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

int RunExport(const ExportRequest& request, std::ostream& out, std::ostream& err,
              bool progress_bar) {
  ProgressBar bar(err, progress_bar);
  PercentBar percent(bar);
  ProgressPart loading(&percent, 0, kLoadingShare);
  ProgressPart exporting(&percent, kLoadingShare, 1);
  return WithInputs(
      request, err,
      [&](ExportInputs& inputs, std::string& text, const BasePatternSheet& sheet) {
        inputs.editor_lines = EditorLinesOfText(text);
        // The export keeps the lines; the text they came from goes.
        std::string().swap(text);
        const ExportOutcome outcome = ExportDance(
            inputs, sheet, [](const std::string&) {}, &exporting);
        bar.Clear();
        const int code = Report(outcome, true, out, err);
        if (outcome.kind == ExportOutcome::Kind::kDone) {
          for (const std::string& line : EmptyCellDoneDetails(inputs, sheet)) err << line << '\n';
        }
        return code;
      },
      &loading, &bar);
}

int RunCheck(const ExportRequest& request, std::ostream& out, std::ostream& err) {
  return WithInputs(
      request, err, [&](ExportInputs& inputs, std::string& text, const BasePatternSheet& sheet) {
        // Each line is printed as it is read, so a long scenario's readings are
        // never all held at once; empty cells are looked for once a line names one.
        std::optional<EmptyCellMap> empty_cells;
        const ExportOutcome outcome = CheckScenarioText(
            inputs, text, sheet,
            [&](std::size_t index, const LineReading& reading, const CellBounds* bounds) {
              if (bounds != nullptr && !empty_cells) {
                empty_cells.emplace(sheet, *bounds, sheet.IsAlphaSheet());
              }
              PrintLine(index, reading, bounds, empty_cells ? &*empty_cells : nullptr, out);
            });
        out.flush();
        return Report(outcome, false, out, err);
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
