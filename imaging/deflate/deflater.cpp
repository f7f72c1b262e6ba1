#include "imaging/deflate/deflater.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace velmora {
namespace {

using deflating::kMaxDistance;
using deflating::kMinLookahead;
using deflating::kMinMatch;
using deflating::kWindowSize;

constexpr unsigned kTooFar = 4096;  // matches of 3 farther than this are not worth it
constexpr std::size_t kReadPastEnd = 64;

// zlib's table: good, lazy, nice, chain. Levels 1 to 3 parse greedily, and
// there `lazy` bounds the matches whose strings are all entered.
constexpr deflating::Effort kEfforts[10] = {
    {0, 0, 0, 0},         {4, 4, 8, 4},        {4, 5, 16, 8},     {4, 6, 32, 32},
    {4, 4, 16, 16},       {8, 16, 32, 32},     {8, 16, 128, 128}, {8, 32, 128, 256},
    {32, 128, 258, 1024}, {32, 258, 258, 4096}};

const deflating::Effort& EffortOf(int level) {
  if (level < Deflater::kMinLevel || level > Deflater::kMaxLevel) {
    throw std::invalid_argument("deflate level must be 1 to 9");
  }
  return kEfforts[level];
}

}  // namespace

Deflater::Deflater(int level, Output output, const Options& options)
    : level_(level),
      effort_(EffortOf(level)),
      output_(std::move(output)),
      window_(2 * kWindowSize + kReadPastEnd),
      matches_(options.origin_span) {
  matches_.SetWindow(window_.data(), base_);
}

void Deflater::WriteHeaderOnce() {
  if (header_written_) return;
  header_written_ = true;
  const unsigned level_flags = level_ < 2 ? 0 : level_ < 6 ? 1 : level_ == 6 ? 2 : 3;
  unsigned header = (8 + ((15 - 8) << 4)) << 8;  // deflate, 32 KiB window
  header |= level_flags << 6;
  header += 31 - header % 31;
  blocks_.PutBigEndian16(header);
}

void Deflater::Write(const std::uint8_t* data, std::size_t size) {
  WriteHeaderOnce();
  next_in_ = data;
  avail_in_ = size;
  if (avail_in_ == 0 && lookahead_ == 0) return;
  if (level_ <= 3) {
    Greedy(false);
  } else {
    Lazy(false);
  }
}

void Deflater::Finish() {
  WriteHeaderOnce();
  next_in_ = nullptr;
  avail_in_ = 0;
  if (level_ <= 3) {
    Greedy(true);
  } else {
    Lazy(true);
  }
  blocks_.PutBigEndian16(adler_ >> 16);
  blocks_.PutBigEndian16(adler_ & 0xFFFF);
  SendOutput();
}

void Deflater::SendOutput() {
  std::vector<std::uint8_t>& bytes = blocks_.Output();
  if (bytes.empty()) return;
  output_(bytes.data(), bytes.size());
  bytes.clear();
}

// Copies what input there is into the window, up to its end.
void Deflater::Take() {
  const unsigned room = 2 * kWindowSize - lookahead_ - strstart_;
  const auto n = static_cast<unsigned>(std::min<std::size_t>(avail_in_, room));
  if (n == 0) return;
  std::memcpy(window_.data() + strstart_ + lookahead_, next_in_, n);
  adler_ = static_cast<std::uint32_t>(adler32(adler_, next_in_, n));
  next_in_ += n;
  avail_in_ -= n;
  lookahead_ += n;
}

// zlib's fill_window: when the window is nearly full, its upper half moves
// down and what left it is forgotten; then the input fills it again.
void Deflater::FillWindow() {
  if (strstart_ >= kWindowSize + kMaxDistance) {
    const unsigned more = 2 * kWindowSize - lookahead_ - strstart_;
    std::memcpy(window_.data(), window_.data() + kWindowSize, kWindowSize - more);
    strstart_ -= kWindowSize;
    block_start_ -= static_cast<long>(kWindowSize);
    base_ += kWindowSize;
    matches_.SetWindow(window_.data(), base_);
  }
  Take();
}

