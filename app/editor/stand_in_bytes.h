#pragma once
// The scenario editor keeps every byte of a scenario file. The file is read
// as UTF-8; a byte that is not part of valid UTF-8 (a Latin-1 "é", a lone
// 0xFF) is held in the editor as a stand-in character, U+F700 + the byte
// (U+F780 to U+F7FF, in the Private Use Area), and is written back, and
// handed to the export, as that same byte.
//
// So that a stand-in always means a byte, a character of that range never
// stands for itself in the editor: in a file it is read as the stand-ins of
// its own three UTF-8 bytes, and typed or pasted it is turned into them, so
// either way it is written back as the bytes it came as. The same holds for
// the few characters the editor would not keep as they are (the paragraph
// separator U+2029 and the noncharacters U+FDD0 and U+FDD1, which it takes
// for breaks).
#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr char16_t kStandInBase = 0xF700;

// Whether `c` stands for a byte, and which.
bool IsStandIn(QChar c);
unsigned char ByteOfStandIn(QChar c);

// A file's bytes as editor text, every byte kept.
QString TextOfBytes(std::string_view bytes);

// Editor text as bytes: stand-ins as their bytes, all else as UTF-8.
std::string BytesOfText(QStringView text);

// Bytes as plain text for a title or a tooltip, where no box can be drawn:
// each byte that is not UTF-8 written as <E9>.
QString ReadableText(std::string_view bytes);

// Typed or pasted text with every character of the stand-in range turned
// into the stand-ins of its UTF-8 bytes. (A typed or pasted paragraph
// separator stays what it is there, a line break.)
QString EscapeTyped(QStringView text);

}  // namespace velmora
