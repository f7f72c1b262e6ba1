// Making blank pictures and writing pictures as PNG files.
#include <stdexcept>
#include <vector>

#include "base/atomic_file.h"
#include "base/failure.h"
#include "imaging/png_band_writer.h"
#include "imaging/png_messages.h"
#include "imaging/tpng_object.h"

namespace velmora {
namespace {

const std::string kNothingToSave =
    "The \"Portable Network Graphics\" image could not be saved because its width or height is "
    "less than 1 pixel.";

}  // namespace

void TPNGObject::MakeBlank(int colour_type, int bit_depth, std::int32_t width,
                           std::int32_t height) {
  if (!IsValidTypeAndDepth(colour_type, bit_depth)) {
    throw Failure(png_messages::kInvalidImageType);
  }
  // Built aside and adopted whole, so running out of memory changes nothing.
  Picture blank;
  blank.has_header = true;
  blank.width = width;
  blank.height = height;
  blank.colour_type = static_cast<ColourType>(colour_type);
  blank.bit_depth = bit_depth;
  blank.gamma = IdentityGamma();
  blank.memory = picture_.memory;
  // The export copies cells into it band by band, slot by slot: scattered writes.
  AllocateRows(blank, FirstWrites::kScattered);
  picture_ = std::move(blank);
}

void TPNGObject::SetCompressionLevel(int level) {
  if (level < 0 || level > 9) throw std::invalid_argument("compression level must be 0 to 9");
  picture_.compression_level = level;
}

void TPNGObject::SavePngFile(const std::string& path, const FileWriteOptions& writing) const {
  CheckCanSave();
  AtomicFile file(path, writing);
  SavePng(file);
  file.Commit();
}

void TPNGObject::CheckCanSave() const {
  if (!picture_.has_header) throw Failure(png_messages::kNoValidHeader);
  if (picture_.width < 1 || picture_.height < 1) throw Failure(kNothingToSave);
  const bool paletted = picture_.colour_type == ColourType::kPalette;
  // A palette picture cannot be written without the palette its indices name.
  if (paletted && (picture_.palette.empty() || picture_.palette.size() > 256)) {
    throw Failure(png_messages::kInvalidPalette);
  }
}

void TPNGObject::SavePng(AtomicFile& file, Progress* progress) const {
  CheckCanSave();
  PngBandWriter writer(file, picture_, picture_.height, progress);
  writer.WriteRows(picture_, picture_.height);
  writer.Finish();
}

}  // namespace velmora
