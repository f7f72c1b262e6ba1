#include "app/window/stray_alt_keys.h"

#include <QKeyEvent>
#include <QWidget>

namespace velmora {

void StrayAltKeys::Watch(QWidget* target) { target->installEventFilter(this); }

bool StrayAltKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  const auto* key = static_cast<const QKeyEvent*>(event);
  // Ctrl+Alt is AltGr on some keyboards, which types characters of its own.
  const Qt::KeyboardModifiers modifiers = key->modifiers();
  const bool stray = (modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier) &&
                     !key->text().isEmpty() && key->text().front().isPrint();
  return stray;
}

}  // namespace velmora
