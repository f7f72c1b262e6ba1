#pragma once
// A streaming PNG writer: rows go through the Sub filter straight into
// deflate, and each IDAT chunk is handed to the sink as soon as it holds its
// 65535 bytes, so neither the filtered picture nor the compressed stream is
// ever held whole.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "imaging/colour_tables.h"
#include "imaging/deflate/deflater.h"
#include "imaging/png_format.h"

namespace velmora {

// Where the encoded bytes go, in order.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Write(const void* data, std::size_t size) = 0;
};

class PngStreamWriter {
 public:
  static constexpr std::size_t kIdatDataSize = 65535;

  // Writes the signature, IHDR (never interlaced) and, when `palette` is not
  // empty, PLTE.
  // Deflates at `level` with a 32 KiB window, memory level 8 and the
  // default strategy, in zlib's very bytes: levels 1 to 9 through Deflater,
  // level 0 (stored only) through zlib itself. Throws
  // Failure("メモリが足りません") when the deflater cannot start.
  PngStreamWriter(ByteSink& sink, const PngHeader& header, int level,
                  std::span<const Rgb> palette = {});
  ~PngStreamWriter();
  PngStreamWriter(const PngStreamWriter&) = delete;
  PngStreamWriter& operator=(const PngStreamWriter&) = delete;

  // One row of PNG samples (PngRowBytes bytes, no filter byte), top to bottom.
  void WriteRow(const std::uint8_t* samples);
  // Ends the stream: the last IDAT chunk with the rest, then IEND.
  void Finish();

 private:
  void Compress(const std::uint8_t* data, std::size_t size);
  void StoreWithZlib(int flush);
  void PutIdatBytes(const std::uint8_t* data, std::size_t size);
  void EmitIdat();
  void WriteChunk(const char* type, const std::uint8_t* data, std::size_t size);

  ByteSink& sink_;
  std::size_t row_bytes_;
  std::size_t distance_;
  std::unique_ptr<Deflater> deflater_;  // levels 1 to 9
  z_stream zs_{};                       // level 0
  bool zs_open_ = false;
  std::vector<std::uint8_t> filtered_;  // filter byte + one row
  // One IDAT chunk as written: length, type, data, CRC; `chunk_used_` data
  // bytes of it are filled.
  std::vector<std::uint8_t> chunk_;
  std::size_t chunk_used_ = 0;
};

}  // namespace velmora
