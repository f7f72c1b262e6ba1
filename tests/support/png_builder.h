#pragma once
// Builds PNG files chunk by chunk, for fixtures that PngSuite lacks.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora::testing {

class PngBuilder {
 public:
  PngBuilder& Signature();
  // A chunk with its length and a correct CRC.
  PngBuilder& Chunk(const std::string& type, const std::vector<std::uint8_t>& data);
  // A chunk whose CRC is wrong.
  PngBuilder& ChunkWithBadCrc(const std::string& type, const std::vector<std::uint8_t>& data);
  PngBuilder& Ihdr(std::uint32_t width, std::uint32_t height, int bit_depth, int colour_type,
                   int interlace = 0, int compression = 0, int filter = 0);
  // Deflates `raw` (filter bytes included) into one IDAT chunk.
  PngBuilder& Idat(const std::vector<std::uint8_t>& raw, int level = 6);
  PngBuilder& Iend();
  PngBuilder& Bytes(const std::vector<std::uint8_t>& bytes);
  // Drops the last n bytes written.
  PngBuilder& Truncate(std::size_t n);

  const std::vector<std::uint8_t>& data() const { return data_; }
  void Save(const std::string& path) const;

 private:
  std::vector<std::uint8_t> data_;
};

std::vector<std::uint8_t> Be32(std::uint32_t v);
// The data of the first chunk of `type` in a PNG file, if it has one.
std::optional<std::vector<std::uint8_t>> FindChunk(const std::vector<std::uint8_t>& file,
                                                   const std::string& type);
std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& raw, int level);

// A complete non-interlaced file from pixel rows already in PNG sample order
// (filter byte 0 is added before each row).
std::vector<std::uint8_t> MakePng(
    std::uint32_t width, std::uint32_t height, int bit_depth, int colour_type,
    const std::vector<std::vector<std::uint8_t>>& rows,
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& chunks_before_idat = {});

}  // namespace velmora::testing
