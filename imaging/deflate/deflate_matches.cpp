#include "imaging/deflate/deflate_matches.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace velmora::deflating {
namespace {

// Eight bytes are read as one word whose lowest byte comes first.
static_assert(std::endian::native == std::endian::little,
              "the match finder reads words little-endian");

constexpr std::uint64_t kWindowMask = kWindowSize - 1;
constexpr unsigned kRunMin = 8;
constexpr unsigned kChainLength[] = {3, 4, 8};
constexpr std::uint64_t kChainMask[] = {0xFFFFFFull, 0xFFFFFFFFull, ~0ull};

// The chain whose strings share the most bytes, but no more than `length`.
int ChainFor(unsigned length) { return length >= 8 ? 2 : length >= 4 ? 1 : 0; }

std::unique_ptr<std::uint32_t[]> Zeros(std::size_t n) {
  return std::make_unique<std::uint32_t[]>(n);
}

}  // namespace

// One search: the string, and which earlier positions zlib's walk reaches.
struct MatchFinder::Search {
  const std::uint8_t* scan;
  std::uint64_t after;   // candidates lie beyond this position,
  std::uint64_t edge;    // but for this one when it heads zlib's chain
  std::uint32_t number;  // the string's number in its bucket
  unsigned chain;        // how many of the bucket's positions are reached
  unsigned nice;         // a match this long ends the search
  unsigned max_length;
};

MatchFinder::MatchFinder(std::uint64_t origin_span)
    : origin_span_(std::min(origin_span, kDefaultOriginSpan)), bucket_last_(Zeros(kBuckets)) {
  chain_[0] = Zeros(kWindowSize);
}

// The tables only numbered searches use, made when the first one starts:
// streams whose walks all stay short never pay for them.
void MatchFinder::MakeNumberTables() {
  bucket_count_ = Zeros(kBuckets);
  number_ = Zeros(kWindowSize);
  entered_ = Zeros(kWindowSize);
  for (int c = 1; c < kChains; ++c) chain_[c] = Zeros(kWindowSize);
  for (int c = 1; c < kChains; ++c) chain_head_[c] = Zeros(std::size_t{1} << kHeadBits);
  runs_ = std::make_unique<Run[]>(kRuns);
}

void MatchFinder::SetWindow(const std::uint8_t* window, std::uint64_t base) {
  window_ = window;
  base_ = base;
  if (base_ - origin_ > origin_span_) MoveOrigin();
}

// Moves the origin up to the window's start; kept positions before it,
// which no search reaches any more, become none.
void MatchFinder::MoveOrigin() {
  const auto shift = static_cast<std::uint32_t>(base_ - origin_);
  auto move = [shift](Table& table, std::size_t size) {
    if (!table) return;
    for (std::size_t i = 0; i < size; ++i) table[i] = table[i] > shift ? table[i] - shift : 0;
  };
  move(bucket_last_, kBuckets);
  move(entered_, kWindowSize);
  for (int c = 0; c < kChains; ++c) move(chain_[c], kWindowSize);
  for (int c = 1; c < kChains; ++c) move(chain_head_[c], std::size_t{1} << kHeadBits);
  origin_ = base_;
}

// Numbers the entered positions that searches from `cur` on can reach, as
// they would have been numbered on entry: each bucket's, walked down zlib's
// chain from its latest, count down from the bucket's count.
void MatchFinder::NumberFrom(std::uint64_t cur) {
  if (!number_) MakeNumberTables();
  const std::uint64_t oldest = std::max(cur > kMaxDistance ? cur - kMaxDistance : 0, base_);
  for (unsigned bucket = 0; bucket < kBuckets; ++bucket) {
    std::uint32_t number = bucket_count_[bucket];
    for (std::uint32_t next = bucket_last_[bucket]; next != 0;) {
      const std::uint64_t c = Kept(next);
      if (c < oldest) break;
      const std::size_t slot = c & kWindowMask;
      number_[slot] = --number;
      entered_[slot] = next;
      next = chain_[0][slot];
    }
  }
  // The prefix chains and the runs start again from there: nothing before
  // it is in any later search's reach.
  if (linked_ < oldest) linked_ = run_start_ = oldest;
  numbered_ = true;
}

// Links the entered positions before `end` into the 4- and 8-byte chains,
// and notes the runs that end before it. Positions that left the window
// are never candidates again and are skipped.
void MatchFinder::LinkUpTo(std::uint64_t end) {
  if (linked_ < base_) linked_ = run_start_ = base_;
  std::uint32_t* const link4 = chain_[1].get();
  std::uint32_t* const link8 = chain_[2].get();
  std::uint32_t* const head4 = chain_head_[1].get();
  std::uint32_t* const head8 = chain_head_[2].get();
  for (std::uint64_t a = linked_; a < end; ++a) {
    const std::uint8_t* p = At(a);
    if (a > base_ && p[0] != p[-1]) {
      if (a - run_start_ >= kRunMin) {
        const std::uint64_t number = ++run_count_;
        runs_[(number - 1) % kRuns] = Run{run_start_, a, number, last_run_[p[-1]]};
        last_run_[p[-1]] = number;
      }
      run_start_ = a;
    }
    const std::uint32_t kept = Keep(a);
    const std::size_t slot = a & kWindowMask;
    if (entered_[slot] != kept) continue;
    const std::uint64_t bytes = Load64(p);
    constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15ull;
    const auto hash4 = static_cast<std::size_t>(((bytes << 32) * kMix) >> (64 - kHeadBits));
    const auto hash8 = static_cast<std::size_t>((bytes * kMix) >> (64 - kHeadBits));
    link4[slot] = head4[hash4];
    head4[hash4] = kept;
    link8[slot] = head8[hash8];
    head8[hash8] = kept;
  }
  linked_ = end;
}

