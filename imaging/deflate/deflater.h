#pragma once
// A zlib stream (header, deflate data, Adler-32 trailer) with the very bytes
// zlib 1.2 writes at compression levels 1 to 9 with a 32 KiB window, memory
// level 8 and the default strategy when given the whole input at once
// (compress2), however the input is cut into pieces; memory stays bounded by
// the window, as the input is gathered only until zlib would go on. Its
// match finder (deflate_matches.h) reaches zlib's matches faster, which
// makes level 9 several times quicker on sprite sheets; the parsing, the
// window and the blocks follow zlib step for step.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "imaging/deflate/deflate_blocks.h"
#include "imaging/deflate/deflate_matches.h"

namespace velmora {

class Deflater {
 public:
  static constexpr int kMinLevel = 1;
  static constexpr int kMaxLevel = 9;

  // Where the stream's bytes go, a block at a time.
  using Output = std::function<void(const std::uint8_t* data, std::size_t size)>;

  struct Options {
    // How far the window may move past the origin of the match finder's
    // 32-bit positions before the origin moves up (at most, and by
    // default, 2 GiB). The bytes written are the same whatever it is.
    std::uint64_t origin_span = deflating::kDefaultOriginSpan;
  };

  Deflater(int level, Output output) : Deflater(level, std::move(output), Options{}) {}
  Deflater(int level, Output output, const Options& options);
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // Deflates these bytes as the next part of the whole input; they need not
  // outlive the call.
  void Write(const std::uint8_t* data, std::size_t size);
  // Ends the stream as zlib's deflate() with Z_FINISH does.
  void Finish();

 private:
  void WriteHeaderOnce();
  enum class Input { kEnough, kWait, kEnd };
  Input Refill(bool finish);
  void Take();
  void FillWindow();
  void Greedy(bool finish);
  void Lazy(bool finish);
  void FlushBlock(bool last);
  void SendOutput();
  std::uint64_t Position(unsigned at) const { return base_ + at; }
  // Enters the string at strstart; whether the latest earlier string of
  // its bucket is near enough for a search, as zlib's hash head.
  bool EnterString() {
    std::uint64_t head = 0;
    if (!matches_.Insert(Position(strstart_), head)) return false;
    return head > base_ && Position(strstart_) - head <= deflating::kMaxDistance;
  }
  unsigned Longest(unsigned prev_length) {
    return matches_.Longest(Position(strstart_), prev_length, lookahead_, effort_, match_start_);
  }

  const int level_;
  const deflating::Effort effort_;
  const Output output_;
  std::vector<std::uint8_t> window_;  // two window sizes, and room to read past the end
  std::uint64_t base_ = 0;            // the stream position of window_[0]
  deflating::MatchFinder matches_;
  deflating::BlockWriter blocks_;

  const std::uint8_t* next_in_ = nullptr;
  std::size_t avail_in_ = 0;
  std::uint32_t adler_ = 1;
  bool header_written_ = false;

  // As zlib's state: window offsets, and the parse in progress.
  unsigned strstart_ = 0;
  unsigned lookahead_ = 0;
  long block_start_ = 0;
  unsigned match_length_ = deflating::kMinMatch - 1;
  unsigned prev_length_ = deflating::kMinMatch - 1;
  std::uint64_t match_start_ = 0;  // stream positions
  std::uint64_t prev_match_ = 0;
  bool match_available_ = false;
};

}  // namespace velmora
