#include "app/dialogs/dialog_fit.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QScreen>
#include <QTreeView>
#include <algorithm>

#include "app/dialogs/folder_placement.h"

namespace velmora {
namespace {

// A size at which the detail view's four columns read whole at the usual
// font, kept within this share of the screen.
constexpr QSize kFileDialogSize(840, 520);
constexpr double kMostOfScreen = 0.9;

QMargins MarginsOf(const QWidget* window) {
  if (window == nullptr || !window->isVisible()) return {};
  const QRect frame = window->frameGeometry();
  const QRect inner = window->geometry();
  return QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                  frame.right() - inner.right(), frame.bottom() - inner.bottom());
}

// Columns after the name take what their entries need and the name the
// rest, so nothing scrolls sideways; a name too long for it is elided, but
// the name keeps at least this share of the view.
constexpr double kLeastNameShare = 0.4;

void FitColumns(QTreeView& view) {
  QHeaderView* header = view.header();
  int others = 0;
  for (int column = 1; column < header->count(); ++column) {
    view.resizeColumnToContents(column);
    others += header->sectionSize(column);
  }
  const int room = view.viewport()->width();
  header->resizeSection(0, std::max(static_cast<int>(room * kLeastNameShare), room - others));
}

}  // namespace

QMargins ExpectedFrameMargins(const QWidget& window, const QWidget* framed) {
  const QMargins own = MarginsOf(&window);
  return own.isNull() ? MarginsOf(framed) : own;
}

QPoint CentredFramePosition(const QRect& monitor, const QWidget& window, const QWidget* framed) {
  return CentreOnMonitor(monitor, window.size().grownBy(ExpectedFrameMargins(window, framed)));
}

void WidenForTitle(QMessageBox& box) {
  // The title bar's font is the window manager's: judge by a bold system
  // title font, and leave room for the icon and three buttons.
  QFont title_font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  title_font.setBold(true);
  const QFontMetrics metrics(title_font);
  const int button = metrics.height() + 8;
  const int width = metrics.horizontalAdvance(box.windowTitle()) + 4 * button + 2 * button;
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    // QMessageBox sizes itself from its layout; a spacer is what it honours.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
}

void FitFileDialog(QFileDialog& dialog) {
  const QScreen* screen = dialog.screen();
  const QRect room = screen != nullptr ? screen->availableGeometry() : QRect();
  QSize size = kFileDialogSize;
  if (!room.isEmpty()) {
    size = size.boundedTo(QSize(static_cast<int>(room.width() * kMostOfScreen),
                                static_cast<int>(room.height() * kMostOfScreen)));
  }
  dialog.resize(size.expandedTo(dialog.minimumSizeHint()));
  FitColumnsToEntries(dialog);
}

void FitColumnsToEntries(QFileDialog& dialog) {
  auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  auto* model = dialog.findChild<QFileSystemModel*>();
  if (view == nullptr || model == nullptr) return;
  QObject::connect(model, &QFileSystemModel::directoryLoaded, view, [view] { FitColumns(*view); });
}

}  // namespace velmora
