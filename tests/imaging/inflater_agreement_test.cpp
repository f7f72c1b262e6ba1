// The two inflaters a build may use (ISA-L, zlib) leave the same picture and
// the same text behind every file: every PngSuite file, and image data
// damaged in ways a CRC does not catch (bits flipped with the CRC made
// right, data cut short, bytes after the stream). Where ISA-L meets a fault
// the file is decoded again by zlib, so damaged files must leave exactly
// zlib's rows. Runs where the build has ISA-L; the zlib build runs the rest
// of the imaging tests with zlib alone.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/failure.h"
#include "imaging/decode/png_decoder.h"
#include "imaging/png_format.h"
#include "tests/support/png_builder.h"
#include "tests/support/pngsuite.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using Bytes = std::vector<std::uint8_t>;
using png_decode::InflateLibrary;

// What a load leaves: its text ("" for none) and the picture.
struct Outcome {
  std::string text;
  bool has_header = false;
  std::int32_t width = 0, height = 0;
  Bytes colour, alpha;

  bool operator==(const Outcome&) const = default;
};

// How a file is decoded: the program's way, or one library alone.
enum class Way { kProgram, kZlibOnly, kIsalOnly };

Outcome Decode(const Bytes& file, Way way) {
  std::size_t at = 0;
  const png_decode::ReadSome read = [&](std::uint8_t* buffer, std::size_t size) {
    const std::size_t n = std::min(size, file.size() - at);
    std::memcpy(buffer, file.data() + at, n);
    at += n;
    return n;
  };
  Picture picture;
  Outcome o;
  try {
    if (way == Way::kProgram) {
      DecodePng(PngFileSource{read, [&] { at = 0; }}, picture);
    } else {
      DecodePngWith(read, picture,
                    way == Way::kZlibOnly ? InflateLibrary::kZlib : InflateLibrary::kIsal);
    }
  } catch (const Failure& f) {
    o.text = f.Text();
  }
  o.has_header = picture.has_header;
  o.width = picture.width;
  o.height = picture.height;
  o.colour.assign(picture.colour.data(), picture.colour.data() + picture.colour.size());
  o.alpha.assign(picture.alpha.data(), picture.alpha.data() + picture.alpha.size());
  return o;
}

class InflaterAgreement : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!png_decode::InflaterBuilt(InflateLibrary::kIsal)) {
      GTEST_SKIP() << "this build inflates with zlib alone (no ISA-L)";
    }
  }
};

TEST_F(InflaterAgreement, EveryPngSuiteFileAlike) {
  const std::vector<std::string> names = testing::PngSuiteNames();
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const Bytes file = testing::ReadBytes(std::string(VELMORA_PNGSUITE_DIR) + "/" + name);
    const Outcome zlib = Decode(file, Way::kZlibOnly);
    EXPECT_EQ(Decode(file, Way::kProgram), zlib);
    // The suite's sound files need no second reading: ISA-L alone agrees.
    if (!testing::IsBrokenSuiteFile(name)) {
      EXPECT_EQ(Decode(file, Way::kIsalOnly), zlib);
    }
  }
}

// Where each chunk lies in a file: its data's offset and length.
struct ChunkAt {
  std::string type;
  std::size_t data = 0, length = 0;
};

std::vector<ChunkAt> Chunks(const Bytes& file) {
  std::vector<ChunkAt> chunks;
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const std::uint32_t length = ReadBe32(&file[at]);
    if (at + 12 + length > file.size()) break;
    chunks.push_back({std::string(file.begin() + at + 4, file.begin() + at + 8), at + 8, length});
    at += 12 + length;
  }
  return chunks;
}

// Writes a chunk's length and CRC for its present data, at `c` in `file`.
void Reseal(Bytes& file, const ChunkAt& c) {
  PutBe32(&file[c.data - 8], static_cast<std::uint32_t>(c.length));
  const uLong crc = crc32(0, &file[c.data - 4], static_cast<uInt>(c.length + 4));
  PutBe32(&file[c.data + c.length], static_cast<std::uint32_t>(crc));
}

