#pragma once
// The menu bar built from a table: each menu and item by caption, object
// name and command, with access keys given by the automatic rule (the bar's
// captions among themselves, each menu's items among themselves). A new
// item is one more row.
#include <QKeySequence>
#include <QList>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

namespace velmora {

struct MenuItemRow {
  std::string caption;  // "-" for a separator
  const char* name;
  QAction** field;  // receives the item
  std::function<void()> command = {};
  QList<QKeySequence> shortcuts = {};
  bool checkable = false;  // starts checked when it is
};

struct MenuRow {
  std::string caption;
  const char* name;
  QMenu** field;  // receives the menu
  std::vector<MenuItemRow> items;
};

void BuildMenuBar(QMenuBar* bar, const std::vector<MenuRow>& menus);

}  // namespace velmora
