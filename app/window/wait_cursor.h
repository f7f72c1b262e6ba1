#pragma once
// Feedback while a command works on the user-interface thread: the wait
// cursor, and a window repainted before the work starts.
class QWidget;

namespace velmora {

// The wait cursor for its lifetime.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

  // The arrow again while a box is open during the work.
  class Lifted {
   public:
    Lifted();
    ~Lifted();
    Lifted(const Lifted&) = delete;
    Lifted& operator=(const Lifted&) = delete;
  };
};

// Handles what the window system has asked to be repainted (such as the
// area a closed dialog has just left) and repaints `window` at once, so that
// long work does not start under a stale picture.
void RepaintNow(QWidget* window);

}  // namespace velmora
