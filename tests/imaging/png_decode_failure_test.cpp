// Crafted files for every failure the decoder reports, and what the
// component holds afterwards.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cerrno>
#include <functional>

#include "base/failure.h"
#include "base/file_errors.h"
#include "imaging/png_messages.h"
#include "imaging/tpng_object.h"
#include "tests/support/png_builder.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using testing::PngBuilder;
namespace msg = png_messages;
using Bytes = std::vector<std::uint8_t>;

// Two rows of a 2x2 8-bit grey image, filter byte 0 in front of each.
const Bytes kTwoRows = {0, 10, 20, 0, 30, 40};

// Returned by value, so each case extends its own builder. 8-bit grey needs no palette, and the
// 2x2 size is what the state checks below count on whenever a header was accepted.
PngBuilder Start() {
  PngBuilder b;
  b.Signature().Ihdr(2, 2, 8, 0);
  return b;
}

// Loads `file` into `png`; the failure text, or "(decoded)".
std::string LoadOutcome(const Bytes& file, TPNGObject& png) {
  testing::TempDir dir;
  testing::WriteBytes(dir.File("f.png"), file);
  // The picture is the caller's, so its state after a failure can be inspected. Only Failure is
  // turned into text; another exception type escapes and fails the test.
  try {
    png.LoadPngFile(dir.File("f.png"));
  } catch (const Failure& f) {
    return f.Text();
  }
  return "(decoded)";
}

// One crafted file and its expected outcome. The file is a function so that it is built when its
// case runs; some of these functions capture the split deflate stream of the test.
struct Case {
  const char* name;
  std::function<Bytes()> file;
  std::string text;
  bool keeps_header;  // whether the IHDR was accepted before the failure
};

