#pragma once
// How long work tells how far it has come: the decoder per chunk of file
// read, the export per row written. Whoever shows it (a progress bar in the
// window, a text bar on a terminal) decides how often to draw.
#include <cstdint>

namespace velmora {

class Progress {
 public:
  virtual ~Progress() = default;
  // The share of the work done, 0 to 1, never less than the last call's.
  // Called once per row or chunk: it must be cheap.
  virtual void Advance(double done) = 0;
};

// One stretch [from, to] of a larger piece of work: its own shares become
// the whole's, and a share below one already passed on is dropped, so the
// whole moves only forward (a decoder that reads its file a second time
// does not go back). A null whole takes nothing.
class ProgressPart : public Progress {
 public:
  ProgressPart(Progress* whole, double from, double to) : whole_(whole), from_(from), to_(to) {}

  void Advance(double done) override;
  // `done` of `total` units; nothing while the total is unknown (0).
  void Advance(std::int64_t done, std::int64_t total);

 private:
  Progress* whole_;
  double from_;
  double to_;
  double passed_ = -1;  // the last share passed on
};

}  // namespace velmora
