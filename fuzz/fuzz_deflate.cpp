// Differential: the deflater against zlib itself. The fuzzed bytes pick a
// level (1 to 9), how the deflater's input is cut into pieces, and a
// program that spells the input out of literals, runs, short periods and
// copies from earlier (up to 40,000 bytes back, so that the window slides
// and zlib's chains reach their limits); the deflater's stream must be the
// very bytes zlib writes when given the whole input at once.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "imaging/deflate/deflater.h"

namespace {

constexpr std::size_t kMaxInput = 1 << 18;

// Reads the fuzzed bytes in order, giving 0 once they run out.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  unsigned Byte() { return at_ < size_ ? data_[at_++] : 0; }
  unsigned Number(unsigned bytes) {
    unsigned n = 0;
    for (unsigned i = 0; i < bytes; ++i) n = (n << 8) | Byte();
    return n;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

std::vector<std::uint8_t> SpellInput(Reader& in) {
  std::vector<std::uint8_t> out;
  while (in.More() && out.size() < kMaxInput) {
    const unsigned op = in.Byte();
    switch (op % 5) {
      case 0: {  // literals
        const unsigned n = 1 + op / 5 % 16;
        for (unsigned i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(in.Byte()));
        break;
      }
      case 1:  // a run of one byte
        out.insert(out.end(), 1 + in.Number(2) % 3000, static_cast<std::uint8_t>(in.Byte()));
        break;
      case 2: {  // a short period repeated
        const unsigned period = 1 + op / 5 % 8;
        const unsigned length = 1 + in.Number(2) % 2000;
        const std::size_t start = out.size();
        for (unsigned i = 0; i < length; ++i) {
          out.push_back(i < period ? static_cast<std::uint8_t>(in.Byte())
                                   : out[start + i - period]);
        }
        break;
      }
      case 3: {  // a copy from earlier, altered by one byte at its end
        if (out.empty()) break;
        const std::size_t distance = 1 + in.Number(2) % std::min<std::size_t>(out.size(), 40000);
        const unsigned length = 3 + in.Number(2) % 1000;
        for (unsigned i = 0; i < length; ++i) out.push_back(out[out.size() - distance]);
        out.push_back(static_cast<std::uint8_t>(in.Byte()));
        break;
      }
      default: {  // the whole input so far again: long inputs from short programs
        const std::size_t n = std::min(out.size(), kMaxInput - out.size());
        for (std::size_t i = 0; i < n; ++i) out.push_back(out[i]);
        break;
      }
    }
  }
  return out;
}

// The pieces the input is fed in, from a seed: small, large or mixed.
std::vector<std::size_t> Pieces(std::size_t total, unsigned seed) {
  std::vector<std::size_t> pieces;
  std::uint32_t state = seed * 2654435761u + 1;
  for (std::size_t at = 0; at < total;) {
    state = state * 1664525u + 1013904223u;
    const std::size_t limit = (seed & 3) == 0 ? total : (seed & 3) == 1 ? 300 : 70000;
    const std::size_t piece = std::min<std::size_t>(total - at, 1 + (state >> 8) % limit);
    pieces.push_back(piece);
    at += piece;
  }
  return pieces;
}

std::vector<std::uint8_t> WithZlib(const std::vector<std::uint8_t>& input, int level) {
  uLongf size = compressBound(static_cast<uLong>(input.size()));
  std::vector<std::uint8_t> out(size);
  FUZZ_CHECK(compress2(out.data(), &size, input.data(), static_cast<uLong>(input.size()), level) ==
             Z_OK);
  out.resize(size);
  return out;
}

std::vector<std::uint8_t> WithDeflater(const std::vector<std::uint8_t>& input,
                                       const std::vector<std::size_t>& pieces, int level) {
  std::vector<std::uint8_t> out;
  velmora::Deflater deflater(level, [&out](const std::uint8_t* data, std::size_t size) {
    out.insert(out.end(), data, data + size);
  });
  std::size_t at = 0;
  for (std::size_t piece : pieces) {
    deflater.Write(input.data() + at, piece);
    at += piece;
  }
  deflater.Finish();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  const int level = 1 + static_cast<int>(in.Byte() % 9);
  const unsigned seed = in.Byte();
  const std::vector<std::uint8_t> input = SpellInput(in);
  const std::vector<std::size_t> pieces = Pieces(input.size(), seed);
  FUZZ_CHECK(WithDeflater(input, pieces, level) == WithZlib(input, level));
  return 0;
}
