#pragma once
// Writes raw deflate data bit by bit, for streams no compressor makes: a
// dynamic block's three codes are given as lengths, complete or not, and the
// symbols are written with the codes those lengths make.
#include <cstdint>
#include <map>
#include <vector>

namespace velmora::testing {

// Code lengths by symbol; symbols not named have length 0.
using CodeLengths = std::map<int, int>;

class DeflateWriter {
 public:
  // `count` bits of `value`, least significant first (header fields, extra bits).
  DeflateWriter& Bits(std::uint32_t value, int count);
  // A dynamic block's header: HLIT, HDIST and HCLEN follow from the largest
  // symbols named; every length is written as a code-length symbol of its
  // own (no repeats).
  DeflateWriter& DynamicHeader(bool final, const CodeLengths& literals,
                               const CodeLengths& distances, const CodeLengths& code_lengths);
  // A literal/length symbol or a distance symbol with the codes of the last header.
  DeflateWriter& Literal(int symbol);
  DeflateWriter& Distance(int symbol);
  // A stored block of `bytes`.
  DeflateWriter& Stored(bool final, const std::vector<std::uint8_t>& bytes);
  // The bytes written, the last one padded with zero bits.
  std::vector<std::uint8_t> Bytes() const;

 private:
  // A Huffman code, written most significant bit first.
  DeflateWriter& Code(std::uint32_t code, int length);

  std::vector<std::uint8_t> bytes_;
  int bit_ = 0;  // bits used in the last byte, 0 when it is full or there is none
  std::vector<std::uint32_t> literal_codes_, distance_codes_;
  std::vector<int> literal_lengths_, distance_lengths_;
};

// The canonical codes of deflate for the lengths (RFC 1951, 3.2.2); lengths
// that over-subscribe the code space still get codes, as a writer would.
std::vector<std::uint32_t> CanonicalCodes(const std::vector<int>& lengths);

// A zlib stream: header 78 01, the deflate data, then `adler` big-endian.
std::vector<std::uint8_t> ZlibStream(const std::vector<std::uint8_t>& deflate, std::uint32_t adler);

}  // namespace velmora::testing
