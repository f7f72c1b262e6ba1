#pragma once
// Sizes and places of the toolkit's dialogs that make them read well: a box
// wide enough for its title, file dialogs whose columns read whole, windows
// centred with their frame.
#include <QMargins>
#include <QPoint>
#include <QRect>

class QFileDialog;
class QMessageBox;
class QWidget;

namespace velmora {

// The frame the window manager will put around `window`: its own once it is
// shown, else that of `framed`, a window of the program that is shown
// already (a frame is known only then, and dialogs get the same kind).
QMargins ExpectedFrameMargins(const QWidget& window, const QWidget* framed);

// Where to move() `window` (its frame's top-left corner) so that the window
// with its frame stands in the middle of `monitor`.
QPoint CentredFramePosition(const QRect& monitor, const QWidget& window, const QWidget* framed);

// Widens the box so that its title bar can show the title whole.
void WidenForTitle(QMessageBox& box);

// Gives an open or save dialog a size at which names, sizes, types and dates
// read whole (within the screen), and fits its columns as below.
void FitFileDialog(QFileDialog& dialog);

// Fits the detail view's columns to what they show each time a folder's
// entries have been read (the toolkit would otherwise bring back the widths
// of the last file dialog, whatever its size).
void FitColumnsToEntries(QFileDialog& dialog);

}  // namespace velmora
