#pragma once
// The match finder of the deflater. For each position it finds the very
// match zlib's hash-chain search finds (the same length at the same
// distance), but faster where zlib walks long chains in vain.
//
// zlib looks, most recent first, at up to `max_chain` earlier positions
// whose first three bytes fall in its hash bucket, and keeps the first of
// the longest matches. Where that walk is short this finder takes it too.
// Where it is long (runs, gradients, repeated rows: most of a sprite sheet),
// the outcome still depends only on which positions the walk reaches, so
// this finder numbers every position within its bucket (the walk reaches
// those whose number is at most `max_chain` below the current one) and
// searches those positions through quicker ways in:
//   - chains of positions sharing their first 4 or 8 bytes, entered as
//     soon as the match in hand is that long, so that candidates that
//     cannot beat it are never looked at;
//   - for a string that starts with a run of one byte, the ends of earlier
//     runs of that byte: a longer match must start exactly as far before
//     the end of such a run as the run in the string is long.
// Positions are counted from the start of the stream.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace velmora::deflating {

inline constexpr unsigned kWindowSize = 32768;  // zlib's 32 KiB window
inline constexpr unsigned kMinMatch = 3;
inline constexpr unsigned kMaxMatch = 258;
inline constexpr unsigned kMinLookahead = kMaxMatch + kMinMatch + 1;
// The farthest back zlib looks.
inline constexpr unsigned kMaxDistance = kWindowSize - kMinLookahead;

// zlib's search limits of one compression level.
struct Effort {
  unsigned good_length;  // a previous match this long quarters the chain
  unsigned max_lazy;     // lazy parsing: no search after a match this long
  unsigned nice_length;  // a match this long ends the search
  unsigned max_chain;    // positions of the bucket looked at
};

// How far the window's start may run ahead of the origin of the 32-bit
// kept positions before the origin moves up to it: 2 GiB keeps every kept
// position in 32 bits. Smaller spans move the origin more often and change
// nothing in the matches found.
inline constexpr std::uint64_t kDefaultOriginSpan = std::uint64_t{1} << 31;

class MatchFinder {
 public:
  explicit MatchFinder(std::uint64_t origin_span = kDefaultOriginSpan);

  // The window's bytes, whose first is at position `base`; called again
  // when the window slides.
  void SetWindow(const std::uint8_t* window, std::uint64_t base);

  // Enters position p, whose first three bytes are in the window, into its
  // hash bucket as zlib's insertion does. Returns whether the bucket had a
  // position before, and sets `previous` to it.
  bool Insert(std::uint64_t p, std::uint64_t& previous) {
    const std::uint8_t* s = At(p);
    const unsigned bucket = Bucket(s);
    // The next position's bucket is most often entered next: its latest
    // position is fetched meanwhile (the window has bytes to spare past the
    // lookahead).
    const unsigned next_bucket = ((bucket << 5) ^ s[3]) & (kBuckets - 1);
    __builtin_prefetch(&bucket_last_[next_bucket]);
    const std::size_t slot = p & (kWindowSize - 1);
    const std::uint32_t kept = Keep(p);
    if (numbered_) {
      number_[slot] = bucket_count_[bucket]++;
      entered_[slot] = kept;
    }
    const std::uint32_t last = bucket_last_[bucket];
    bucket_last_[bucket] = kept;
    chain_[0][slot] = last;  // the 3-byte chain is zlib's own
    if (last == 0) return false;
    previous = Kept(last);
    return true;
  }

