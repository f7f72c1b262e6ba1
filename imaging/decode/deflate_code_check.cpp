#include "imaging/decode/deflate_code_check.h"

#include <algorithm>
#include <cstring>

namespace velmora::png_decode {

namespace {

using Code = DeflateCodeCheck::Code;

// What a root table entry stands for, with the bits it takes: the code and,
// for lengths and distances, their extra bits.
enum Kind : std::uint32_t { kLiteral, kLength, kEnd, kInvalid, kLong };

// An entry: bits in 0..5, kind in 6..8, symbol in 9..17.
constexpr std::uint32_t Entry(std::uint32_t kind, std::uint32_t bits, std::uint32_t symbol) {
  return bits | kind << 6 | symbol << 9;
}
constexpr std::uint32_t BitsOf(std::uint32_t e) { return e & 63; }
constexpr std::uint32_t KindOf(std::uint32_t e) { return (e >> 6) & 7; }
constexpr std::uint32_t SymbolOf(std::uint32_t e) { return e >> 9; }

constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr int kCodeLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                      11, 4,  12, 3, 13, 2, 14, 1, 15};

enum class Use { kCodeLengths, kLiterals, kDistances };

std::uint32_t EntryFor(Use use, std::uint32_t symbol, std::uint32_t length) {
  switch (use) {
    case Use::kCodeLengths:
      return Entry(kLiteral, length, symbol);
    case Use::kLiterals:
      // The walk needs no symbol but a code length's: a literal's entry is
      // its length alone.
      if (symbol < 256) return Entry(kLiteral, length, 0);
      if (symbol == 256) return Entry(kEnd, length, 0);
      if (symbol < 286) return Entry(kLength, length + kLengthExtra[symbol - 257], 0);
      return Entry(kInvalid, length, 0);
    case Use::kDistances:
      // Its code's length rides in the symbol field, for JoinUnits.
      if (symbol < 30) return Entry(kLiteral, length + kDistanceExtra[symbol], length);
      return Entry(kInvalid, length, 0);
  }
  return Entry(kInvalid, length, symbol);
}

// Builds the code of `lengths`; false where zlib refuses it: a code that
// over-subscribes its space, or leaves part of it unused unless it is a
// literal/length or distance code whose longest code is one bit. No codes at
// all are refused only for code lengths (zlib would then read every length
// as 0 and find no end-of-block code).
bool Build(const std::uint8_t* lengths, int n, Use use, Code& code) {
  code.count.fill(0);
  for (int s = 0; s < n; ++s) ++code.count[lengths[s]];
  code.count[0] = 0;
  int max = 15;
  while (max > 0 && code.count[static_cast<std::size_t>(max)] == 0) --max;
  int left = 1;
  for (int len = 1; len <= 15; ++len) {
    left = (left << 1) - code.count[static_cast<std::size_t>(len)];
    if (left < 0) return false;
  }
  if (max == 0) {
    if (use == Use::kCodeLengths) return false;
  } else if (left > 0 && (use == Use::kCodeLengths || max != 1)) {
    return false;
  }

  // Symbols in canonical order, and the root table: every entry a prefix of
  // a longer code (or of none, in a code with unused space) is "long".
  std::array<std::uint16_t, 16> offset{};
  for (int len = 1; len < 15; ++len) {
    offset[static_cast<std::size_t>(len + 1)] = static_cast<std::uint16_t>(
        offset[static_cast<std::size_t>(len)] + code.count[static_cast<std::size_t>(len)]);
  }
  for (int s = 0; s < n; ++s) {
    if (lengths[s] != 0) code.symbol[offset[lengths[s]]++] = static_cast<std::uint16_t>(s);
  }
  code.root.fill(Entry(kLong, 0, 0));
  std::uint32_t next = 0;  // the canonical code, most significant bit first
  std::size_t index = 0;
  for (int len = 1; len <= std::min(max, Code::kRootBits); ++len) {
    for (int i = 0; i < code.count[static_cast<std::size_t>(len)]; ++i, ++next) {
      std::uint32_t reversed = 0;
      for (int b = 0; b < len; ++b) reversed |= ((next >> b) & 1u) << (len - 1 - b);
      const std::uint32_t entry =
          EntryFor(use, code.symbol[index++], static_cast<std::uint32_t>(len));
      for (std::uint32_t fill = reversed; fill < (1u << Code::kRootBits); fill += 1u << len) {
        code.root[fill] = entry;
      }
    }
    next <<= 1;
  }
  return true;
}

// Makes each root entry of a literal/length code skip as many whole units
// (literals, and matches with their distances) as its bits hold: the walk
// needs no symbol, only where the next one starts. A match is joined where
// its distance's code lies within the root bits too (its extra bits may
// reach past them); an entry whose first unit cannot be joined (a long
// code, an end, a fault, a match with a long or invalid distance) stays
// as it is.
void JoinUnits(Code& literals, const Code& distances) {
  constexpr std::uint32_t kRoot = Code::kRootBits;
  constexpr std::uint32_t kMask = (1u << kRoot) - 1;
  constexpr std::uint8_t kNever = 255;
  // The first unit at each index: the bits it takes, and those it needs
  // to be known (its codes and the length's extra bits).
  std::array<std::uint8_t, std::size_t{1} << kRoot> takes{}, needs{};
  for (std::uint32_t j = 0; j <= kMask; ++j) {
    const std::uint32_t e = literals.root[j];
    const std::uint32_t taken = BitsOf(e);
    std::uint8_t need = kNever, take = 0;
    if (KindOf(e) == kLiteral) {
      need = take = static_cast<std::uint8_t>(taken);
    } else if (KindOf(e) == kLength && taken < kRoot) {
      const std::uint32_t d = distances.root[j >> taken];
      if (KindOf(d) == kLiteral) {
        need = static_cast<std::uint8_t>(taken + SymbolOf(d));
        take = static_cast<std::uint8_t>(taken + BitsOf(d));
      }
    }
    needs[j] = need;
    takes[j] = take;
  }
  // skips[(1 << a) + j]: what the low `a` bits of j skip (0 at index 0,
  // which stands for no bits left).
  std::array<std::uint8_t, std::size_t{2} << kRoot> skips{};
  for (std::uint32_t a = 1; a <= kRoot; ++a) {
    for (std::uint32_t j = 0; j < (1u << a); ++j) {
      const std::uint32_t take = takes[j];
      const std::uint32_t rest = take < a ? (1u << (a - take)) + (j >> take) : 0;
      skips[(1u << a) + j] = needs[j] <= a ? static_cast<std::uint8_t>(take + skips[rest]) : 0;
    }
  }
  for (std::uint32_t i = 0; i <= kMask; ++i) {
    const std::uint8_t skip = skips[(1u << kRoot) + i];
    if (skip != 0) literals.root[i] = Entry(kLiteral, skip, 0);
  }
}

Code FixedCode(Use use) {
  std::uint8_t lengths[288];
  if (use == Use::kLiterals) {
    std::fill(lengths, lengths + 144, 8);
    std::fill(lengths + 144, lengths + 256, 9);
    std::fill(lengths + 256, lengths + 280, 7);
    std::fill(lengths + 280, lengths + 288, 8);
  } else {
    std::fill(lengths, lengths + 32, 5);
  }
  Code code;
  Build(lengths, use == Use::kLiterals ? 288 : 32, use, code);
  return code;
}

const Code kFixedDistances = FixedCode(Use::kDistances);
const Code kFixedLiterals = [] {
  Code code = FixedCode(Use::kLiterals);
  JoinUnits(code, kFixedDistances);
  return code;
}();

}  // namespace

