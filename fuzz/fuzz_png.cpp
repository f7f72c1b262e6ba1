// Reads arbitrary bytes as a sprite sheet file: the sheet either loads whole,
// with a preview copy of its size whose every row can be read, or fails with
// one of the component's own texts and stays empty.
#include <zlib.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "base/file_errors.h"
#include "core/base_pattern_sheet.h"
#include "fuzz/fuzz_support.h"
#include "imaging/bitmap.h"
#include "imaging/png_format.h"
#include "imaging/png_messages.h"

namespace {

namespace msg = velmora::png_messages;
using velmora::BasePatternSheet;
using velmora::ColourType;
using velmora::Transparency;

bool IsComponentText(const std::string& text) {
  for (const std::string* known :
       {&msg::kInvalidSignature, &msg::kUnexpectedEnd, &msg::kIhdrNotFirst, &msg::kNotSupported,
        &msg::kUnknownCritical, &msg::kCrcError, &msg::kIhdrCorrupted, &msg::kSizeExceeded,
        &msg::kUnknownCompression, &msg::kUnknownInterlace, &msg::kInvalidPalette,
        &msg::kMissingImageParts, &msg::kNoImageData, &msg::kNoSuchPaletteEntry,
        &msg::kOutOfResources, &msg::kOutOfMemory, &velmora::kNoSystemResourcesText}) {
    if (text == *known) return true;
  }
  // The preview bitmap that cannot be made gives the system's reason.
  if (text == velmora::SystemReason(ENOMEM)) return true;
  // These two carry a reason on a second line: zlib's, or what was not supported.
  for (const std::string& prefix : {msg::kDecompressFailed + msg::kCrLf + " Description: ",
                                    msg::kNotSupported + msg::kCrLf + "("}) {
    if (text.starts_with(prefix) && text.size() > prefix.size()) return true;
  }
  return false;
}

// Sums bytes so that reading them cannot be optimised away; a read past a
// row's end is caught by the address sanitizer.
unsigned Touch(const std::uint8_t* p, std::size_t n) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += p[i];
  return sum;
}

void CheckLoadedSheet(const BasePatternSheet& sheet) {
  const velmora::TPNGObject& image = sheet.Image();
  const std::int32_t width = sheet.Width();
  const std::int32_t height = sheet.Height();
  FUZZ_CHECK(width >= 1 && height >= 1 && width <= 65535 && height <= 65535);
  FUZZ_CHECK(sheet.HasPreview());
  FUZZ_CHECK(sheet.Preview()->Width() == width && sheet.Preview()->Height() == height);
  FUZZ_CHECK(sheet.Preview()->Depth() == 24);
  FUZZ_CHECK(sheet.IsAlphaSheet() == (image.AlphaRow(0) != nullptr));

  const bool exact_rgb =
      image.Type() == ColourType::kRgb && image.TransparencyKind() == Transparency::kNone;
  volatile unsigned sink = 0;
  for (std::int32_t r = 0; r < height; ++r) {
    const std::uint8_t* colour = image.ColourRow(r);
    sink = sink + Touch(colour, image.ColourStride());
    if (const std::uint8_t* alpha = image.AlphaRow(r)) sink = sink + Touch(alpha, width);
    const std::uint8_t* preview = sheet.PreviewRow(r);
    sink = sink + Touch(preview, static_cast<std::size_t>(width) * 3);
    // Without transparency an RGB sheet's preview copy is its colour rows.
    if (exact_rgb) {
      FUZZ_CHECK(std::string_view(reinterpret_cast<const char*>(colour), width * 3) ==
                 std::string_view(reinterpret_cast<const char*>(preview), width * 3));
    }
  }
  const velmora::Rgb key = sheet.KeyColour();
  const std::uint8_t* top = sheet.PreviewRow(0);
  FUZZ_CHECK(key.b == top[0] && key.g == top[1] && key.r == top[2]);
}

// The component itself, after a failed decode, keeps what it had decoded:
// either nothing (empty) or the header's size with rows that can all be read.
void CheckFailedImage(const std::string& path, const std::string& text) {
  velmora::TPNGObject image;
  try {
    image.LoadPngFile(path);
  } catch (const velmora::Failure& failure) {
    FUZZ_CHECK(failure.Text() == text);
  }
  if (!image.HasHeader()) {
    FUZZ_CHECK(image.PictureWidth() == 0 && image.PictureHeight() == 0);
    return;
  }
  const std::int32_t width = image.PictureWidth();
  const std::int32_t height = image.PictureHeight();
  FUZZ_CHECK(width >= 1 && height >= 1 && width <= 65535 && height <= 65535);
  // Untouched rows of a huge picture are not read: that would make them real.
  if (image.ColourStride() * static_cast<std::size_t>(height) > (8u << 20)) return;
  volatile unsigned sink = 0;
  for (std::int32_t r = 0; r < height; ++r) {
    sink = sink + Touch(image.ColourRow(r), image.ColourStride());
    if (const std::uint8_t* alpha = image.AlphaRow(r)) sink = sink + Touch(alpha, width);
  }
}

// Gives every whole chunk its right CRC. Mutated chunk data would otherwise
// nearly always stop at the CRC check, and the fuzzer would seldom reach the
// header, palette and image data behind it.
void MendChunkCrcs(std::vector<std::uint8_t>& file) {
  std::size_t at = 8;
  while (at + 12 <= file.size()) {
    const std::size_t length = velmora::ReadBe32(&file[at]);
    if (length > file.size() - at - 12) return;
    const std::uint32_t crc =
        static_cast<std::uint32_t>(crc32(0, &file[at + 4], static_cast<uInt>(length + 4)));
    velmora::PutBe32(&file[at + 8 + length], crc);
    at += length + 12;
  }
}

}  // namespace

// Inputs of even size get their chunk CRCs mended; odd ones are read as they
// are, so that CRC failures stay in reach too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> file(data, data + size);
  if (size % 2 == 0) MendChunkCrcs(file);
  const std::string path = velmora::fuzzing::ScratchFolder() + "/sheet.png";
  velmora::fuzzing::WriteWhole(path, file.data(), file.size());
  BasePatternSheet sheet;
  try {
    sheet.LoadSheet(path);
  } catch (const velmora::Failure& failure) {
    if (!IsComponentText(failure.Text())) {
      std::fprintf(stderr, "unexpected failure text: %s\n", failure.what());
      std::abort();
    }
    // All or nothing: a failed load leaves the new sheet empty.
    FUZZ_CHECK(!sheet.HasPreview() && sheet.Width() == 0 && sheet.Height() == 0);
    CheckFailedImage(path, failure.Text());
    return 0;
  }
  CheckLoadedSheet(sheet);
  return 0;
}
