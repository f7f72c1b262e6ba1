#include "imaging/png_encoder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "base/failure.h"
#include "imaging/png_messages.h"

namespace velmora {
namespace {

constexpr std::size_t kChunkHead = 8;  // length and type
constexpr std::uint8_t kSubFilter = 1;

// A zlib failure other than running out of memory is a fault of this writer.
[[noreturn]] void ThrowZlib(int code) {
  if (code == Z_MEM_ERROR) throw Failure(png_messages::kOutOfMemory);
  throw Failure("deflate failed: " + png_messages::ZlibReason(code));
}

}  // namespace

PngStreamWriter::PngStreamWriter(ByteSink& sink, const PngHeader& header, int level,
                                 std::span<const Rgb> palette)
    : sink_(sink),
      row_bytes_(PngRowBytes(header.width, PngBitsPerPixel(header.colour_type, header.bit_depth))),
      distance_(PngPixelDistance(PngBitsPerPixel(header.colour_type, header.bit_depth))) {
  filtered_.resize(row_bytes_ + 1);
  chunk_.resize(kChunkHead + kIdatDataSize + 4);
  std::memcpy(chunk_.data() + 4, "IDAT", 4);

  sink_.Write(kPngSignature.data(), kPngSignature.size());
  std::uint8_t ihdr[13];
  PutBe32(ihdr, header.width);
  PutBe32(ihdr + 4, header.height);
  ihdr[8] = static_cast<std::uint8_t>(header.bit_depth);
  ihdr[9] = static_cast<std::uint8_t>(header.colour_type);
  ihdr[10] = 0;  // deflate
  ihdr[11] = 0;  // adaptive filtering
  ihdr[12] = 0;  // not interlaced
  WriteChunk("IHDR", ihdr, sizeof ihdr);
  if (!palette.empty()) {
    std::vector<std::uint8_t> plte;
    plte.reserve(palette.size() * 3);
    for (const Rgb& c : palette) plte.insert(plte.end(), {c.r, c.g, c.b});
    WriteChunk("PLTE", plte.data(), plte.size());
  }

  // Started last: a write above that throws leaves no zlib stream behind,
  // since the destructor does not run for a constructor that throws.
  if (level == 0) {
    const int rc = deflateInit2(&zs_, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
    if (rc != Z_OK) ThrowZlib(rc);
    zs_open_ = true;
  } else {
    try {
      deflater_ = std::make_unique<Deflater>(
          level, [this](const std::uint8_t* data, std::size_t size) { PutIdatBytes(data, size); });
    } catch (const std::bad_alloc&) {
      throw Failure(png_messages::kOutOfMemory);
    }
  }
}

PngStreamWriter::~PngStreamWriter() {
  if (zs_open_) deflateEnd(&zs_);
}

void PngStreamWriter::WriteRow(const std::uint8_t* samples) {
  std::uint8_t* out = filtered_.data();
  out[0] = kSubFilter;
  const std::size_t lead = std::min(distance_, row_bytes_);
  std::memcpy(out + 1, samples, lead);
  for (std::size_t i = lead; i < row_bytes_; ++i) {
    out[i + 1] = static_cast<std::uint8_t>(samples[i] - samples[i - distance_]);
  }
  Compress(filtered_.data(), filtered_.size());
}

// zlib counts input in 32 bits, so a row wider than that goes in slices;
// the deflater is fed the same slices, as its bytes follow zlib's for the
// same pieces of input.
void PngStreamWriter::Compress(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kSlice = std::size_t{1} << 30;
  for (std::size_t at = 0; at < size; at += kSlice) {
    const std::size_t slice = std::min(kSlice, size - at);
    if (deflater_) {
      deflater_->Write(data + at, slice);
    } else {
      zs_.next_in = const_cast<std::uint8_t*>(data + at);
      zs_.avail_in = static_cast<uInt>(slice);
      StoreWithZlib(Z_NO_FLUSH);
    }
  }
}

void PngStreamWriter::Finish() {
  if (deflater_) {
    deflater_->Finish();
  } else {
    zs_.next_in = nullptr;
    zs_.avail_in = 0;
    StoreWithZlib(Z_FINISH);
    deflateEnd(&zs_);
    zs_open_ = false;
  }
  // The rest of the stream; a stream that ended exactly on a chunk boundary has none.
  if (chunk_used_ > 0) EmitIdat();
  WriteChunk("IEND", nullptr, 0);
}

// Deflated bytes into IDAT chunks, each sent once full.
void PngStreamWriter::PutIdatBytes(const std::uint8_t* data, std::size_t size) {
  for (std::size_t at = 0; at < size;) {
    const std::size_t n = std::min(size - at, kIdatDataSize - chunk_used_);
    std::memcpy(chunk_.data() + kChunkHead + chunk_used_, data + at, n);
    chunk_used_ += n;
    at += n;
    if (chunk_used_ == kIdatDataSize) EmitIdat();
  }
}

// zlib writes straight into the chunk, as its stored blocks depend on the room it is given.
void PngStreamWriter::StoreWithZlib(int flush) {
  for (;;) {
    zs_.next_out = chunk_.data() + kChunkHead + chunk_used_;
    zs_.avail_out = static_cast<uInt>(kIdatDataSize - chunk_used_);
    const int rc = deflate(&zs_, flush);
    chunk_used_ = kIdatDataSize - zs_.avail_out;
    if (rc == Z_STREAM_END) return;
    if (rc != Z_OK && rc != Z_BUF_ERROR) ThrowZlib(rc);
    if (zs_.avail_out == 0) {
      EmitIdat();
      continue;
    }
    // Room left in the chunk: deflate has taken all the input it can for now.
    if (flush == Z_NO_FLUSH && zs_.avail_in == 0) return;
  }
}

void PngStreamWriter::EmitIdat() {
  std::uint8_t* base = chunk_.data();
  PutBe32(base, static_cast<std::uint32_t>(chunk_used_));
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), base + 4, static_cast<uInt>(chunk_used_ + 4));
  PutBe32(base + kChunkHead + chunk_used_, static_cast<std::uint32_t>(crc));
  sink_.Write(base, kChunkHead + chunk_used_ + 4);
  chunk_used_ = 0;
}

void PngStreamWriter::WriteChunk(const char* type, const std::uint8_t* data, std::size_t size) {
  std::uint8_t head[kChunkHead];
  PutBe32(head, static_cast<std::uint32_t>(size));
  std::memcpy(head + 4, type, 4);
  uLong crc = crc32(crc32(0L, Z_NULL, 0), head + 4, 4);
  if (size > 0) crc = crc32(crc, data, static_cast<uInt>(size));
  std::uint8_t tail[4];
  PutBe32(tail, static_cast<std::uint32_t>(crc));
  sink_.Write(head, sizeof head);
  if (size > 0) sink_.Write(data, size);
  sink_.Write(tail, sizeof tail);
}

}  // namespace velmora
