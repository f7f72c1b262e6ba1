// The two inflaters a build may use (ISA-L, zlib) leave the same picture and
// the same text behind every file: every PngSuite file, and image data
// damaged in ways a CRC does not catch (bits flipped with the CRC made
// right, data cut short, bytes after the stream). Where ISA-L meets a fault
// the file is decoded again by zlib, so damaged files must leave exactly
// zlib's rows. Runs where the build has ISA-L; the zlib build runs the rest
// of the imaging tests with zlib alone. The handmade streams below (codes
// that do not fill their code space, checksums) run in every build: their
// texts are zlib's, and with ISA-L both ways must give them.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/failure.h"
#include "imaging/decode/png_decoder.h"
#include "imaging/png_format.h"
#include "tests/support/deflate_writer.h"
#include "tests/support/png_builder.h"
#include "tests/support/png_in_memory.h"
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
  testing::PngInMemory in_memory(file);
  Picture picture;
  Outcome o;
  try {
    if (way == Way::kProgram) {
      DecodePng(in_memory.Source(), picture);
    } else {
      DecodePngWith(in_memory.Reader(), picture,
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

// A 4 x 2 grey picture, 8 bits: two rows of a filter byte and four samples.
const Bytes kRows = {0, 1, 0, 1, 1, 0, 0, 1, 1, 0};
constexpr std::size_t kRowBytes = 5;

// Codes for symbols 0, 1 (the samples) and 256 (end of block), two distance
// codes, and the code-length code for lengths 0, 1 and 2.
const testing::CodeLengths kLiterals = {{0, 2}, {1, 2}, {256, 1}};
const testing::CodeLengths kDistances = {{0, 1}, {1, 1}};
const testing::CodeLengths kCodeLengths = {{0, 1}, {1, 2}, {2, 2}};

struct Block {
  testing::CodeLengths literals = kLiterals, distances = kDistances, code_lengths = kCodeLengths;
};

// The zlib stream of one final dynamic block holding the first `samples`
// bytes of kRows as literals, then the Adler-32 of those bytes plus `wrong`.
Bytes Stream(const Block& block, std::size_t samples, std::uint32_t wrong = 0) {
  testing::DeflateWriter w;
  w.DynamicHeader(true, block.literals, block.distances, block.code_lengths);
  for (std::size_t i = 0; i < samples; ++i) w.Literal(kRows[i]);
  w.Literal(256);
  const auto adler =
      static_cast<std::uint32_t>(adler32(1, kRows.data(), static_cast<uInt>(samples)));
  return testing::ZlibStream(w.Bytes(), adler + wrong);
}

Bytes GreyFile(const Bytes& stream) {
  testing::PngBuilder b;
  b.Signature().Ihdr(4, 2, 8, 0).Chunk("IDAT", stream);
  return b.Iend().data();
}

struct StreamCase {
  const char* name;
  Bytes stream;
  const char* text;  // "" where the file loads
  std::size_t rows;  // rows the picture holds afterwards
};

std::vector<StreamCase> StreamCases() {
  const char* data_error =
      "Could not decompress the image because it contains invalid compressed data.\r\n"
      " Description: data error (-3)";
  const char* missing =
      "This \"Portable Network Graphics\" image is invalid because it has missing image parts.";
  const Bytes early_no_trailer = [] {
    Bytes s = Stream({}, 7);
    s.resize(s.size() - 4);
    return s;
  }();
  return {
      {"complete codes", Stream({}, 10), "", 2},
      {"literal/length code incomplete", Stream({.literals = {{0, 2}, {1, 2}, {256, 2}}}, 10),
       data_error, 0},
      {"literal/length code over-subscribed",
       Stream({.literals = {{0, 1}, {1, 2}, {256, 2}, {2, 2}},
               .code_lengths = {{0, 1}, {1, 2}, {2, 2}}},
              10),
       data_error, 0},
      {"distance code incomplete", Stream({.distances = {{0, 2}, {1, 2}, {2, 2}}}, 10), data_error,
       0},
      {"one distance code of one bit", Stream({.distances = {{0, 1}}}, 10), "", 2},
      {"no distance codes", Stream({.distances = {{0, 0}}}, 10), "", 2},
      {"code-length code incomplete", Stream({.code_lengths = {{0, 2}, {1, 2}, {2, 2}}}, 10),
       data_error, 0},
      {"wrong Adler-32 after the last row", Stream({}, 10, 1), "", 2},
      {"ends early, right Adler-32", Stream({}, 7), missing, 1},
      {"ends early, wrong Adler-32", Stream({}, 7, 1), data_error, 1},
      {"ends early, no Adler-32", early_no_trailer, missing, 1},
  };
}

// Rows of the 4 x 2 picture that hold kRows' samples, the others all zero.
Bytes ExpectedColour(const Outcome& o, std::size_t rows) {
  const std::size_t stride = o.colour.size() / 2;
  Bytes colour(o.colour.size(), 0);
  for (std::size_t r = 0; r < rows; ++r) {
    std::copy_n(kRows.begin() + static_cast<std::ptrdiff_t>(r * kRowBytes + 1), 4,
                colour.begin() + static_cast<std::ptrdiff_t>(r * stride));
  }
  return colour;
}

TEST(InflaterStreams, HandmadeStreamsGetZlibsVerdictAndRows) {
  for (const StreamCase& c : StreamCases()) {
    SCOPED_TRACE(c.name);
    const Bytes file = GreyFile(c.stream);
    const Outcome program = Decode(file, Way::kProgram);
    EXPECT_EQ(program.text, c.text);
    ASSERT_TRUE(program.has_header);
    EXPECT_EQ(program.colour, ExpectedColour(program, c.rows));
    EXPECT_EQ(Decode(file, Way::kZlibOnly), program);
  }
}

// The same streams cut into IDAT chunks of one byte each: where each fault
// is met does not depend on how the data is divided.
TEST(InflaterStreams, OneByteChunksGiveTheSameVerdict) {
  for (const StreamCase& c : StreamCases()) {
    SCOPED_TRACE(c.name);
    testing::PngBuilder b;
    b.Signature().Ihdr(4, 2, 8, 0);
    for (std::uint8_t byte : c.stream) b.Chunk("IDAT", {byte});
    const Bytes file = b.Iend().data();
    const Outcome program = Decode(file, Way::kProgram);
    EXPECT_EQ(program.text, c.text);
    EXPECT_EQ(program.colour, ExpectedColour(program, c.rows));
    EXPECT_EQ(Decode(file, Way::kZlibOnly), program);
  }
}

}  // namespace
}  // namespace velmora