// zlib given the whole input at once fills the window to its end whenever
// the lookahead runs short of a longest match and the strings after it, so
// it slides the window only once it is full to the end or the input has
// ended. Input that comes in pieces is gathered into the window until one
// of those holds, so that the window slides where it would with the whole
// input: where it slides decides which far matches are still in reach.
// Called when the lookahead is that short.
Deflater::Input Deflater::Refill(bool finish) {
  Take();
  if (lookahead_ >= kMinLookahead) return Input::kEnough;
  const bool window_full = strstart_ + lookahead_ == 2 * kWindowSize;
  if (!window_full && !finish) return Input::kWait;
  FillWindow();
  if (lookahead_ < kMinLookahead && !finish) return Input::kWait;
  return lookahead_ == 0 ? Input::kEnd : Input::kEnough;
}

void Deflater::FlushBlock(bool last) {
  const std::uint8_t* raw = block_start_ >= 0 ? window_.data() + block_start_ : nullptr;
  blocks_.Write(raw, static_cast<std::size_t>(static_cast<long>(strstart_) - block_start_), last);
  block_start_ = strstart_;
  if (!last) SendOutput();
}

// zlib's deflate_fast: each match is taken as found.
void Deflater::Greedy(bool finish) {
  for (;;) {
    const Input input = lookahead_ >= kMinLookahead ? Input::kEnough : Refill(finish);
    if (input == Input::kWait) return;
    if (input == Input::kEnd) break;
    const bool head_in_reach = lookahead_ >= kMinMatch && EnterString();
    if (head_in_reach) match_length_ = Longest(prev_length_);
    bool full = false;
    if (match_length_ >= kMinMatch) {
      full =
          blocks_.Match(static_cast<unsigned>(Position(strstart_) - match_start_), match_length_);
      lookahead_ -= match_length_;
      if (match_length_ <= effort_.max_lazy && lookahead_ >= kMinMatch) {
        --match_length_;  // the string at strstart is entered already
        do {
          ++strstart_;
          EnterString();
        } while (--match_length_ != 0);
        ++strstart_;
      } else {
        strstart_ += match_length_;
        match_length_ = 0;
      }
    } else {
      full = blocks_.Literal(window_[strstart_]);
      --lookahead_;
      ++strstart_;
    }
    if (full) FlushBlock(false);
  }
  FlushBlock(true);
}

// zlib's deflate_slow: a match is taken only when the next position has no
// longer one.
void Deflater::Lazy(bool finish) {
  for (;;) {
    const Input input = lookahead_ >= kMinLookahead ? Input::kEnough : Refill(finish);
    if (input == Input::kWait) return;
    if (input == Input::kEnd) break;
    const bool head_in_reach = lookahead_ >= kMinMatch && EnterString();
    prev_length_ = match_length_;
    prev_match_ = match_start_;
    match_length_ = kMinMatch - 1;
    if (head_in_reach && prev_length_ < effort_.max_lazy) {
      match_length_ = Longest(prev_length_);
      if (match_length_ == kMinMatch && Position(strstart_) - match_start_ > kTooFar) {
        match_length_ = kMinMatch - 1;
      }
    }
    if (prev_length_ >= kMinMatch && match_length_ <= prev_length_) {
      const unsigned max_insert = strstart_ + lookahead_ - kMinMatch;
      const bool full =
          blocks_.Match(static_cast<unsigned>(Position(strstart_) - 1 - prev_match_), prev_length_);
      // strstart - 1 and strstart are entered; the rest of the match now,
      // but for the last two strings when the input ends within them.
      lookahead_ -= prev_length_ - 1;
      prev_length_ -= 2;
      do {
        if (++strstart_ <= max_insert) EnterString();
      } while (--prev_length_ != 0);
      match_available_ = false;
      match_length_ = kMinMatch - 1;
      ++strstart_;
      if (full) FlushBlock(false);
    } else if (match_available_) {
      if (blocks_.Literal(window_[strstart_ - 1])) FlushBlock(false);
      ++strstart_;
      --lookahead_;
    } else {
      match_available_ = true;
      ++strstart_;
      --lookahead_;
    }
  }
  if (match_available_) {
    blocks_.Literal(window_[strstart_ - 1]);  // a full block is written as the last one
    match_available_ = false;
  }
  FlushBlock(true);
}

}  // namespace velmora