// Bits of a buffer, least significant first, with no read past its end.
struct DeflateCodeCheck::Reader {
  const std::uint8_t* data;
  std::size_t size;  // bytes
  std::size_t pos;   // bits

  bool Has(std::size_t bits) const { return pos + bits <= size * 8; }
  // At least 57 bits from `pos`, zeros past the end.
  std::uint64_t Peek() const {
    const std::size_t byte = pos / 8;
    std::uint64_t v = 0;
    if (byte + 8 <= size) {
      std::memcpy(&v, data + byte, 8);
    } else {
      for (std::size_t i = byte; i < size; ++i) v |= std::uint64_t{data[i]} << (8 * (i - byte));
    }
    return v >> (pos % 8);
  }
  std::uint32_t Take(int bits) {
    const auto v = static_cast<std::uint32_t>(Peek() & ((std::uint64_t{1} << bits) - 1));
    pos += static_cast<std::size_t>(bits);
    return v;
  }
};

namespace {

// A code longer than the root bits, decoded bit by bit.
[[gnu::noinline]] std::uint32_t DecodeLong(const Code& code, std::uint64_t bits, Use use) {
  int first = 0, index = 0, value = 0;
  for (int len = 1; len <= 15; ++len) {
    value |= static_cast<int>(bits & 1);
    bits >>= 1;
    const int count = code.count[static_cast<std::size_t>(len)];
    if (value - count < first) {
      return EntryFor(use, code.symbol[static_cast<std::size_t>(index + value - first)],
                      static_cast<std::uint32_t>(len));
    }
    index += count;
    first = (first + count) << 1;
    value <<= 1;
  }
  return Entry(kInvalid, 15, 0);  // a pattern no code stands for
}

// The entry of the next symbol at `bits` (at least 15 valid bits ahead, or
// zeros past the data's end).
inline std::uint32_t Decode(const Code& code, std::uint64_t bits, Use use) {
  const std::uint32_t e = code.root[bits & ((1u << Code::kRootBits) - 1)];
  return KindOf(e) != kLong ? e : DecodeLong(code, bits, use);
}

}  // namespace

