#pragma once
// One inflate library behind the image data's decompressor (ImageInflater):
// raw deflate data in, whatever it inflates out. Each library's file turns
// its own results into these few facts; what they mean for a PNG file is
// decided once, in ImageInflater.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace velmora::png_decode {

class RawInflate {
 public:
  virtual ~RawInflate() = default;

  // The next piece of deflate data; it stays valid until a step reports
  // `needs_input`.
  virtual void Input(std::span<const std::uint8_t> piece) = 0;

  struct Step {
    std::size_t written = 0;   // bytes put at the front of `out`
    bool needs_input = false;  // the input given so far is used up
    bool ended = false;        // the deflate data has ended
    // 0, or zlib's code for why the data does not inflate (Z_DATA_ERROR and
    // the like). `written` then counts only bytes the data held before the
    // fault: all of them that fit in `out` where the library can tell (zlib).
    int error = 0;
  };
  // Inflates into `out`, which is not empty.
  virtual Step Inflate(std::span<std::uint8_t> out) = 0;

  // How many bytes the whole stream inflates to, where the caller knows: a
  // hint for how the library spends its effort, never a limit.
  virtual void ExpectOutput(std::uint64_t /*bytes*/) {}

  // Once the caller has all it needs: 0, or zlib's code for a fault the
  // library's checks find in the data given, which they may still have been
  // walking.
  virtual int Finish() { return 0; }
};

// zlib's inflater; throws Failure with the decompress text when it cannot start.
std::unique_ptr<RawInflate> MakeZlibInflate();
// ISA-L's inflater; only in builds that found it (see InflaterBuilt).
std::unique_ptr<RawInflate> MakeIsalInflate();

}  // namespace velmora::png_decode
