/*
 * Sets override cursors for an object's lifetime and flushes pending painting; Qt stacks these
 * cursors, so the objects must end in reverse order.
 */
#include "app/window/wait_cursor.h"

#include <QApplication>
#include <QWidget>

namespace velmora {

WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

WaitCursor::Lifted::Lifted() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
WaitCursor::Lifted::~Lifted() { QApplication::restoreOverrideCursor(); }

void RepaintNow(QWidget* window) {
  QGuiApplication::sync();
  // User input stays queued, so no click starts another command here.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  if (window != nullptr) window->repaint();
}

}  // namespace velmora
