// The walk that finds what zlib refuses in deflate data: it passes every
// stream zlib writes, however the data is cut into pieces, and stops at each
// kind of block zlib refuses, where zlib itself is asked for its verdict.
#include "imaging/decode/deflate_code_check.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/deflate_writer.h"

namespace velmora {
namespace {

using Bytes = std::vector<std::uint8_t>;
using png_decode::DeflateCodeCheck;
using testing::CodeLengths;

Bytes RawDeflate(const Bytes& data, int level, int strategy) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, strategy), Z_OK);
  Bytes out(deflateBound(&z, static_cast<uLong>(data.size())) + 16);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// zlib's own verdict: does raw inflate take the whole stream?
bool ZlibInflates(const Bytes& stream) {
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, -MAX_WBITS), Z_OK);
  Bytes out(1 << 16);
  z.next_in = const_cast<Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) break;
  }
  inflateEnd(&z);
  return rc == Z_STREAM_END;
}

// Walks `stream` in pieces of random sizes up to `most` bytes.
bool WalkInPieces(const Bytes& stream, std::size_t most, std::mt19937& rng) {
  DeflateCodeCheck check;
  bool sound = true;
  for (std::size_t at = 0; at < stream.size();) {
    const std::size_t n = std::min(stream.size() - at, 1 + rng() % most);
    sound = check.Walk(std::span(stream.data() + at, n));
    at += n;
  }
  return sound;
}

// Sprite-like bytes: runs with some noise, so that every kind of symbol comes up.
Bytes SpriteBytes(std::size_t size, std::mt19937& rng) {
  Bytes data(size);
  for (std::size_t i = 0; i < size; ++i) {
    data[i] = rng() % 5 == 0 ? static_cast<std::uint8_t>(rng()) : static_cast<std::uint8_t>(i / 37);
  }
  return data;
}

TEST(DeflateCodeCheck, PassesEveryStreamZlibWrites) {
  std::mt19937 rng(1216);
  const Bytes data = SpriteBytes(120000, rng);
  for (int strategy : {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED}) {
    for (int level = 0; level <= 9; ++level) {
      SCOPED_TRACE(::testing::Message() << "strategy " << strategy << ", level " << level);
      const Bytes stream = RawDeflate(data, level, strategy);
      for (std::size_t most : {std::size_t{1}, std::size_t{7}, std::size_t{600}, stream.size()}) {
        EXPECT_TRUE(WalkInPieces(stream, most, rng)) << "pieces up to " << most;
      }
    }
  }
}

struct RefusedCase {
  std::string name;
  Bytes stream;
};

// One dynamic block of `literals` and `distances`, holding a literal 0 and a
// match of length 3 at distance 1 where the codes allow, and the end.
Bytes DynamicBlock(const CodeLengths& literals, const CodeLengths& distances,
                   const CodeLengths& code_lengths) {
  testing::DeflateWriter w;
  w.DynamicHeader(true, literals, distances, code_lengths);
  if (literals.count(0) != 0) w.Literal(0);
  if (literals.count(257) != 0 && !distances.empty() && distances.begin()->second != 0) {
    w.Literal(257).Distance(distances.begin()->first);
  }
  return w.Literal(256).Bytes();
}