// The file with its image data damaged and every CRC made right again.
Bytes Damage(const Bytes& file, std::mt19937& rng) {
  Bytes out = file;
  std::vector<ChunkAt> idats;
  for (const ChunkAt& c : Chunks(file)) {
    if (c.type == "IDAT" && c.length > 0) idats.push_back(c);
  }
  if (idats.empty()) return out;
  ChunkAt c = idats[rng() % idats.size()];
  switch (rng() % 4) {
    case 0:  // data cut short, the rest of the chunk dropped
    {
      const std::size_t keep = rng() % c.length;
      out.erase(out.begin() + static_cast<std::ptrdiff_t>(c.data + keep),
                out.begin() + static_cast<std::ptrdiff_t>(c.data + c.length));
      c.length = keep;
      break;
    }
    case 1:  // bytes after the stream's end
    {
      const ChunkAt& last = idats.back();
      c = last;
      Bytes junk(1 + rng() % 40);
      for (auto& b : junk) b = static_cast<std::uint8_t>(rng());
      out.insert(out.begin() + static_cast<std::ptrdiff_t>(c.data + c.length), junk.begin(),
                 junk.end());
      c.length += junk.size();
      break;
    }
    default:  // one to three bits flipped
      for (int flips = 1 + static_cast<int>(rng() % 3); flips > 0; --flips) {
        out[c.data + rng() % c.length] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
      }
      break;
  }
  Reseal(out, c);
  return out;
}

// A file of many rows and several IDAT chunks, each row's filter and data
// from `rng`: sprite-like runs with some noise, so that deflate makes
// matches, literals and several blocks.
Bytes RowsFile(std::uint32_t width, std::uint32_t height, int colour_type, int level,
               std::mt19937& rng) {
  const int channels = colour_type == 6 ? 4 : colour_type == 2 ? 3 : 1;
  Bytes raw;
  for (std::uint32_t y = 0; y < height; ++y) {
    raw.push_back(static_cast<std::uint8_t>(rng() % 5));
    for (std::uint32_t x = 0; x < width * channels; ++x) {
      raw.push_back(rng() % 7 == 0 ? static_cast<std::uint8_t>(rng())
                                   : static_cast<std::uint8_t>(x / 9));
    }
  }
  const Bytes stream = testing::Deflate(raw, level);
  testing::PngBuilder b;
  b.Signature().Ihdr(width, height, 8, colour_type);
  if (colour_type == 3) b.Chunk("PLTE", Bytes(768, 90));
  for (std::size_t at = 0; at < stream.size(); at += 997) {
    b.Chunk("IDAT",
            Bytes(stream.begin() + static_cast<std::ptrdiff_t>(at),
                  stream.begin() + static_cast<std::ptrdiff_t>(std::min(stream.size(), at + 997))));
  }
  return b.Iend().data();
}

TEST_F(InflaterAgreement, DamagedImageDataLeavesZlibsRowsAndText) {
  std::mt19937 rng(20261216);
  std::vector<std::pair<std::string, Bytes>> files;
  for (const char* name : {"basn6a08.png", "basi2c16.png", "basn3p04.png", "basi0g01.png",
                           "f04n2c08.png", "z09n2c08.png", "z00n2c08.png", "oi9n2c16.png"}) {
    files.emplace_back(name, testing::ReadBytes(std::string(VELMORA_PNGSUITE_DIR) + "/" + name));
  }
  files.emplace_back("rgba 120x90 level 9", RowsFile(120, 90, 6, 9, rng));
  files.emplace_back("rgb 333x40 level 1", RowsFile(333, 40, 2, 1, rng));
  files.emplace_back("palette 500x30 level 6", RowsFile(500, 30, 3, 6, rng));
  for (const auto& [name, file] : files) {
    for (int round = 0; round < 120; ++round) {
      SCOPED_TRACE(::testing::Message() << name << ", damage " << round);
      const Bytes damaged = Damage(file, rng);
      ASSERT_EQ(Decode(damaged, Way::kProgram), Decode(damaged, Way::kZlibOnly));
    }
  }
}

}  // namespace
}  // namespace velmora
