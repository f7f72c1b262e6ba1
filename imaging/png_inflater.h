#pragma once
// The decompressor of a PNG file's image data: a zlib stream that arrives in
// pieces (IDAT chunks, and parts of them as they are read) and is inflated
// into whatever room the caller offers. The build chooses the library that
// does the work (CMake option VELMORA_INFLATE): ISA-L where it is found,
// zlib otherwise. Both give the same bytes and the same failure texts for
// every stream: this class checks the zlib header itself, reads no trailer,
// and reports a fault only once every byte before it has been given out.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace velmora::png_decode {

class RawInflate;

// The least room Inflate must be offered wherever more bytes may follow.
inline constexpr std::size_t kInflateRoom = 128 * 1024;

enum class InflateLibrary { kZlib, kIsal };

// The library the program inflates with, and whether a library is in this build.
InflateLibrary ProgramInflater();
bool InflaterBuilt(InflateLibrary library);

class ImageInflater {
 public:
  // Throws Failure with the decompress text when the inflater cannot start.
  explicit ImageInflater(InflateLibrary library = ProgramInflater());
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
  // Inflates into `out` as far as the input given reaches. `out` is not
  // empty and holds at least kInflateRoom bytes unless it is the last room
  // the caller wants filled. The stream's bytes come out in order up to its
  // first fault; only when none is left before it does Inflate throw Failure
  // with the decompress text and zlib's reason: a stream that is not a zlib
  // stream of deflate data with a window of at most 32 KiB and no preset
  // dictionary, or whose data does not inflate. A fault after the last byte
  // the caller asks for is never reported, and the Adler-32 trailer is not
  // read: every chunk's CRC already guards the data.
  Result Inflate(std::span<std::uint8_t> out);

 private:
  void CheckHeader() const;

  std::unique_ptr<RawInflate> raw_;
  std::uint8_t header_[2] = {0, 0};
  int header_bytes_ = 0;
  int fault_ = 0;  // zlib's code of a fault met after bytes still to be given out
};

}  // namespace velmora::png_decode
