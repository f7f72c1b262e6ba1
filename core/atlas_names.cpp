/*
 * Turns the names of scenario lines into keys that an engine can load. AtlasNames works in two
 * passes: the first builds each line's own name from the prefix and the escaped text, and the
 * second settles duplicates, which needs the complete set of own names before any suffix is
 * chosen.
 */
#include "core/atlas_names.h"

#include <array>
#include <map>
#include <set>

namespace velmora {
namespace {

// The length of the valid UTF-8 sequence at `at` (RFC 3629: no overlong
// forms, no surrogates, nothing above U+10FFFF), or 0.
std::size_t Utf8SequenceAt(const std::string& bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  // 0xC0 and 0xC1 could only begin overlong forms of ASCII, so they fall through to the invalid
  // case.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // After 0xE0 a lower second byte would be overlong; after 0xED a higher one would encode a
    // surrogate.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Checked before any later byte is read, so a sequence cut off by the end of the text counts as
  // invalid.
  if (at + length > bytes.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

std::string EscapedUtf8(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = Utf8SequenceAt(bytes, at);
    // Only the one byte is escaped and reading resumes right after it, so the bytes E2 41 become
    // "\xE2A" and the valid letter survives.
    if (length == 0) {
      const auto byte = static_cast<unsigned char>(bytes[at]);
      text += "\\x";
      text += kHex[byte >> 4];
      text += kHex[byte & 15];
      ++at;
    } else {
      text.append(bytes, at, length);
      at += length;
    }
  }
  return text;
}

bool IsObjectBuiltIn(const std::string& name) {
  // The properties of Object.prototype.
  static const std::set<std::string> kBuiltIns = {
      "__proto__",        "__defineGetter__", "__defineSetter__",
      "__lookupGetter__", "__lookupSetter__", "constructor",
      "hasOwnProperty",   "isPrototypeOf",    "propertyIsEnumerable",
      "toLocaleString",   "toString",         "valueOf"};
  return kBuiltIns.count(name) != 0;
}

std::vector<std::string> AtlasNames(const std::vector<AtlasLine>& lines,
                                    const std::string& prefix) {
  std::vector<std::string> names;
  names.reserve(lines.size());
  for (const AtlasLine& line : lines) {
    std::string name = prefix + (line.name.empty() ? "line" + std::to_string(line.band + 1)
                                                   : EscapedUtf8(line.name));
    // Tested with the prefix in place, because the whole key is what can collide.
    if (IsObjectBuiltIn(name)) name += "_";
    names.push_back(std::move(name));
  }

  // Every name a line holds is kept by its first line; a later line never
  // takes a suffixed name that some line holds as its own.
  const std::set<std::string> own(names.begin(), names.end());
  std::set<std::string> taken;
  std::map<std::string, int> next_suffix;
  // For the names a, a, a~2 the second line skips a~2, which the third line owns, and the result
  // is a, a~3, a~2.
  for (std::string& name : names) {
    if (taken.insert(name).second) continue;
    // The counter is kept per name, so a further duplicate goes on from the last suffix tried
    // instead of starting again at 2.
    int& suffix = next_suffix.try_emplace(name, 2).first->second;
    std::string unique;
    do {
      unique = name + "~" + std::to_string(suffix++);
    } while (own.count(unique) != 0 || taken.count(unique) != 0);
    taken.insert(unique);
    name = std::move(unique);
  }
  return names;
}

std::string FrameName(const std::string& name, int slot) {
  return name + "/" + std::to_string(slot);
}

}  // namespace velmora
