#pragma once
// The program's icon, drawn here rather than shipped as a file. The window
// shows it at 32 x 32; the installed icon files are rendered from the same
// drawing, so the launcher and the window show one picture.
#include <QIcon>
#include <QImage>
#include <QPainter>

namespace velmora {

inline constexpr int kWindowIconSize = 32;

// The installed icon's sizes, in pixels; the window's own size among them.
inline constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

// A strip of film holding a small dancing figure on a violet ground, painted
// into the square from (0, 0) to (size, size) of the painter's device.
void PaintAppIcon(QPainter& p, qreal size);

// The icon at size x size pixels, transparent around the rounded square.
QImage DrawAppIconImage(int size = kWindowIconSize);

// The window's icon: every installed size, so a large display need not
// enlarge the 32-pixel picture.
QIcon AppIcon();

}  // namespace velmora