// Every case loads into a fresh object, then checks the text and whether the header survived.
// Faults found before or inside IHDR leave no header, while later ones keep the 2x2 header
// although the load failed.
TEST(PngDecodeFailure, EachFaultGivesItsTextAndState) {
  const Bytes deflated = testing::Deflate(kTwoRows, 6);
  // Four bytes are the 2-byte zlib header and the start of the first deflate block, too little for
  // the image. The two halves joined make a complete stream again.
  const Bytes first_half(deflated.begin(), deflated.begin() + 4);
  const Bytes second_half(deflated.begin() + 4, deflated.end());
  const std::vector<Case> cases = {
      {"signature only", [] { return PngBuilder().Signature().data(); }, msg::kUnexpectedEnd,
       false},
      {"short signature",
       [] {
         // Four of the eight signature bytes, each right as far as it goes: a short signature
         // counts as an invalid one, not as an unexpected end.
         return Bytes{0x89, 'P', 'N', 'G'};
       },
       msg::kInvalidSignature, false},
      {"no IEND", [] { return Start().Idat(kTwoRows).data(); }, msg::kUnexpectedEnd, true},
      {"chunk cut short", [] { return Start().Idat(kTwoRows).Iend().Truncate(2).data(); },
       msg::kCrcError, true},
      {"length runs past the end",
       [] {
         // Written by hand because the declared length must disagree with the data: almost 4 GiB
         // promised, five bytes present and no CRC. Running out of file inside a chunk is reported
         // as a CRC error, whereas a file ending between chunks gives the unexpected end.
         return Start()
             .Bytes(testing::Be32(0xFFFFFFF0u))
             .Bytes({'I', 'D', 'A', 'T', 1, 2, 3, 4, 5})
             .data();
       },
       msg::kCrcError, true},
      {"bad CRC in the last chunk",
       [] { return Start().Idat(kTwoRows).ChunkWithBadCrc("IEND", {}).data(); }, msg::kCrcError,
       true},
      {"IHDR not first",
       [] {
         // gAMA is a valid chunk with a valid CRC, so its position is the sole fault. The correct
         // IHDR behind it is not accepted, hence no header.
         return PngBuilder()
             .Signature()
             .Chunk("gAMA", testing::Be32(45455))
             .Ihdr(2, 2, 8, 0)
             .data();
       },
       msg::kIhdrNotFirst, false},
      {"second IHDR", [] { return Start().Ihdr(2, 2, 8, 0).Idat(kTwoRows).Iend().data(); },
       msg::kIhdrNotFirst, true},
      {"unknown critical chunk",
       [] { return Start().Chunk("VLMa", {1}).Idat(kTwoRows).Iend().data(); },
       msg::kUnknownCritical, true},
      {"IHDR of 12 bytes",
       [] { return PngBuilder().Signature().Chunk("IHDR", Bytes(12, 1)).data(); },
       msg::kIhdrCorrupted, false},
      {"width 0", [] { return PngBuilder().Signature().Ihdr(0, 2, 8, 0).data(); },
       msg::kIhdrCorrupted, false},
      {"height 0", [] { return PngBuilder().Signature().Ihdr(2, 0, 8, 0).data(); },
       msg::kIhdrCorrupted, false},
      {"palette at 16 bits", [] { return PngBuilder().Signature().Ihdr(2, 2, 16, 3).data(); },
       msg::kIhdrCorrupted, false},
      {"filter method 1", [] { return PngBuilder().Signature().Ihdr(2, 2, 8, 0, 0, 0, 1).data(); },
       msg::kIhdrCorrupted, false},
      {"width 65536", [] { return PngBuilder().Signature().Ihdr(65536, 2, 8, 0).data(); },
       msg::kSizeExceeded, false},
      {"height 2^31", [] { return PngBuilder().Signature().Ihdr(2, 0x80000000u, 8, 0).data(); },
       msg::kSizeExceeded, false},
      {"compression 1", [] { return PngBuilder().Signature().Ihdr(2, 2, 8, 0, 0, 1).data(); },
       msg::kUnknownCompression, false},
      {"interlace 2", [] { return PngBuilder().Signature().Ihdr(2, 2, 8, 0, 2).data(); },
       msg::kUnknownInterlace, false},
      {"PLTE of 4 bytes",
       [] { return PngBuilder().Signature().Ihdr(2, 2, 8, 3).Chunk("PLTE", Bytes(4, 0)).data(); },
       msg::kInvalidPalette, true},
      {"PLTE of 257 entries",
       [] { return PngBuilder().Signature().Ihdr(2, 2, 8, 3).Chunk("PLTE", Bytes(771, 0)).data(); },
       msg::kInvalidPalette, true},
      {"tRNS of 257 bytes", [] { return Start().Chunk("tRNS", Bytes(257, 0)).data(); },
       msg::kInvalidPalette, true},
      {"image data ends early",
       [] {
         // The zlib stream is complete, but inflates to 3 bytes where two rows need 2 x (1 + 2) =
         // 6. The second row is missing altogether.
         return Start().Idat({0, 10, 20}).Iend().data();
       },
       msg::kMissingImageParts, true},
      {"image data runs into another chunk",
       [&] {
         // The IDAT chunks of an image must be consecutive. The second half would complete the
         // stream, yet the tEXt chunk between them already ends the image data, so the load fails
         // there.
         return Start()
             .Chunk("IDAT", first_half)
             .Chunk("tEXt", {'a', 0, 'b'})
             .Chunk("IDAT", second_half)
             .Iend()
             .data();
       },
       msg::kMissingImageParts, true},
      {"image data runs into IEND", [&] { return Start().Chunk("IDAT", first_half).Iend().data(); },
       msg::kMissingImageParts, true},
      {"zlib header wrong",
       [] {
         // The low four bits of the first zlib byte name the method and must be 8 for deflate.
         // Here they are 0, so inflate refuses the stream with Z_DATA_ERROR, which is -3.
         return Start().Chunk("IDAT", {0x00, 0x00, 0x01, 0x02}).Iend().data();
       },
       msg::DecompressFailureText(-3), true},
      {"deflate block type 3",
       [] {
         // 0x78 0x9C is a valid zlib header. The next byte, 0x07, has its low three bits set: the
         // last-block flag, then block type 3, which deflate reserves. Inflate thus gets past the
         // header before it fails.
         return Start().Chunk("IDAT", {0x78, 0x9C, 0x07, 0x00}).Iend().data();
       },
       msg::DecompressFailureText(-3), true},
      {"row filter 5",
       [] {
         // PNG defines row filters 0 to 4, so 5 is the smallest invalid one. The stream itself
         // inflates without error, and the fault shows only when the row is unfiltered.
         return Start().Idat({5, 10, 20, 0, 30, 40}).Iend().data();
       },
       msg::kNotSupported + "\r\n(invalid row filter)", true},
      {"no IDAT", [] { return Start().Iend().data(); }, msg::kNoImageData, true},
      // Image data is inflated as its chunk is read, but the chunk's CRC is
      // checked before anything its data caused is reported.
      {"zlib header wrong, CRC wrong",
       [] {
         return Start().ChunkWithBadCrc("IDAT", {0x00, 0x00, 0x01, 0x02}).Iend().data();
       },
       msg::kCrcError, true},
      {"row filter 5, CRC wrong",
       [] {
         // Same rows as in the row filter case above, but deflated here by hand because
         // ChunkWithBadCrc takes the chunk's data as it is, where Idat takes raw rows.
         return Start()
             .ChunkWithBadCrc("IDAT", testing::Deflate({5, 10, 20, 0, 30, 40}, 6))
             .Iend()
             .data();
       },
       msg::kCrcError, true},
      {"image data ends early, CRC wrong",
       [] {
         // Nothing follows this chunk, so without the CRC check the load would have ended in
         // another failure text.
         return Start().ChunkWithBadCrc("IDAT", testing::Deflate({0, 10, 20}, 6)).data();
       },
       msg::kCrcError, true},
      {"deflate block type 3, chunk cut short",
       [] {
         // Taking 6 bytes off the end removes the 4 CRC bytes and the last 2 data bytes. The bad
         // block type, in the third data byte, is still there to be inflated, but the cut chunk is
         // what gets reported.
         return Start().Chunk("IDAT", {0x78, 0x9C, 0x07, 0x00, 0x00, 0x00}).Truncate(6).data();
       },
       msg::kCrcError, true},
      {"CRC wrong in an IDAT after the image data",
       [] {
         // The two rows are complete by now and this chunk's data is not needed, but its CRC is
         // still checked.
         return Start().Idat(kTwoRows).ChunkWithBadCrc("IDAT", {1, 2}).Iend().data();
       },
       msg::kCrcError, true},
      {"PLTE of 257 entries, CRC wrong",
       [] {
         // 771 bytes are 257 x 3, one entry over the limit. With a good CRC this gives the palette
         // text, as in the case above; the CRC comes first.
         return PngBuilder()
             .Signature()
             .Ihdr(2, 2, 8, 3)
             .ChunkWithBadCrc("PLTE", Bytes(771, 0))
             .data();
       },
       msg::kCrcError, true},
      {"first chunk not IHDR, CRC wrong",
       [] { return PngBuilder().Signature().ChunkWithBadCrc("gAMA", testing::Be32(1)).data(); },
       msg::kCrcError, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPNGObject png;
    EXPECT_EQ(LoadOutcome(c.file(), png), c.text);
    EXPECT_EQ(png.HasHeader(), c.keeps_header);
    // Each case that keeps its header declares 2x2, so 2 serves for both sides. A new case with
    // another size would need its own expected values.
    EXPECT_EQ(png.PictureWidth(), c.keeps_header ? 2 : 0);
    EXPECT_EQ(png.PictureHeight(), c.keeps_header ? 2 : 0);
  }
}

// The other cases compare with this function's own result, so the literal text is pinned down
// here. "data error" is zlib's name for code -3.
TEST(PngDecodeFailure, DecompressTextCarriesZlibsReason) {
  EXPECT_EQ(msg::DecompressFailureText(-3),
            "Could not decompress the image because it contains invalid compressed data.\r\n"
            " Description: data error (-3)");
}

// The data holds row 0 whole and nothing of row 1. Loading an RGB picture first shows that the
// type and rows seen afterwards belong to the failed file and not to the earlier picture.
TEST(PngDecodeFailure, RowsDecodedBeforeTheFailureStayTheRestAreZero) {
  TPNGObject png;
  png.LoadPngFile(testing::PngSuiteFile("basn2c08.png"));  // a previous picture is dropped
  EXPECT_EQ(LoadOutcome(Start().Idat({0, 10, 20}).Iend().data(), png), msg::kMissingImageParts);
  EXPECT_EQ(png.Type(), ColourType::kGrey);
  EXPECT_EQ(png.ColourRow(0)[0], 10);
  EXPECT_EQ(png.ColourRow(0)[1], 20);
  EXPECT_EQ(png.ColourRow(1)[0], 0);
  EXPECT_EQ(png.ColourRow(1)[1], 0);
}

// The first `head` bytes of `raw` deflated and flushed, so that they inflate
// whole on their own, and the rest of the stream.
std::pair<Bytes, Bytes> DeflateInTwo(const Bytes& raw, std::size_t head) {
  // Zeroed so that zalloc, zfree and opaque are null, which deflateInit reads as a request for
  // zlib's default allocator.
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, 6), Z_OK);
  // Generous room, since both deflate calls write into this one buffer and each must finish in a
  // single call.
  Bytes out(raw.size() * 2 + 64);
  // zlib declares the input pointer non-const by default but does not write through it.
  z.next_in = const_cast<Bytef*>(raw.data());
  z.avail_in = static_cast<uInt>(head);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  // A sync flush writes out all pending input and ends on a byte boundary. Without it deflate
  // could hold back some of the head, and the failure would fall in an earlier row than intended.
  EXPECT_EQ(deflate(&z, Z_SYNC_FLUSH), Z_OK);
  const Bytes first(out.data(), z.next_out);
  const std::size_t first_size = first.size();
  // next_in already stands at `head` and next_out behind the first part, so only the input count
  // is set anew. Z_FINISH then adds the final block and the checksum.
  z.avail_in = static_cast<uInt>(raw.size() - head);
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  deflateEnd(&z);
  // total_out counts the output of both calls, so this range runs from the end of the first part
  // to the end of the stream.
  return {first, Bytes(out.begin() + static_cast<std::ptrdiff_t>(first_size),
                       out.begin() + static_cast<std::ptrdiff_t>(z.total_out))};
}

