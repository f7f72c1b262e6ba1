#pragma once
// The program's 32 x 32 icon, drawn here rather than shipped as a file.
#include <QIcon>
#include <QImage>

namespace velmora {

// A strip of film holding a small dancing figure on a violet ground.
QImage DrawAppIconImage();
QIcon AppIcon();

}  // namespace velmora
