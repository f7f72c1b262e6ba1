#include "imaging/png_inflater.h"

#include <zlib.h>

#include "base/failure.h"
#include "imaging/png_messages.h"

namespace velmora::png_decode {

struct ImageInflater::State {
  // Raw deflate: the two zlib header bytes are checked here, and the Adler-32
  // trailer is left unread, since every chunk's CRC already guards the data.
  z_stream stream{};
  std::uint8_t header[2] = {0, 0};
  int header_bytes = 0;
  bool started = false;

  ~State() {
    if (started) inflateEnd(&stream);
  }

  void CheckHeader() const {
    const unsigned cmf = header[0], flg = header[1];
    const bool deflate = (cmf & 0x0F) == Z_DEFLATED && (cmf >> 4) <= 7;
    const bool preset_dictionary = (flg & 0x20) != 0;
    if (!deflate || (cmf * 256 + flg) % 31 != 0 || preset_dictionary) {
      throw Failure(png_messages::DecompressFailureText(Z_DATA_ERROR));
    }
  }
};

ImageInflater::ImageInflater() : state_(std::make_unique<State>()) {
  const int rc = inflateInit2(&state_->stream, -MAX_WBITS);
  if (rc != Z_OK) throw Failure(png_messages::DecompressFailureText(rc));
  state_->started = true;
}

ImageInflater::~ImageInflater() = default;

void ImageInflater::Input(std::span<const std::uint8_t> piece) {
  State& s = *state_;
  while (s.header_bytes < 2 && !piece.empty()) {
    s.header[s.header_bytes++] = piece.front();
    piece = piece.subspan(1);
    if (s.header_bytes == 2) s.CheckHeader();
  }
  // Pieces are at most a read-ahead block, far below zlib's 32-bit counts.
  s.stream.next_in = const_cast<Bytef*>(piece.data());
  s.stream.avail_in = static_cast<uInt>(piece.size());
}

ImageInflater::Result ImageInflater::Inflate(std::span<std::uint8_t> out) {
  z_stream& z = state_->stream;
  Result result;
  if (state_->header_bytes < 2) {
    result.needs_input = true;
    return result;
  }
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&z, Z_NO_FLUSH);
  result.written = out.size() - z.avail_out;
  result.ended = rc == Z_STREAM_END;
  // No progress without more input: wait for the next piece.
  result.needs_input = rc == Z_BUF_ERROR;
  if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
    throw Failure(png_messages::DecompressFailureText(rc));
  }
  return result;
}

}  // namespace velmora::png_decode