TEST(DeflateCodeCheck, StopsWhereZlibRefuses) {
  const CodeLengths cl = {{0, 2}, {1, 2}, {2, 2}, {3, 2}};
  const std::vector<RefusedCase> refused = {
      {"literal/length code incomplete",
       DynamicBlock({{0, 2}, {256, 2}, {257, 2}}, {{0, 1}, {1, 1}}, cl)},
      {"literal/length code over-subscribed",
       DynamicBlock({{0, 1}, {256, 2}, {257, 2}, {1, 2}}, {{0, 1}, {1, 1}}, cl)},
      {"distance code incomplete",
       DynamicBlock({{0, 1}, {256, 2}, {257, 2}}, {{0, 2}, {1, 2}, {2, 2}}, cl)},
      {"distance code over-subscribed",
       DynamicBlock({{0, 1}, {256, 2}, {257, 2}}, {{0, 1}, {1, 1}, {2, 1}}, cl)},
      {"code-length code incomplete",
       DynamicBlock({{0, 1}, {256, 2}, {257, 2}}, {{0, 1}, {1, 1}}, {{0, 2}, {1, 2}, {2, 2}})},
      {"code-length code over-subscribed",
       DynamicBlock({{0, 1}, {256, 2}, {257, 2}}, {{0, 1}, {1, 1}}, {{0, 1}, {1, 1}, {2, 1}})},
      {"no end-of-block code",
       [] {
         testing::DeflateWriter w;
         w.DynamicHeader(true, {{0, 1}, {1, 1}}, {{0, 1}, {1, 1}}, {{0, 1}, {1, 1}});
         return w.Literal(0).Literal(1).Bytes();
       }()},
      {"a distance the one-bit distance code leaves unused, after a literal",
       // Literal, length and distance lie within one table entry's bits;
       // four bytes follow, as a zlib stream's checksum does.
       [] {
         testing::DeflateWriter w;
         w.DynamicHeader(true, {{0, 1}, {256, 2}, {257, 2}}, {{0, 1}}, {{0, 1}, {1, 2}, {2, 2}});
         return w.Literal(0).Literal(257).Bits(1, 1).Literal(256).Bits(0, 32).Bytes();
       }()},
      {"fixed block, length symbol 286", testing::DeflateWriter().Bits(3, 3).Bits(0x63, 8).Bytes()},
      {"fixed block, distance 30",
       // literal 0 (00110000), length 257 (0000001), distance 30 (11110), reversed in the stream
       testing::DeflateWriter().Bits(3, 3).Bits(0x0C, 8).Bits(0x40, 7).Bits(0x0F, 5).Bytes()},
      {"block type 3", testing::DeflateWriter().Bits(7, 3).Bits(0, 16).Bytes()},
      {"stored length without its complement",
       testing::DeflateWriter().Bits(1, 3).Bits(0, 5).Bits(4, 16).Bits(4, 16).Bytes()},
  };
  std::mt19937 rng(7);
  for (const RefusedCase& c : refused) {
    SCOPED_TRACE(c.name);
    // zlib refuses each of them: the cases are what they claim to be.
    EXPECT_FALSE(ZlibInflates(c.stream));
    for (std::size_t most : {std::size_t{1}, std::size_t{3}, c.stream.size()}) {
      EXPECT_FALSE(WalkInPieces(c.stream, most, rng)) << "pieces up to " << most;
    }
  }
}

TEST(DeflateCodeCheck, KeepsZlibsExceptions) {
  const std::vector<RefusedCase> taken = {
      {"one distance code of one bit",
       DynamicBlock({{0, 1}, {256, 2}, {257, 2}}, {{0, 1}}, {{0, 1}, {1, 2}, {2, 2}})},
      {"no distance codes", DynamicBlock({{0, 1}, {256, 1}}, {{0, 0}}, {{0, 1}, {1, 1}})},
      {"one literal/length code of one bit",
       DynamicBlock({{256, 1}}, {{0, 1}, {1, 1}}, {{0, 1}, {1, 1}})},
      {"stored block", testing::DeflateWriter().Stored(false, {1, 2, 3}).Stored(true, {}).Bytes()},
  };
  std::mt19937 rng(8);
  for (const RefusedCase& c : taken) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(ZlibInflates(c.stream));
    for (std::size_t most : {std::size_t{1}, std::size_t{3}, c.stream.size()}) {
      EXPECT_TRUE(WalkInPieces(c.stream, most, rng)) << "pieces up to " << most;
    }
  }
}

}  // namespace
}  // namespace velmora