// Tries candidate c: whether it matches more than `best` bytes, which it
// then becomes, with `start` at c.
bool MatchFinder::Beats(const Search& q, std::uint64_t c, int& best, std::uint64_t& start) const {
  const std::uint8_t* m = At(c);
  if (!CouldBeat(q.scan, m, best)) return false;
  const unsigned length = CommonLength(q.scan, m, q.max_length);
  if (static_cast<int>(length) <= best) return false;
  best = static_cast<int>(length);
  start = c;
  return true;
}

// Whether zlib's walk reaches candidate c, which shares the string's first
// three bytes and so its bucket. False also means no older one is reached.
bool MatchFinder::Visible(const Search& q, std::uint64_t c, bool& edge) const {
  edge = c <= q.after;
  const std::uint32_t back = q.number - number_[c & kWindowMask];
  return edge ? c == q.edge && c > base_ && back == 1 : back <= q.chain;
}

int MatchFinder::RunWalk(const Search& q, std::uint64_t before, unsigned run_length, int best,
                         std::uint64_t& start) const {
  for (std::uint64_t n = last_run_[q.scan[0]]; n != 0;) {
    const Run& run = runs_[(n - 1) % kRuns];
    if (run.number != n) break;  // overwritten: far older than the window
    n = run.previous;
    if (run.end - run.start < run_length) continue;
    const std::uint64_t c = run.end - run_length;
    if (c >= before) continue;
    if (c <= q.after && c != q.edge) break;
    if (c < origin_ || entered_[c & kWindowMask] != Keep(c)) continue;
    bool edge = false;
    if (!Visible(q, c, edge)) break;
    if (Beats(q, c, best, start) && best >= static_cast<int>(q.nice)) break;
    if (edge) break;
  }
  return best;
}

// The search through the prefix chains and the runs, for walks zlib makes long.
unsigned MatchFinder::LongSearch(std::uint64_t cur, unsigned prev_length, unsigned lookahead,
                                 const Effort& effort, std::uint64_t& start) {
  Search q;
  q.max_length = std::min(kMaxMatch, lookahead);
  q.scan = At(cur);
  q.chain = prev_length >= effort.good_length ? effort.max_chain >> 2 : effort.max_chain;
  q.nice = std::min(effort.nice_length, lookahead);
  q.after = std::max(cur > kMaxDistance ? cur - kMaxDistance : 0, base_);
  return LongWalk(q, cur, prev_length, lookahead, start);
}

unsigned MatchFinder::LongWalk(Search& q, std::uint64_t cur, unsigned prev_length,
                               unsigned lookahead, std::uint64_t& start) {
  if (linked_ <= cur) LinkUpTo(cur + 1);
  q.edge = cur >= kMaxDistance ? cur - kMaxDistance : std::numeric_limits<std::uint64_t>::max();
  q.number = number_[cur & kWindowMask];
  int best = static_cast<int>(prev_length);

  // The run of equal bytes the string starts with, when it is long.
  const std::uint64_t scan_bytes = Load64(q.scan);
  unsigned run = 0;
  if (scan_bytes == 0x0101010101010101ull * q.scan[0]) {
    run = 8;
    while (run < q.max_length && q.scan[run] == q.scan[0]) ++run;
  }
  const bool run_mode = run >= kRunMin && run < q.max_length;
  if (run_mode && prev_length >= run) {
    best = RunWalk(q, cur, run, best, start);
    return std::min(static_cast<unsigned>(best), lookahead);
  }

  // zlib's 3-byte chain holds many strings of other first bytes. Where a
  // match of 3 would do, the 4-byte chain is searched first: a match of 4
  // or more there is the answer whatever matches of 3 precede it.
  int chain = ChainFor(prev_length + 1);
  const bool four_first = chain == 0 && q.max_length >= 4;
  if (four_first) chain = 1;
  std::uint32_t next = chain_[chain][cur & kWindowMask];
  while (next != 0) {
    const std::uint64_t c = Kept(next);
    bool edge = c <= q.after;
    if (edge && !(c == q.edge && c > base_)) break;
    if (((Load64(At(c)) ^ scan_bytes) & kChainMask[chain]) == 0) {
      if (!Visible(q, c, edge)) break;
      if (Beats(q, c, best, start)) {
        const auto length = static_cast<unsigned>(best);
        if (length >= q.nice) break;
        if (run_mode && length >= run) {
          best = RunWalk(q, c, run, best, start);
          break;
        }
        // On to the chain of strings one byte longer than the match: from
        // c when c shares its prefix, else from the string's own head,
        // where every position is older than c (a more recent one would
        // have matched longer before c was reached).
        chain = ChainFor(length + 1);
        if (kChainLength[chain] > length) {
          next = chain_[chain][cur & kWindowMask];
          continue;
        }
      }
    }
    if (edge) break;
    next = chain_[chain][c & kWindowMask];
  }
  if (four_first && best == static_cast<int>(prev_length)) {
    // No match of 4 in reach: the most recent one of 3 in reach is it.
    for (next = chain_[0][cur & kWindowMask]; next != 0;) {
      const std::uint64_t c = Kept(next);
      bool edge = c <= q.after;
      if (edge && !(c == q.edge && c > base_)) break;
      if (((Load64(At(c)) ^ scan_bytes) & kChainMask[0]) == 0) {
        if (Visible(q, c, edge)) {
          best = static_cast<int>(kMinMatch);
          start = c;
        }
        break;
      }
      if (edge) break;
      next = chain_[0][c & kWindowMask];
    }
  }
  return std::min(static_cast<unsigned>(best), lookahead);
}

}  // namespace velmora::deflating