  // zlib's longest match for position `cur` (already entered): longer than
  // `prev_length` or nothing, at most `lookahead` bytes. Returns its length
  // (`prev_length` when there is none longer) and sets `start` when it finds
  // a longer one.
  unsigned Longest(std::uint64_t cur, unsigned prev_length, unsigned lookahead,
                   const Effort& effort, std::uint64_t& start) {
    const unsigned max_length = std::min(kMaxMatch, lookahead);
    if (prev_length + 1 > max_length) return std::min(prev_length, lookahead);
    if (long_walks_ahead_ == 0) {
      int best = static_cast<int>(prev_length);
      if (ShortWalk(cur, max_length, effort, best, start)) {
        if (numbered_ && cur - last_long_walk_ > kQuietSpan) numbered_ = false;
        return std::min(static_cast<unsigned>(best), lookahead);
      }
      if (!numbered_) NumberFrom(cur);
      long_walks_ahead_ = kLongWalkStreak;
    }
    --long_walks_ahead_;
    last_long_walk_ = cur;
    return LongSearch(cur, prev_length, lookahead, effort, start);
  }

 private:
  struct Search;
  static constexpr unsigned kBuckets = 1u << 15;  // zlib's at memory level 8
  static constexpr int kChains = 3;               // strings sharing 3, 4 and 8 bytes
  static constexpr unsigned kHeadBits = 16;
  static constexpr std::size_t kRuns = 8192;
  // Steps of zlib's own walk tried before the quicker ways in, and how many
  // searches then go straight to those.
  static constexpr unsigned kShortWalkSteps = 32;
  static constexpr unsigned kLongWalkStreak = 256;
  // Positions searched without a long walk after which the numbering stops.
  static constexpr std::uint64_t kQuietSpan = 2 * kWindowSize;

  static std::uint64_t Load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  // Equal leading bytes of a and b, at most `max`.
  static unsigned CommonLength(const std::uint8_t* a, const std::uint8_t* b, unsigned max) {
    unsigned n = 0;
    while (n + 8 <= max) {
      const std::uint64_t diff = Load64(a + n) ^ Load64(b + n);
      if (diff != 0) return std::min(max, n + (static_cast<unsigned>(__builtin_ctzll(diff)) >> 3));
      n += 8;
    }
    while (n < max && a[n] == b[n]) ++n;
    return n;
  }
  // Whether the candidate at m could match more than `best` bytes: the
  // string's bytes just up to and at `best` must be the candidate's too.
  // `best` is at least 2: no search looks for less than three bytes.
  static bool CouldBeat(const std::uint8_t* scan, const std::uint8_t* m, int best) {
    if (best < 7) {
      std::uint16_t a, b;
      std::memcpy(&a, m + best - 1, sizeof a);
      std::memcpy(&b, scan + best - 1, sizeof b);
      return a == b;
    }
    return Load64(m + best - 7) == Load64(scan + best - 7);
  }

  struct Run {
    std::uint64_t start = 0;
    std::uint64_t end = 0;       // the first position after it
    std::uint64_t number = 0;    // its number among all runs, from 1
    std::uint64_t previous = 0;  // the number of the previous run of its byte, or 0
  };

