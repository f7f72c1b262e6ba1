/*
 * Packs values into bytes from the lowest bit up; apart from a stored block's contents, which are
 * copied whole, all output goes through Bits. DynamicHeader keeps the lengths and codes it was
 * given, and Literal and Distance look their symbols up there, so a header has to come before
 * them. Calls append in order and can be chained. Nothing ends a block by itself: the caller
 * writes symbol 256. ZlibStream wraps the finished bytes.
 */
#include "tests/support/deflate_writer.h"

#include <algorithm>
#include <stdexcept>

namespace velmora::testing {

namespace {

// Deflate sends the lengths of the code-length code in this order, with the rarely used ones last
// so that they can be left off.
constexpr int kCodeLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                      11, 4,  12, 3, 13, 2, 14, 1, 15};

// A symbol outside the table makes at() throw.
std::vector<int> Spread(const CodeLengths& lengths, int size) {
  std::vector<int> out(static_cast<std::size_t>(size), 0);
  for (const auto& [symbol, length] : lengths) out.at(static_cast<std::size_t>(symbol)) = length;
  return out;
}

// The map is sorted, so its last key is the largest. A symbol named with length 0 counts too and
// widens the header.
int Largest(const CodeLengths& lengths) { return lengths.empty() ? 0 : lengths.rbegin()->first; }

}  // namespace

// Lengths must lie in 0 to 15. For 2, 1, 3, 3 the first codes per length are 0, 2 and 6, giving
// the symbols 10, 0, 110 and 111 in binary.
std::vector<std::uint32_t> CanonicalCodes(const std::vector<int>& lengths) {
  int count[16] = {};
  for (int length : lengths) ++count[length];
  // Unused symbols take no code space; counted, they would shift every code.
  count[0] = 0;
  std::uint32_t next[16] = {};
  std::uint32_t code = 0;
  for (int bits = 1; bits < 16; ++bits) {
    code = (code + static_cast<std::uint32_t>(count[bits - 1])) << 1;
    next[bits] = code;
  }
  std::vector<std::uint32_t> codes(lengths.size(), 0);
  for (std::size_t s = 0; s < lengths.size(); ++s) {
    if (lengths[s] != 0) codes[s] = next[lengths[s]]++;
  }
  return codes;
}

DeflateWriter& DeflateWriter::Bits(std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i) {
    // A byte is added only when a bit needs it. On an empty writer, Bits(5, 3) gives 0x05, and
    // Bits(1, 1) after it makes that 0x0D.
    if (bit_ == 0) bytes_.push_back(0);
    bytes_.back() |= static_cast<std::uint8_t>(((value >> i) & 1u) << bit_);
    bit_ = (bit_ + 1) % 8;
  }
  return *this;
}

DeflateWriter& DeflateWriter::Code(std::uint32_t code, int length) {
  for (int i = length - 1; i >= 0; --i) Bits((code >> i) & 1u, 1);
  return *this;
}

DeflateWriter& DeflateWriter::DynamicHeader(bool final, const CodeLengths& literals,
                                            const CodeLengths& distances,
                                            const CodeLengths& code_lengths) {
  // The header stores this count less 257 and the distance count less 1, so neither may be
  // smaller.
  const int hlit = std::max(257, Largest(literals) + 1);
  const int hdist = std::max(1, Largest(distances) + 1);
  // The tables cover every symbol the format can code, so one without a code meets the logic_error
  // in Literal or Distance instead of a range error.
  literal_lengths_ = Spread(literals, std::max(hlit, 288));
  distance_lengths_ = Spread(distances, std::max(hdist, 32));
  literal_codes_ = CanonicalCodes(literal_lengths_);
  distance_codes_ = CanonicalCodes(distance_lengths_);

  const std::vector<int> cl_lengths = Spread(code_lengths, 19);
  // Trailing zero lengths are dropped, but four are always sent. If 8 is the last one used, at
  // index 4, five are written.
  int hclen = 4;
  for (int i = 0; i < 19; ++i) {
    if (cl_lengths[static_cast<std::size_t>(kCodeLengthOrder[i])] != 0)
      hclen = std::max(hclen, i + 1);
  }
  Bits(final ? 1 : 0, 1).Bits(2, 2);
  Bits(static_cast<std::uint32_t>(hlit - 257), 5);
  Bits(static_cast<std::uint32_t>(hdist - 1), 5);
  Bits(static_cast<std::uint32_t>(hclen - 4), 4);
  for (int i = 0; i < hclen; ++i) {
    Bits(static_cast<std::uint32_t>(cl_lengths[static_cast<std::size_t>(kCodeLengthOrder[i])]), 3);
  }
  const std::vector<std::uint32_t> cl_codes = CanonicalCodes(cl_lengths);
  auto put = [&](int length) {
    const auto l = static_cast<std::size_t>(length);
    if (cl_lengths[l] == 0) throw std::logic_error("no code for a code length used");
    Code(cl_codes[l], cl_lengths[l]);
  };
  for (int s = 0; s < hlit; ++s) put(literal_lengths_[static_cast<std::size_t>(s)]);
  for (int s = 0; s < hdist; ++s) put(distance_lengths_[static_cast<std::size_t>(s)]);
  return *this;
}

DeflateWriter& DeflateWriter::Literal(int symbol) {
  const auto s = static_cast<std::size_t>(symbol);
  if (literal_lengths_.at(s) == 0) throw std::logic_error("no code for the literal");
  return Code(literal_codes_[s], literal_lengths_[s]);
}

DeflateWriter& DeflateWriter::Distance(int symbol) {
  const auto s = static_cast<std::size_t>(symbol);
  if (distance_lengths_.at(s) == 0) throw std::logic_error("no code for the distance");
  return Code(distance_codes_[s], distance_lengths_[s]);
}

DeflateWriter& DeflateWriter::Stored(bool final, const std::vector<std::uint8_t>& bytes) {
  Bits(final ? 1 : 0, 1).Bits(0, 2);
  // The next Bits call now opens a new byte; the unused bits of the old one are already zero.
  bit_ = 0;  // to the byte boundary
  const auto length = static_cast<std::uint32_t>(bytes.size());
  // The length and its complement are 16 bits each, so a block holds at most 65535 bytes. Three
  // bytes give 03 00 FC FF.
  Bits(length, 16).Bits(~length & 0xFFFFu, 16);
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

std::vector<std::uint8_t> DeflateWriter::Bytes() const { return bytes_; }

std::vector<std::uint8_t> ZlibStream(const std::vector<std::uint8_t>& deflate,
                                     std::uint32_t adler) {
  std::vector<std::uint8_t> out = {0x78, 0x01};
  out.insert(out.end(), deflate.begin(), deflate.end());
  // The checksum is written as given and not computed, so a test can pass a wrong one.
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(adler >> shift));
  return out;
}

}  // namespace velmora::testing
