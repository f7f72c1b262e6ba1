#pragma once
// Alt with a key that is no access key would type that key's character into
// the editor or a count edit; here it does nothing. Access keys and
// shortcuts are matched before a key press reaches a widget, so they are left
// as they are.
#include <QObject>

class QWidget;

namespace velmora {

class StrayAltKeys : public QObject {
  Q_OBJECT

 public:
  explicit StrayAltKeys(QObject* parent) : QObject(parent) {}
  // Swallows stray Alt keys on their way to `target`.
  void Watch(QWidget* target);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace velmora