  const std::uint8_t* At(std::uint64_t p) const { return window_ + (p - base_); }
  // zlib's hash of a string's first three bytes.
  static unsigned Bucket(const std::uint8_t* s) {
    return ((unsigned{s[0]} << 10) ^ (unsigned{s[1]} << 5) ^ s[2]) & (kBuckets - 1);
  }
  // Positions are kept in 32 bits, as offsets from `origin_` plus 1 (0 is
  // none); the origin moves up when they would no longer fit.
  std::uint32_t Keep(std::uint64_t p) const { return static_cast<std::uint32_t>(p - origin_ + 1); }
  std::uint64_t Kept(std::uint32_t k) const { return origin_ + k - 1; }
  void MoveOrigin();
  void MakeNumberTables();
  void NumberFrom(std::uint64_t cur);
  void LinkUpTo(std::uint64_t end);
  // zlib's own walk down its chain, the bucket's positions most recent
  // first, for as long as it is short: false, and `start` left alone, when
  // it would take more steps. The chain's head is in reach.
  [[gnu::always_inline]] bool ShortWalk(std::uint64_t cur, unsigned max_length,
                                        const Effort& effort, int& best,
                                        std::uint64_t& start) const {
    const std::uint8_t* const scan = At(cur);
    const int nice = static_cast<int>(std::min(effort.nice_length, max_length));
    const unsigned chain = static_cast<unsigned>(best) >= effort.good_length ? effort.max_chain >> 2
                                                                             : effort.max_chain;
    // The walk in kept positions: candidate k's bytes are at window_ +
    // k + to_window, its link in slot (k + to_slot) of the window's size,
    // and it is in reach when above `after`.
    const std::uint32_t after = Keep(std::max(cur > kMaxDistance ? cur - kMaxDistance : 0, base_));
    const std::ptrdiff_t to_window =
        static_cast<std::ptrdiff_t>(origin_) - 1 - static_cast<std::ptrdiff_t>(base_);
    const auto to_slot = static_cast<std::uint32_t>(origin_ - 1);
    const std::uint32_t* const links = chain_[0].get();
    unsigned steps = std::min(chain, kShortWalkSteps);
    int found = best;
    std::uint32_t found_at = 0;
    for (std::uint32_t next = links[cur & (kWindowSize - 1)];;) {
      const std::uint8_t* m = window_ + (to_window + next);
      if (CouldBeat(scan, m, found)) {
        const auto length = static_cast<int>(CommonLength(scan, m, max_length));
        if (length > found) {
          found = length;
          found_at = next;
          if (found >= nice) break;
        }
      }
      next = links[(next + to_slot) & (kWindowSize - 1)];
      if (next <= after) break;
      if (--steps == 0) {
        if (chain > kShortWalkSteps) return false;
        break;
      }
    }
    best = found;
    if (found_at != 0) start = Kept(found_at);
    return true;
  }
  unsigned LongSearch(std::uint64_t cur, unsigned prev_length, unsigned lookahead,
                      const Effort& effort, std::uint64_t& start);
  unsigned LongWalk(Search& q, std::uint64_t cur, unsigned prev_length, unsigned lookahead,
                    std::uint64_t& start);
  bool Beats(const Search& q, std::uint64_t c, int& best, std::uint64_t& start) const;
  bool Visible(const Search& q, std::uint64_t c, bool& edge) const;
  int RunWalk(const Search& q, std::uint64_t before, unsigned run_length, int best,
              std::uint64_t& start) const;

  using Table = std::unique_ptr<std::uint32_t[]>;

  const std::uint64_t origin_span_;
  const std::uint8_t* window_ = nullptr;
  std::uint64_t base_ = 0;
  std::uint64_t origin_ = 0;

  // zlib's buckets: how many positions each has had, and its latest.
  Table bucket_count_;
  Table bucket_last_;
  // By position in the window: its number within its bucket, and which
  // position was last entered there.
  Table number_;
  Table entered_;

  // The prefix chains, by position in the window: the previous position of
  // the same 3 (zlib's bucket), 4 or 8 first bytes, or one hashed alike.
  // The 4- and 8-byte ones are linked up to `linked_` only when a search
  // needs them, once the bytes they hash have all arrived.
  std::array<Table, kChains> chain_;
  std::array<Table, kChains> chain_head_;  // by hash of the first bytes; none for zlib's
  std::uint64_t linked_ = 0;

  // Runs of at least kRunMin equal bytes, most recent per byte first.
  std::unique_ptr<Run[]> runs_;
  std::array<std::uint64_t, 256> last_run_{};  // run number, or 0
  std::uint64_t run_count_ = 0;
  std::uint64_t run_start_ = 0;  // where the run being read began

  // Searches left that go straight to the quicker ways in, after a walk of
  // zlib's chain ran too long.
  unsigned long_walks_ahead_ = 0;

  // Whether positions are numbered in their buckets as they are entered.
  // Where zlib's walks stay short (noise, much of any text) the numbers
  // and the quicker ways in are not needed, and entering a position writes
  // no more than zlib's two tables; the first long walk numbers the
  // positions in reach, and a long stretch without one stops the numbering.
  bool numbered_ = false;
  std::uint64_t last_long_walk_ = 0;
};

}  // namespace velmora::deflating
