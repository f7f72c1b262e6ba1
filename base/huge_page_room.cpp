#include "base/huge_page_room.h"

#include <algorithm>
#include <charconv>

namespace velmora {

namespace {

// The next run of characters other than spaces, taken off the front of `text`.
std::string_view NextWord(std::string_view& text) {
  const std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) {
    text = {};
    return {};
  }
  text.remove_prefix(start);
  const std::size_t end = std::min(text.find_first_of(" \t"), text.size());
  const std::string_view word = text.substr(0, end);
  text.remove_prefix(end);
  return word;
}

// The free bytes one zone's line holds in blocks of at least `block_bytes`.
std::uint64_t ZoneFreeBytes(std::string_view line, std::size_t page_bytes,
                            std::size_t block_bytes) {
  // "Node", "0,", "zone", the zone's name, then the counts.
  if (NextWord(line) != "Node") return 0;
  NextWord(line);
  if (NextWord(line) != "zone") return 0;
  NextWord(line);
  std::uint64_t total = 0;
  std::uint64_t block = page_bytes;
  for (std::string_view word = NextWord(line); !word.empty(); word = NextWord(line)) {
    std::uint64_t count = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), count);
    if (error != std::errc() || end != word.data() + word.size()) return 0;
    if (block >= block_bytes) total += count * block;
    block *= 2;
  }
  return total;
}

}  // namespace

std::uint64_t FreeBytesInBlocksOf(std::string_view buddyinfo, std::size_t page_bytes,
                                  std::size_t block_bytes) {
  std::uint64_t total = 0;
  while (!buddyinfo.empty()) {
    const std::size_t end = std::min(buddyinfo.find('\n'), buddyinfo.size());
    total += ZoneFreeBytes(buddyinfo.substr(0, end), page_bytes, block_bytes);
    buddyinfo.remove_prefix(std::min(end + 1, buddyinfo.size()));
  }
  return total;
}

}  // namespace velmora
