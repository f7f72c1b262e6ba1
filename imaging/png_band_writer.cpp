/*
 * Streams a PNG from successive bands, encoding one row at a time into a single reused buffer and
 * passing it to the stream writer. The count of rows written runs on across bands, so they must
 * come in file order, with Finish after the last.
 */
#include "imaging/png_band_writer.h"

#include <span>

#include "imaging/png_encode_rows.h"

namespace velmora {
namespace {

// The height comes separately because that of `kind` need not be the file's.
PngHeader HeaderOf(const Picture& kind, std::int32_t height) {
  PngHeader header = EncodingHeaderFor(kind);
  header.height = static_cast<std::uint32_t>(height);
  return header;
}

std::span<const Rgb> PaletteOf(const Picture& kind) {
  if (kind.colour_type != ColourType::kPalette) return {};
  return kind.palette;
}

}  // namespace

PngBandWriter::PngBandWriter(AtomicFile& file, const Picture& kind, std::int32_t height,
                             Progress* progress)
    : sink_(file),
      row_(PngRowBytes(static_cast<std::uint32_t>(kind.width),
                       PngBitsPerPixel(static_cast<int>(kind.colour_type), kind.bit_depth))),
      writer_(sink_, HeaderOf(kind, height), kind.compression_level, PaletteOf(kind)),
      progress_(progress, 0, 1),
      height_(height) {}

// `r` restarts with each band while written_ carries on: after a band of 100 rows, the next one's
// first row reports 101.
void PngBandWriter::WriteRows(const Picture& band, std::int32_t rows) {
  for (std::int32_t r = 0; r < rows; ++r) {
    EncodeRow(band, r, row_.data());
    writer_.WriteRow(row_.data());
    progress_.Advance(++written_, height_);
  }
}

void PngBandWriter::Finish() { writer_.Finish(); }

}  // namespace velmora
