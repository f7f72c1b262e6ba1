// zlib's inflater behind RawInflate: raw deflate data, the zlib header and
// trailer being ImageInflater's business.
#include <zlib.h>

#include "base/failure.h"
#include "imaging/decode/raw_inflate.h"
#include "imaging/png_messages.h"

namespace velmora::png_decode {

namespace {

class ZlibInflate final : public RawInflate {
 public:
  ZlibInflate() {
    const int rc = inflateInit2(&stream_, -MAX_WBITS);
    if (rc != Z_OK) throw Failure(png_messages::DecompressFailureText(rc));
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
