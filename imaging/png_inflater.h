#pragma once
// The decompressor of a PNG file's image data: a zlib stream that arrives in
// pieces (IDAT chunks, and parts of them as they are read) and is inflated
// into whatever room the caller offers. The only place that knows which
// inflate library does the work, so that another can take its place behind
// these few calls.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace velmora::png_decode {

class ImageInflater {
 public:
  // Throws Failure with the decompress text when the inflater cannot start.
  ImageInflater();
  ~ImageInflater();
  ImageInflater(const ImageInflater&) = delete;
  ImageInflater& operator=(const ImageInflater&) = delete;

  // The next piece of the stream. It must stay valid until Inflate says it
  // needs more input; then the next piece may be given.
  void Input(std::span<const std::uint8_t> piece);

  struct Result {
    std::size_t written = 0;   // bytes put at the front of `out`
    bool needs_input = false;  // the input given so far is used up
    bool ended = false;        // the stream has ended; no more will come out
  };
  // Inflates into `out` (not empty) as far as the input given reaches.
  // Throws Failure with the decompress text and zlib's reason when the stream
  // is not a zlib stream of deflate data with a window of at most 32 KiB and
  // no preset dictionary, or when its data does not inflate.
  Result Inflate(std::span<std::uint8_t> out);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace velmora::png_decode
