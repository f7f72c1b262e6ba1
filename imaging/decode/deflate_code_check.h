#pragma once
// Walks raw deflate data as it arrives, block by block, and tells whether a
// block holds what zlib refuses in its header or symbols: a code that
// over-subscribes its code space or leaves part of it unused (with zlib's
// exceptions: a literal/length or distance code of a single one-bit code,
// and no distance codes at all), a code-length repeat with nothing before it
// or past the last length, more than 286 literal/length or 30 distance
// codes, no end-of-block code, a symbol no code may stand for, a stored
// block whose length is not followed by its complement, block type 3.
// ISA-L lets some of these through (codes that do not fill their space);
// its inflater walks every piece with this, so that what zlib refuses never
// passes as sound. The walk reads each symbol's code but writes nothing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velmora::png_decode {

class DeflateCodeCheck {
 public:
  DeflateCodeCheck();

  // Walks the next piece of deflate data. False once the data given so far
  // holds something zlib refuses; it stays false. Data after the final
  // block is not looked at.
  bool Walk(std::span<const std::uint8_t> piece);

  // One Huffman code's decoding table (public for the walk's helpers).
  struct Code {
    static constexpr int kRootBits = 11;
    std::array<std::uint16_t, 16> count{};             // codes of each length
    std::array<std::uint16_t, 320> symbol{};           // symbols in canonical order
    std::array<std::uint32_t, 1 << kRootBits> root{};  // see Entry in the .cpp
  };

 private:
  enum class Mode { kHeader, kSymbols, kStored, kDone, kBad };
  struct Reader;

  // Walks from the reader's place until the data runs out or ends; leaves
  // the reader at the start of the first unit it could not finish.
  void Run(Reader& in);
  bool Header(Reader& in);
  bool DynamicHeader(Reader& in);

  Mode mode_ = Mode::kHeader;
  bool final_ = false;
  std::uint32_t stored_left_ = 0;
  // Bytes of a unit (a header or a symbol) cut off by the end of a piece,
  // and the bits of the first already walked.
  std::vector<std::uint8_t> carry_;
  unsigned carry_bit_ = 0;
  const Code* literals_ = nullptr;
  const Code* distances_ = nullptr;
  Code dynamic_literals_, dynamic_distances_;
};

}  // namespace velmora::png_decode
