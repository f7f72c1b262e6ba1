/*
 * Appends the parts of a PNG file to one byte vector in the order of the calls, each of which
 * returns the builder for chaining. Nothing checks that order or the values, so broken files can
 * be made as easily as good ones. Chunks all pass through AppendChunk, which adds length and CRC.
 * MakePng uses the builder for a whole file, and FindChunk walks such bytes the other way to get a
 * chunk's data back.
 */
#include "tests/support/png_builder.h"

#include <zlib.h>

#include <stdexcept>

#include "tests/support/temp_dir.h"

namespace velmora::testing {

std::vector<std::uint8_t> Be32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& raw, int level) {
  // compress2 takes the buffer's capacity in size and leaves the compressed length there. The
  // bound is large enough for any input of this length, and the surplus is cut off below.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> out(size);
  if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), level) != Z_OK) {
    throw std::runtime_error("compress2 failed");
  }
  out.resize(size);
  return out;
}

PngBuilder& PngBuilder::Signature() { return Bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}); }

// The length counts the data alone, while the CRC covers the type and the data, which is why those
// two are joined in body first.
static void AppendChunk(std::vector<std::uint8_t>& out, const std::string& type,
                        const std::vector<std::uint8_t>& data, bool bad_crc) {
  auto len = Be32(static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), len.begin(), len.end());
  std::vector<std::uint8_t> body(type.begin(), type.end());
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  std::uint32_t crc =
      static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
  // Flipping one bit makes the CRC differ from the right one whatever the data is.
  if (bad_crc) crc ^= 1;
  auto c = Be32(crc);
  out.insert(out.end(), c.begin(), c.end());
}

PngBuilder& PngBuilder::Chunk(const std::string& type, const std::vector<std::uint8_t>& data) {
  AppendChunk(data_, type, data, false);
  return *this;
}

PngBuilder& PngBuilder::ChunkWithBadCrc(const std::string& type,
                                        const std::vector<std::uint8_t>& data) {
  AppendChunk(data_, type, data, true);
  return *this;
}

PngBuilder& PngBuilder::Ihdr(std::uint32_t width, std::uint32_t height, int bit_depth,
                             int colour_type, int interlace, int compression, int filter) {
  std::vector<std::uint8_t> d = Be32(width);
  auto h = Be32(height);
  d.insert(d.end(), h.begin(), h.end());
  // The file order is depth, colour type, compression, filter, interlace, whereas interlace comes
  // earlier among the parameters. Each value is cut to one byte without a range check.
  d.push_back(static_cast<std::uint8_t>(bit_depth));
  d.push_back(static_cast<std::uint8_t>(colour_type));
  d.push_back(static_cast<std::uint8_t>(compression));
  d.push_back(static_cast<std::uint8_t>(filter));
  d.push_back(static_cast<std::uint8_t>(interlace));
  return Chunk("IHDR", d);
}

PngBuilder& PngBuilder::Idat(const std::vector<std::uint8_t>& raw, int level) {
  return Chunk("IDAT", Deflate(raw, level));
}

// A chunk without data still takes twelve bytes: length 0, type and CRC.
PngBuilder& PngBuilder::Iend() { return Chunk("IEND", {}); }

PngBuilder& PngBuilder::Bytes(const std::vector<std::uint8_t>& bytes) {
  data_.insert(data_.end(), bytes.begin(), bytes.end());
  return *this;
}

PngBuilder& PngBuilder::Truncate(std::size_t n) {
  // Dropping more than there is leaves an empty file; the subtraction alone would wrap around to a
  // huge size.
  data_.resize(n > data_.size() ? 0 : data_.size() - n);
  return *this;
}

void PngBuilder::Save(const std::string& path) const { WriteBytes(path, data_); }

std::vector<std::uint8_t> MakePng(
    std::uint32_t width, std::uint32_t height, int bit_depth, int colour_type,
    const std::vector<std::vector<std::uint8_t>>& rows,
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& chunks_before_idat) {
  PngBuilder b;
  b.Signature().Ihdr(width, height, bit_depth, colour_type);
  for (const auto& [type, data] : chunks_before_idat) b.Chunk(type, data);
  std::vector<std::uint8_t> raw;
  for (const auto& row : rows) {
    // Each row starts with its filter type, and 0 means the samples follow unchanged.
    raw.push_back(0);
    raw.insert(raw.end(), row.begin(), row.end());
  }
  b.Idat(raw).Iend();
  return b.data();
}

std::optional<std::vector<std::uint8_t>> FindChunk(const std::vector<std::uint8_t>& file,
                                                   const std::string& type) {
  // The walk starts behind the eight signature bytes, which are not checked; neither are the CRCs.
  std::size_t at = 8;
  // Twelve bytes are the smallest chunk: four each for length, type and CRC.
  while (at + 12 <= file.size()) {
    const std::uint32_t length =
        (std::uint32_t{file[at]} << 24) | (file[at + 1] << 16) | (file[at + 2] << 8) | file[at + 3];
    // A chunk whose length runs past the end of the file ends the search, so a truncated chunk is
    // not returned.
    if (at + 12 + length > file.size()) break;
    if (std::string(file.begin() + at + 4, file.begin() + at + 8) == type) {
      return std::vector<std::uint8_t>(file.begin() + at + 8, file.begin() + at + 8 + length);
    }
    // With the usual 13 bytes of IHDR data at offset 8, the next chunk starts at 33.
    at += 12 + length;
  }
  return std::nullopt;
}

}  // namespace velmora::testing
