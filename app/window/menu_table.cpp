/*
 * Turns table rows into menus, items and separators. Access keys are assigned per list before
 * anything in it is created, and each new object's pointer is written through its row's field, so
 * those pointers may be used once BuildMenuBar returns. The bar owns the menus.
 */
#include "app/window/menu_table.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "app/window/access_keys.h"

namespace velmora {
namespace {

template <typename Row>
std::vector<QString> CaptionsWithKeys(const std::vector<Row>& rows) {
  std::vector<std::string> captions;
  for (const Row& row : rows) captions.push_back(row.caption);
  // Keys are matched to rows by index, so separators stay in the list with their "-" to keep the
  // positions aligned.
  const std::vector<int> keys = AssignAccessKeys(captions);
  std::vector<QString> marked;
  for (std::size_t i = 0; i < captions.size(); ++i) {
    marked.push_back(QString::fromStdString(WithAccessKey(captions[i], keys[i])));
  }
  return marked;
}

void AddItems(QMenu* menu, const std::vector<MenuItemRow>& items) {
  const std::vector<QString> captions = CaptionsWithKeys(items);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const MenuItemRow& row = items[i];
    QAction* action = row.caption == "-" ? menu->addSeparator() : menu->addAction(captions[i]);
    action->setObjectName(QString::fromLatin1(row.name));
    action->setShortcuts(row.shortcuts);
    if (row.checkable) {
      action->setCheckable(true);
      action->setChecked(true);
    }
    // Separators have no command, and calling an empty std::function would throw.
    if (row.command) QObject::connect(action, &QAction::triggered, menu, row.command);
    *row.field = action;
  }
}

}  // namespace

void BuildMenuBar(QMenuBar* bar, const std::vector<MenuRow>& menus) {
  const std::vector<QString> captions = CaptionsWithKeys(menus);
  for (std::size_t i = 0; i < menus.size(); ++i) {
    QMenu* menu = bar->addMenu(captions[i]);
    menu->setObjectName(QString::fromLatin1(menus[i].name));
    AddItems(menu, menus[i].items);
    *menus[i].field = menu;
  }
}

}  // namespace velmora
