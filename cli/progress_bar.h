#pragma once
// The text progress bar velmora-export draws on standard error when that is
// a terminal: a batch's jobs ("[####      ] 3/10") and one export's load and
// write ("[####      ] 40 %"). Drawn over itself on one line, and cleared
// before anything else is printed.
#include <cstdint>
#include <ostream>
#include <string>

#include "base/progress.h"

namespace velmora::cli {

class ProgressBar {
 public:
  static constexpr int kWidth = 30;  // characters between the brackets

  // Draws nothing at all unless `shown`.
  ProgressBar(std::ostream& err, bool shown) : err_(err), shown_(shown) {}

  // The bar filled to `done` (0 to 1), then `label`, in place of the last one.
  void Draw(double done, const std::string& label);
  // Removes the bar, leaving the cursor at the start of its line.
  void Clear();

 private:
  std::ostream& err_;
  bool shown_;
  bool drawn_ = false;
};

// One export's progress on a bar, with its share in per cent; redrawn only
// when the percentage changes, so a call per row costs next to nothing.
class PercentBar : public Progress {
 public:
  explicit PercentBar(ProgressBar& bar) : bar_(bar) {}
  void Advance(double done) override;

 private:
  ProgressBar& bar_;
  int drawn_percent_ = -1;
};

}  // namespace velmora::cli