// Paeth rows are unfiltered four or two at a time where the vector code
// can, the first of a run waiting for the second's data: a failure while it
// waits still leaves it decoded, as it does every row whose data was
// complete. Rows of RGB and RGBA (3 and 4 bytes a pixel) with the filters
// given, the data failing inside the row given.
TEST(PngDecodeFailure, PaethRowWaitingForTheNextStaysDecoded) {
  // Each digit of `filters` is the filter type of one row, 4 being Paeth, and its length is the
  // image height. `failing_row` counts from 0.
  struct Case {
    const char* filters;
    int failing_row;
  };
  // The failing row moves through the run so that the number of complete Paeth rows before it
  // varies. Sub (1) and None (0) rows inside some runs break them up, so that a waiting row is
  // also followed by one of another kind.
  const Case cases[] = {
      {"044", 2},     {"0444444", 2}, {"0444444", 3}, {"0444444", 4}, {"0444444", 5},
      {"0444444", 6}, {"4444444", 4}, {"0441444", 6}, {"0444414", 6}, {"4444044", 6},
  };
  for (const int colour_type : {2, 6}) {
    for (const Case& c : cases) {
      const std::string filters = c.filters;
      const auto height = static_cast<std::uint32_t>(filters.size());
      const std::size_t row_bytes = (colour_type == 2 ? 3 : 4) * 5;
      Bytes raw;
      for (std::size_t row = 0; row < filters.size(); ++row) {
        raw.push_back(static_cast<std::uint8_t>(filters[row] - '0'));
        for (std::size_t i = 0; i < row_bytes; ++i) {
          // The cast keeps the value modulo 256. Both row and position change it, so a row that is
          // decoded wrongly or in the wrong place shows up.
          raw.push_back(static_cast<std::uint8_t>(37 * (row + 1) + 11 * i));
        }
      }
      const auto start = [&] { return PngBuilder().Signature().Ihdr(5, height, 8, colour_type); };
      TPNGObject whole;
      // The reference picture comes from the same rows in one intact stream; the damaged files are
      // compared with it below.
      ASSERT_EQ(LoadOutcome(start().Idat(raw).Iend().data(), whole), "(decoded)");
      // The head holds all rows before the failing one, then its filter byte and two sample bytes.
      // For RGB and row 2 that is 2 x 16 + 3 = 35 bytes.
      const auto [first, rest] =
          DeflateInTwo(raw, static_cast<std::size_t>(c.failing_row) * (row_bytes + 1) + 3);
      // Three ways for the data to stop within the same row: no more image data, another chunk in
      // between, and a following IDAT whose CRC is wrong.
      const std::vector<std::pair<std::string, Bytes>> files = {
          {"ends at IEND", start().Chunk("IDAT", first).Iend().data()},
          {"runs into tEXt",
           start().Chunk("IDAT", first).Chunk("tEXt", {'a', 0}).Chunk("IDAT", rest).Iend().data()},
          {"CRC wrong in the next IDAT",
           start()
               .Chunk("IDAT", first)
               .ChunkWithBadCrc("IDAT", Bytes(rest.begin(), rest.begin() + 2))
               .data()},
      };
      for (const auto& [name, file] : files) {
        SCOPED_TRACE(::testing::Message()
                     << "colour type " << colour_type << ", filters " << filters
                     << ", failing in row " << c.failing_row << ", " << name);
        TPNGObject png;
        // The text depends on the variant, so any failure will do here; what this test compares is
        // the rows.
        EXPECT_NE(LoadOutcome(file, png), "(decoded)");
        // The picture holds the colour of 5 pixels a row, alpha apart.
        constexpr std::size_t kColourBytes = 15;
        for (int y = 0; y < static_cast<int>(height); ++y) {
          // The failing row counts as not decoded: though part of it arrived, it must be zero like
          // the rows after it.
          const Bytes want = y < c.failing_row
                                 ? Bytes(whole.ColourRow(y), whole.ColourRow(y) + kColourBytes)
                                 : Bytes(kColourBytes, 0);
          EXPECT_EQ(Bytes(png.ColourRow(y), png.ColourRow(y) + kColourBytes), want) << "row " << y;
        }
      }
    }
  }
}