DeflateCodeCheck::DeflateCodeCheck() = default;

bool DeflateCodeCheck::DynamicHeader(Reader& in) {
  if (!in.Has(14)) return false;
  const int nlen = 257 + static_cast<int>(in.Take(5));
  const int ndist = 1 + static_cast<int>(in.Take(5));
  const int ncode = 4 + static_cast<int>(in.Take(4));
  if (nlen > 286 || ndist > 30) {
    mode_ = Mode::kBad;
    return true;
  }
  if (!in.Has(static_cast<std::size_t>(ncode) * 3)) return false;
  std::uint8_t lengths[320] = {};
  for (int i = 0; i < ncode; ++i)
    lengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(in.Take(3));
  Code code_lengths;
  if (!Build(lengths, 19, Use::kCodeLengths, code_lengths)) {
    mode_ = Mode::kBad;
    return true;
  }
  std::memset(lengths, 0, sizeof lengths);
  for (int have = 0; have < nlen + ndist;) {
    const std::uint32_t e = Decode(code_lengths, in.Peek(), Use::kCodeLengths);
    if (!in.Has(BitsOf(e))) return false;
    if (KindOf(e) == kInvalid) {
      mode_ = Mode::kBad;
      return true;
    }
    in.pos += BitsOf(e);
    const std::uint32_t symbol = SymbolOf(e);
    if (symbol < 16) {
      lengths[have++] = static_cast<std::uint8_t>(symbol);
      continue;
    }
    static constexpr int kExtra[3] = {2, 3, 7}, kBase[3] = {3, 3, 11};
    const int extra = kExtra[symbol - 16];
    if (!in.Has(static_cast<std::size_t>(extra))) return false;
    const int repeat = kBase[symbol - 16] + static_cast<int>(in.Take(extra));
    if ((symbol == 16 && have == 0) || have + repeat > nlen + ndist) {
      mode_ = Mode::kBad;
      return true;
    }
    const std::uint8_t length = symbol == 16 ? lengths[have - 1] : 0;
    std::fill(lengths + have, lengths + have + repeat, length);
    have += repeat;
  }
  if (lengths[256] == 0 || !Build(lengths, nlen, Use::kLiterals, dynamic_literals_) ||
      !Build(lengths + nlen, ndist, Use::kDistances, dynamic_distances_)) {
    mode_ = Mode::kBad;
    return true;
  }
  JoinUnits(dynamic_literals_, dynamic_distances_);
  literals_ = &dynamic_literals_;
  distances_ = &dynamic_distances_;
  mode_ = Mode::kSymbols;
  return true;
}

// Reads a block's header; false where the data runs out within it.
bool DeflateCodeCheck::Header(Reader& in) {
  if (!in.Has(3)) return false;
  final_ = in.Take(1) != 0;
  switch (in.Take(2)) {
    case 0: {
      in.pos = (in.pos + 7) / 8 * 8;
      if (!in.Has(32)) return false;
      const std::uint32_t length = in.Take(16);
      if (in.Take(16) != (~length & 0xFFFFu)) {
        mode_ = Mode::kBad;
        return true;
      }
      stored_left_ = length;
      mode_ = Mode::kStored;
      return true;
    }
    case 1:
      literals_ = &kFixedLiterals;
      distances_ = &kFixedDistances;
      mode_ = Mode::kSymbols;
      return true;
    case 2:
      return DynamicHeader(in);
    default:
      mode_ = Mode::kBad;
      return true;
  }
}

