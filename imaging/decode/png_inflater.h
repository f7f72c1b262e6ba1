#pragma once
// The decompressor of a PNG file's image data: a zlib stream that arrives in
// pieces (IDAT chunks, and parts of them as they are read) and is inflated
// into whatever room the caller offers. The build chooses the library that
// does the work (CMake option VELMORA_INFLATE): ISA-L where it is found,
// zlib otherwise. Either way this class checks the zlib header itself; both
// libraries give the same bytes for every sound stream, and zlib's verdict
// on every other (see Inflate).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace velmora::png_decode {

class RawInflate;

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

  // How many bytes the stream should inflate to: only a hint, which tells
  // ISA-L's checks whether the data left is worth a thread.
  void ExpectOutput(std::uint64_t bytes);

  // The next piece of the stream. It must stay valid until Inflate says it
  // needs more input; then the next piece may be given.
  void Input(std::span<const std::uint8_t> piece);

  struct Result {
    std::size_t written = 0;   // bytes put at the front of `out`
    bool needs_input = false;  // the input given so far is used up
    bool ended = false;        // the stream has ended; no more will come out
  };
  // Inflates into `out` (not empty) as far as the input given reaches.
  // Throws Failure with the decompress text and zlib's reason when the
  // stream is not a zlib stream of deflate data with a window of at most
  // 32 KiB and no preset dictionary, or when its data does not inflate:
  // with zlib, only once every byte before the fault has been given out (the
  // rows they complete are the rows "decoded up to the failure"), and never
  // for a fault after the last byte the caller asks for; with ISA-L, which
  // cannot say where in its output a fault lies and inflates ahead, at once
  // (DecodePng then has zlib decode the file again). ISA-L faults too what
  // it would let through and zlib refuses (codes that do not fill their
  // code space). The Adler-32 after the deflate data is read by zlib when
  // the data ends, as zlib reads it: a wrong one is a data error, reported
  // as above, so only where the data ends before the caller's last byte.
  // ISA-L ends without reading it: the image is then incomplete, and the
  // second decoding by zlib gives the verdict.
  Result Inflate(std::span<std::uint8_t> out);

  // Called once the caller has every byte it needs: throws Failure with the
  // decompress text where ISA-L's walk, which may run on a thread of its own
  // for a large image, finds in the data given what zlib refuses.
  void Finish();

 private:
  void CheckHeader() const;

  std::unique_ptr<RawInflate> raw_;
  std::uint8_t header_[2] = {0, 0};
  int header_bytes_ = 0;
  int fault_ = 0;  // zlib's code of a fault met after bytes still to be given out
};

}  // namespace velmora::png_decode
