/*
 * Draws a one-line progress bar that is overwritten in place, and wipes it so that other text can
 * be printed.
 */
#include "cli/progress_bar.h"

#include <algorithm>
#include <cmath>

namespace velmora::cli {

void ProgressBar::Draw(double done, const std::string& label) {
  if (!shown_) return;
  const int filled = static_cast<int>(std::floor(std::clamp(done, 0.0, 1.0) * kWidth));
  // The carriage return restarts the line; "\033[K" erases what a longer label left behind.
  err_ << '\r' << '[' << std::string(std::size_t(filled), '#')
       << std::string(std::size_t(kWidth - filled), ' ') << "] " << label << "\033[K" << std::flush;
  drawn_ = true;
}

void ProgressBar::Clear() {
  if (!shown_ || !drawn_) return;
  err_ << "\r\033[K" << std::flush;
  drawn_ = false;
}

void PercentBar::Advance(double done) {
  const int percent = static_cast<int>(std::floor(std::clamp(done, 0.0, 1.0) * 100));
  // Redraws only when the whole percent changes: 0.421 and 0.429 both give 42.
  if (percent == drawn_percent_) return;
  drawn_percent_ = percent;
  bar_.Draw(done, std::to_string(percent) + " %");
}

}  // namespace velmora::cli