void DeflateCodeCheck::Run(Reader& in) {
  for (;;) {
    const std::size_t start = in.pos;
    switch (mode_) {
      case Mode::kDone:
      case Mode::kBad:
        return;
      case Mode::kHeader:
        if (!Header(in)) {
          in.pos = start;
          return;
        }
        break;
      case Mode::kStored: {
        const std::size_t available = in.size - in.pos / 8;
        const auto skip =
            static_cast<std::uint32_t>(std::min<std::size_t>(available, stored_left_));
        in.pos += std::size_t{skip} * 8;
        stored_left_ -= skip;
        if (stored_left_ != 0) return;
        mode_ = final_ ? Mode::kDone : Mode::kHeader;
        break;
      }
      case Mode::kSymbols: {
        const Code& lit = *literals_;
        const Code& dist = *distances_;
        // A symbol with its distance takes at most 48 bits, a root entry's
        // joined units at most the root bits and a distance's extra bits:
        // while 16 bytes remain, no check of the data's end is needed.
        // Joined units take the shortest way.
        if (in.size >= 16) {
          // The bits ahead are kept in a word, refilled a whole byte at a
          // time to 56 bits or more before each symbol.
          const std::uint8_t* next = in.data + in.pos / 8;
          const std::uint8_t* const stop = in.data + in.size - 16;
          std::uint64_t bits = 0;
          unsigned have = 0;
          auto refill = [&] {
            std::uint64_t word;
            std::memcpy(&word, next, 8);
            bits |= word << have;
            next += (63 - have) >> 3;
            have |= 56;
          };
          if (next <= stop) {
            refill();
            bits >>= in.pos % 8;
            have -= static_cast<unsigned>(in.pos % 8);
            // Each lookup reads bits already there (32 or more after joined
            // units, a refill after a lone match), so that it need not wait
            // for the refill beside it.
            while (next <= stop) {
              const std::uint32_t e = lit.root[bits & ((1u << Code::kRootBits) - 1)];
              refill();
              std::uint32_t taken = BitsOf(e);
              if (KindOf(e) != kLiteral) {
                if (KindOf(e) != kLength) break;
                const std::uint32_t d = Decode(dist, bits >> taken, Use::kDistances);
                if (KindOf(d) != kLiteral) break;
                taken += BitsOf(d);
                bits >>= taken;
                have -= taken;
                if (next <= stop) refill();
                continue;
              }
              bits >>= taken;
              have -= taken;
            }
            in.pos = static_cast<std::size_t>(next - in.data) * 8 - have;
          }
        }
        // One symbol the short way could not take (a long code, the end of
        // the block, a fault, or the data's last bytes), checked to the bit;
        // then the short way again.
        const std::size_t at = in.pos;
        std::uint64_t bits = in.Peek();
        const std::uint32_t e = Decode(lit, bits, Use::kLiterals);
        std::uint32_t taken = BitsOf(e);
        std::uint32_t kind = KindOf(e);
        if (kind == kLength) {
          const std::uint32_t d = Decode(dist, bits >> BitsOf(e), Use::kDistances);
          taken += BitsOf(d);
          if (KindOf(d) == kInvalid) kind = kInvalid;
        }
        if (!in.Has(taken)) {
          in.pos = at;
          return;
        }
        if (kind == kInvalid) {
          mode_ = Mode::kBad;
          return;
        }
        in.pos += taken;
        if (kind == kEnd) mode_ = final_ ? Mode::kDone : Mode::kHeader;
        break;
      }
    }
  }
}

bool DeflateCodeCheck::Walk(std::span<const std::uint8_t> piece) {
  if (mode_ == Mode::kDone || mode_ == Mode::kBad) return mode_ != Mode::kBad;
  std::size_t bit = 0;  // where the walk goes on in `piece`
  if (!carry_.empty()) {
    // The cut unit with enough of the piece to finish it (a header takes at
    // most 563 bytes), walked from the carried bytes.
    const std::size_t old = carry_.size();
    const std::size_t take = std::min<std::size_t>(piece.size(), 1024);
    carry_.insert(carry_.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(take));
    Reader in{carry_.data(), carry_.size(), carry_bit_};
    Run(in);
    if (in.pos < old * 8 || take == piece.size()) {
      // Still within the carried bytes, or the whole piece is in them.
      carry_.insert(carry_.end(), piece.begin() + static_cast<std::ptrdiff_t>(take), piece.end());
      carry_.erase(carry_.begin(), carry_.begin() + static_cast<std::ptrdiff_t>(in.pos / 8));
      carry_bit_ = in.pos % 8;
      if (mode_ == Mode::kDone || mode_ == Mode::kBad) carry_.clear();
      return mode_ != Mode::kBad;
    }
    bit = in.pos - old * 8;
    carry_.clear();
    if (mode_ == Mode::kDone || mode_ == Mode::kBad) return mode_ != Mode::kBad;
  }
  Reader in{piece.data(), piece.size(), bit};
  Run(in);
  if (mode_ != Mode::kDone && mode_ != Mode::kBad) {
    carry_.assign(piece.begin() + static_cast<std::ptrdiff_t>(std::min(in.pos / 8, piece.size())),
                  piece.end());
    carry_bit_ = in.pos % 8;
  }
  return mode_ != Mode::kBad;
}

}  // namespace velmora::png_decode
