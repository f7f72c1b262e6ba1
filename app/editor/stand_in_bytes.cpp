#include "app/editor/stand_in_bytes.h"

#include <cstdint>

namespace velmora {
namespace {

constexpr char32_t kFirstStandIn = kStandInBase + 0x80;
constexpr char32_t kLastStandIn = kStandInBase + 0xFF;

// Characters that cannot stand for themselves in the editor: the stand-ins'
// own range, and those the text document turns into paragraph breaks.
bool HeldAsBytes(char32_t c) {
  return (c >= kFirstStandIn && c <= kLastStandIn) || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1;
}

void AppendStandIn(QString& text, unsigned char byte) {
  text += QChar(static_cast<char16_t>(kStandInBase + byte));
}

// The lead byte carries the top bits, each later byte six more: U+00E9 gives 0xC0 | 3 and 0x80 |
// 0x29, the bytes C3 A9.
void AppendUtf8(std::string& bytes, char32_t c) {
  if (c < 0x80) {
    bytes += static_cast<char>(c);
  } else if (c < 0x800) {
    bytes += static_cast<char>(0xC0 | (c >> 6));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    bytes += static_cast<char>(0xE0 | (c >> 12));
    bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    bytes += static_cast<char>(0xF0 | (c >> 18));
    bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendCharacter(QString& text, char32_t c) {
  if (c >= 0x10000) {
    text += QChar(QChar::highSurrogate(c));
    text += QChar(QChar::lowSurrogate(c));
  } else {
    text += QChar(static_cast<char16_t>(c));
  }
}

// The length of the valid UTF-8 sequence at `pos` and its character, or 0:
// no overlong forms, no surrogates, nothing above U+10FFFF.
int ValidSequence(std::string_view bytes, std::size_t pos, char32_t& c) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = at(pos);
  int length = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    c = lead;
    return 1;
  }
  // C0 and C1 could only start overlong forms, and leads above F4 only characters beyond U+10FFFF,
  // so neither is accepted.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, minimum = 0x80, c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, minimum = 0x800, c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, minimum = 0x10000, c = lead & 0x07;
  } else {
    return 0;
  }
  if (pos + length > bytes.size()) return 0;
  for (int i = 1; i < length; ++i) {
    const unsigned char next = at(pos + i);
    if ((next & 0xC0) != 0x80) return 0;
    c = (c << 6) | (next & 0x3F);
  }
  // These pass the byte tests above and show only in the value: E0 80 AF gives 0x2F, below the
  // minimum 0x800, and ED A0 80 gives the surrogate 0xD800.
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

bool IsStandIn(QChar c) { return c.unicode() >= kFirstStandIn && c.unicode() <= kLastStandIn; }

// Needs a character for which IsStandIn holds: U+F7E9 gives 0xE9, while others would be cut to a
// meaningless byte.
unsigned char ByteOfStandIn(QChar c) {
  return static_cast<unsigned char>(c.unicode() - kStandInBase);
}

QString TextOfBytes(std::string_view bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    char32_t c = 0;
    const int length = ValidSequence(bytes, pos, c);
    if (length == 0) {
      AppendStandIn(text, static_cast<unsigned char>(bytes[pos++]));
      continue;
    }
    if (HeldAsBytes(c)) {
      for (int i = 0; i < length; ++i)
        AppendStandIn(text, static_cast<unsigned char>(bytes[pos + i]));
    } else {
      AppendCharacter(text, c);
    }
    pos += static_cast<std::size_t>(length);
  }
  return text;
}

std::string BytesOfText(QStringView text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (IsStandIn(c)) {
      bytes += static_cast<char>(ByteOfStandIn(c));
    } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      AppendUtf8(bytes, QChar::surrogateToUcs4(c, text[i + 1]));
      ++i;
    } else if (c.isSurrogate()) {
      AppendUtf8(bytes, QChar::ReplacementCharacter);  // a lone half has no UTF-8 form
    } else {
      AppendUtf8(bytes, c.unicode());
    }
  }
  return bytes;
}

// Characters held as bytes also appear in this form, so U+2029 reads as <E2><80><A9>.
QString ReadableText(std::string_view bytes) {
  const QString text = TextOfBytes(bytes);
  QString readable;
  readable.reserve(text.size());
  for (const QChar c : text) {
    if (IsStandIn(c)) {
      readable += QStringLiteral("<%1>").arg(ByteOfStandIn(c), 2, 16, QLatin1Char('0')).toUpper();
    } else {
      readable += c;
    }
  }
  return readable;
}

QString EscapeTyped(QStringView text) {
  QString escaped;
  escaped.reserve(text.size());
  for (const QChar c : text) {
    if (!IsStandIn(c)) {
      escaped += c;
      continue;
    }
    std::string bytes;
    AppendUtf8(bytes, c.unicode());
    for (const char byte : bytes) AppendStandIn(escaped, static_cast<unsigned char>(byte));
  }
  return escaped;
}

}  // namespace velmora
