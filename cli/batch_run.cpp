/*
 * Runs the jobs of a batch file on a pool of threads and prints a line as a job ends. The file is
 * read whole first, so a malformed one ends the run before a job starts. Workers then take job
 * indices from a shared counter, and a job goes through hash, stamp check, export and new stamp in
 * that order. One mutex guards the output, the bar and the running totals.
 */
#include "cli/batch_run.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/file_paths.h"
#include "cli/batch_file.h"
#include "cli/job_stamp.h"
#include "cli/progress_bar.h"
#include "cli/run_export.h"
#include "core/error_text.h"

namespace velmora::cli {
namespace {

// What a job printed, on one line.
std::string OneLine(const std::string& text) {
  std::string line;
  std::istringstream lines(text);
  for (std::string part; std::getline(lines, part);) {
    // Empty lines are dropped so that no double spaces appear: "a\n\nb\n" gives "a b".
    if (part.empty()) continue;
    line += (line.empty() ? "" : " ") + part;
  }
  return line;
}

struct JobEnd {
  int code = kExitDone;
  std::string line;
};

JobEnd RunJob(const BatchJob& job, bool force) {
  JobEnd end;
  std::string hash;
  try {
    // Taken before the export: if an input changes after this, the stamp holds the old hash and
    // the next run exports again.
    hash = InputsHash(job.request);
    if (!force && IsUpToDate(job.request, hash)) {
      end.line = job.label + ": up to date";
      return end;
    }
    // A job's folder is made as build tools make their output folders.
    std::filesystem::create_directories(FileSystemPath(job.request.folder));
  } catch (const std::exception& error) {
    end.code = kExitFailure;
    end.line = job.label + ": " + OneLine(ErrorBoxText(error));
    return end;
  }
  // The job's own streams, so that the texts of jobs running at once do not mix.
  std::ostringstream out, err;
  end.code = RunExport(job.request, out, err);
  if (end.code != kExitDone) {
    end.line = job.label + ": " + OneLine(err.str());
    return end;
  }
  end.line = job.label + ": done";
  if (!err.str().empty()) end.line += " (" + OneLine(err.str()) + ")";
  try {
    WriteStamp(job.request, hash);
  } catch (const std::exception& error) {
    end.code = kExitFailure;
    end.line += "; " + OneLine(ErrorBoxText(error));
  }
  return end;
}

}  // namespace

int RunBatch(const BatchOptions& options, const ExportRequest& defaults, std::ostream& out,
             std::ostream& err) {
  std::vector<BatchJob> jobs;
  try {
    jobs = ReadBatchFile(options.file, defaults);
  } catch (const BadBatchFile& bad) {
    err << "velmora-export: " << bad.Text() << '\n';
    return kExitBadCommandLine;
  } catch (const std::exception& error) {
    err << ErrorBoxText(error) << '\n';
    return kExitFailure;
  }
  // With no thread count, 8 processors and 3 jobs this gives 3. hardware_concurrency() may return
  // 0, and an empty job list would put the upper bound below the lower, hence the two max calls.
  const std::size_t threads = std::clamp<std::size_t>(
      options.threads > 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency()), 1,
      std::max<std::size_t>(1, jobs.size()));

  std::atomic<std::size_t> next{0};
  std::mutex printing;
  std::size_t finished = 0;
  int worst = kExitDone;
  ProgressBar bar(err, options.progress);
  const auto draw = [&bar, total = jobs.size()](std::size_t done) {
    bar.Draw(total == 0 ? 1.0 : double(done) / double(total),
             std::to_string(done) + '/' + std::to_string(total));
  };
  draw(0);
  const auto work = [&] {
    // The atomic increment hands an index to one worker; a worker ends when its index is past the
    // last job.
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      const JobEnd end = RunJob(jobs[i], options.force);
      const std::lock_guard<std::mutex> lock(printing);
      bar.Clear();
      out << end.line << '\n' << std::flush;
      worst = std::max(worst, end.code);
      draw(++finished);
    }
  };
  std::vector<std::thread> pool;
  // Starts at 1 because the calling thread works too.
  for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& thread : pool) thread.join();
  bar.Clear();
  return worst;
}

std::vector<std::string> BatchInputs(const std::string& file, const ExportRequest& defaults) {
  std::vector<std::string> inputs = {file};
  for (const BatchJob& job : ReadBatchFile(file, defaults)) {
    inputs.push_back(job.request.sheet);
    inputs.push_back(job.request.scenario);
  }
  return inputs;
}

}  // namespace velmora::cli