// A plain image's rows may take memory a picture used before, unzeroed:
// every row the data completed is written whole, its padding and the bits
// after its last pixel zero, and every row after it is zero. Each kind loads
// a picture of all-ones bytes first and drops it, so that the rows of the
// failing load are likely to reuse its memory (ASan fills new memory with
// its own bytes in any case). Kinds whose rows end with padding, and packed
// ones whose last byte the writers OR into.
TEST(PngDecodeFailure, RowsInMemoryUsedBeforeAreWrittenWholeOrZero) {
  struct Kind {
    int colour_type, depth;
    std::uint32_t width;
  };
  const Kind kinds[] = {{0, 1, 13}, {0, 2, 7},  {3, 2, 5}, {3, 4, 3}, {0, 8, 5}, {0, 16, 3},
                        {2, 8, 5},  {2, 16, 2}, {4, 8, 3}, {6, 8, 3}, {6, 16, 1}};
  constexpr std::uint32_t kHeight = 6;
  constexpr int kFailingRow = 3;
  for (const Kind& k : kinds) {
    SCOPED_TRACE(::testing::Message() << "colour type " << k.colour_type << ", depth " << k.depth
                                      << ", width " << k.width);
    // Samples per pixel: three for RGB, two for grey with alpha, four for RGBA, and one for grey
    // or palette indices.
    const int channels = k.colour_type == 2   ? 3
                         : k.colour_type == 4 ? 2
                         : k.colour_type == 6 ? 4
                                              : 1;
    // Bits rounded up to whole bytes: 13 pixels of 1-bit grey give (13 + 7) / 8 = 2 bytes, the
    // last with three unused bits.
    const std::size_t row_bytes = (k.width * static_cast<std::size_t>(channels * k.depth) + 7) / 8;
    const auto start = [&] {
      PngBuilder b;
      b.Signature().Ihdr(k.width, kHeight, k.depth, k.colour_type);
      // 3 << depth is three bytes for each of the 2^depth entries, 12 at depth 2 and 48 at depth
      // 4, so every index the rows can hold has an entry.
      if (k.colour_type == 3) b.Chunk("PLTE", Bytes(3 << k.depth, 0x77));
      return b;
    };
    const auto raw_of = [&](auto byte) {
      Bytes raw;
      for (std::uint32_t y = 0; y < kHeight; ++y) {
        // An Up row adds the row above it, so a wrong byte in one row would carry into the next.
        raw.push_back(y % 2 == 0 ? 0 : 2);  // None and Up rows
        for (std::size_t i = 0; i < row_bytes; ++i) raw.push_back(byte(y, i));
      }
      return raw;
    };
    const Bytes raw = raw_of([](std::uint32_t y, std::size_t i) {
      return static_cast<std::uint8_t>(29 * y + 13 * i + 1);
    });
    TPNGObject whole;
    ASSERT_EQ(LoadOutcome(start().Idat(raw).Iend().data(), whole), "(decoded)");
    // Three complete rows and the filter byte of row 3, with none of its samples. With 2-byte rows
    // that is 3 x 3 + 1 = 10 bytes.
    const auto [first, rest] = DeflateInTwo(raw, kFailingRow * (row_bytes + 1) + 1);
    const Bytes truncated = start().Chunk("IDAT", first).Iend().data();
    const Bytes ones =
        start()
            .Idat(raw_of([](std::uint32_t, std::size_t) -> std::uint8_t { return 0xFF; }))
            .Iend()
            .data();
    {
      // The inner scope destroys this picture before the next one is made, so its memory is free
      // for reuse. Widening the scope would defeat the test.
      TPNGObject before;
      ASSERT_EQ(LoadOutcome(ones, before), "(decoded)");
    }
    TPNGObject png;
    EXPECT_EQ(LoadOutcome(truncated, png), msg::kMissingImageParts);
    // Whole strides are compared, not just pixel bytes, so that stale padding is caught as well.
    // Equal strides are asserted first because the same length is read from both pictures.
    const std::size_t stride = png.ColourStride();
    ASSERT_EQ(stride, whole.ColourStride());
    for (int y = 0; y < static_cast<int>(kHeight); ++y) {
      const bool kept = y < kFailingRow;
      EXPECT_EQ(Bytes(png.ColourRow(y), png.ColourRow(y) + stride),
                kept ? Bytes(whole.ColourRow(y), whole.ColourRow(y) + stride) : Bytes(stride, 0))
          << "colour row " << y;
      // Only colour types 4 and 6 have alpha rows, one byte a pixel at either depth; for the
      // others AlphaRow gives null.
      if (k.colour_type >= 4) {
        EXPECT_EQ(Bytes(png.AlphaRow(y), png.AlphaRow(y) + k.width),
                  kept ? Bytes(whole.AlphaRow(y), whole.AlphaRow(y) + k.width) : Bytes(k.width, 0))
            << "alpha row " << y;
      }
    }
  }
}

