#pragma once
// The title of the program's message and error boxes, taken from the name of
// its executable file.
#include <QString>

namespace velmora {

// `file_name` without its folder: cut before its first ".", the first
// character kept as it is and every later one in lower case
// ("SPRITE.V2.EXE" -> "Sprite", "velmora" -> "velmora").
QString ApplicationTitle(const QString& file_name);

// The title of this running program.
QString RunningApplicationTitle();

}  // namespace velmora
