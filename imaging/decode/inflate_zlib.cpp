// zlib's inflater behind RawInflate. ImageInflater checks the zlib header
// and gives only the deflate data after it; zlib is started on a standard
// header of its own instead, so that it reads the Adler-32 after the deflate
// data, and faults a wrong one, at the very point it would in the whole
// stream. What a header may say beyond that changes nothing in zlib: the
// window stays 32 KiB.
#include <zlib.h>

#include "base/failure.h"
#include "imaging/decode/raw_inflate.h"
#include "imaging/png_messages.h"

namespace velmora::png_decode {

namespace {

class ZlibInflate final : public RawInflate {
 public:
  ZlibInflate() {
    int rc = inflateInit2(&stream_, MAX_WBITS);
    if (rc != Z_OK) throw Failure(png_messages::DecompressFailureText(rc));
    // Deflate, a 32 KiB window, no preset dictionary.
    static constexpr Bytef kHeader[2] = {0x78, 0x01};
    Bytef unused = 0;
    stream_.next_in = const_cast<Bytef*>(kHeader);
    stream_.avail_in = sizeof kHeader;
    stream_.next_out = &unused;
    stream_.avail_out = 1;
    rc = inflate(&stream_, Z_NO_FLUSH);
    if (rc != Z_OK) {
      inflateEnd(&stream_);
      throw Failure(png_messages::DecompressFailureText(rc));
    }
  }
  ~ZlibInflate() override { inflateEnd(&stream_); }
  ZlibInflate(const ZlibInflate&) = delete;
  ZlibInflate& operator=(const ZlibInflate&) = delete;

  void Input(std::span<const std::uint8_t> piece) override {
    // Pieces are at most a read-ahead block, far below zlib's 32-bit counts.
    stream_.next_in = const_cast<Bytef*>(piece.data());
    stream_.avail_in = static_cast<uInt>(piece.size());
  }

  Step Inflate(std::span<std::uint8_t> out) override {
    stream_.next_out = out.data();
    stream_.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&stream_, Z_NO_FLUSH);
    Step step;
    step.written = out.size() - stream_.avail_out;
    step.ended = rc == Z_STREAM_END;
    if (rc == Z_OK || rc == Z_BUF_ERROR) {
      // zlib writes straight into `out` and holds nothing back: room left
      // over means the input is used up (a buffer error says no progress).
      step.needs_input = rc == Z_BUF_ERROR || stream_.avail_out > 0;
    } else if (!step.ended) {
      step.error = rc;
    }
    return step;
  }

 private:
  z_stream stream_{};
};

}  // namespace

std::unique_ptr<RawInflate> MakeZlibInflate() { return std::make_unique<ZlibInflate>(); }

}  // namespace velmora::png_decode
