#pragma once
// How much memory the system holds free in blocks large enough to back a
// huge page at once, read from the text of Linux's /proc/buddyinfo. Asking
// for huge pages only pays while such blocks are at hand: without them the
// system compacts memory at each first write, which costs more than the
// small pages' faults save.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velmora {

// The free bytes, over every zone, in blocks of at least `block_bytes`.
// buddyinfo's lines read "Node 0, zone Normal  n0 n1 n2 ...", where nK
// counts the free blocks of 2^K pages of `page_bytes`. Lines that do not
// read so are passed over.
std::uint64_t FreeBytesInBlocksOf(std::string_view buddyinfo, std::size_t page_bytes,
                                  std::size_t block_bytes);

}  // namespace velmora