// 70000 is above the largest accepted side, 65535. The old picture is gone even though no new
// header replaced it, so row access throws just as on an empty object.
TEST(PngDecodeFailure, RejectedHeaderDropsThePreviousPicture) {
  TPNGObject png;
  png.LoadPngFile(testing::PngSuiteFile("basn6a08.png"));
  EXPECT_EQ(LoadOutcome(PngBuilder().Signature().Ihdr(70000, 1, 8, 0).data(), png),
            msg::kSizeExceeded);
  EXPECT_FALSE(png.HasHeader());
  EXPECT_EQ(png.PictureWidth(), 0);
  EXPECT_THROW(png.ColourRow(0), Failure);
}

// Unlike a rejected header, a failed open comes before the old picture is dropped, so its size and
// first byte must be unchanged.
TEST(PngDecodeFailure, FileThatCannotBeOpenedLeavesThePictureAlone) {
  TPNGObject png;
  png.LoadPngFile(testing::PngSuiteFile("basn0g08.png"));
  const std::uint8_t first = png.ColourRow(0)[0];
  testing::TempDir dir;
  const std::string missing = dir.File("missing.png");
  try {
    png.LoadPngFile(missing);
    ADD_FAILURE() << "opened";
  } catch (const Failure& f) {
    EXPECT_EQ(f.Text(), OpenFailureText(missing, ENOENT));
    EXPECT_NE(f.Text().find(missing), std::string::npos);
  }
  EXPECT_EQ(png.PictureWidth(), 32);
  EXPECT_EQ(png.ColourRow(0)[0], first);
}

TEST(PngDecodeFailure, ChunksAfterTheImageAndAfterIendAreIgnored) {
  TPNGObject png;
  // The lower-case first letter makes vlMa ancillary, so it is skipped where VLMa was refused as
  // critical. The three bytes behind IEND are too few for even a chunk header and would fail if
  // they were read as one.
  const Bytes file = Start()
                         .Chunk("cHRM", Bytes(32, 0))
                         .Chunk("vlMa", {1, 2, 3})
                         .Idat(kTwoRows)
                         .Chunk("IDAT", {0xDE, 0xAD})  // after the image data: not inflated
                         .Iend()
                         .Bytes({0xFF, 0xFF, 0x00})
                         .data();
  EXPECT_EQ(LoadOutcome(file, png), "(decoded)");
  EXPECT_EQ(png.ColourRow(1)[1], 40);
}

}  // namespace
}  // namespace velmora
