/*
 * Maps a part's own share onto its stretch of the whole and passes on only increases.
 */
#include "base/progress.h"

#include <algorithm>

namespace velmora {

void ProgressPart::Advance(double done) {
  if (whole_ == nullptr) return;
  const double share = from_ + (to_ - from_) * std::clamp(done, 0.0, 1.0);
  // For a stretch from 0.5 to 0.9, 0.5 passes on 0.7; a later 0.25 gives 0.6 and is dropped.
  if (share <= passed_) return;
  passed_ = share;
  whole_->Advance(share);
}

void ProgressPart::Advance(std::int64_t done, std::int64_t total) {
  if (total <= 0) return;
  Advance(static_cast<double>(done) / static_cast<double>(total));
}

}  // namespace velmora
