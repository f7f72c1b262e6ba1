#pragma once
// The title of the program's message and error boxes, taken from the name of
// its executable file.
#include <QString>

namespace velmora {

// `file_name` without its folder: cut before its first ".", the first
// character in upper case and every later one in lower case, so a program
// file named in lower case, as usual here, still gives a proper title
// ("velmora" -> "Velmora", "SPRITE.V2.EXE" -> "Sprite").
QString ApplicationTitle(const QString& file_name);

// The title of this running program.
QString RunningApplicationTitle();

}  // namespace velmora
