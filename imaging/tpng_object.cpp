#include "imaging/tpng_object.h"

#include <memory>
#include <new>
#include <utility>

#include "base/failure.h"
#include "base/read_only_file.h"
#include "imaging/decode/png_decoder.h"
#include "imaging/png_messages.h"

namespace velmora {

void TPNGObject::CreateEmptyImage() {
  // The compression level is a setting of the component, not of its picture.
  const int level = picture_.compression_level;
  MemoryBudget memory = picture_.memory;
  picture_ = Picture{};
  picture_.gamma = IdentityGamma();
  picture_.compression_level = level;
  picture_.memory = std::move(memory);
}

void TPNGObject::LoadPngFile(const std::string& path) {
  ReadOnlyFile file(path);
  CreateEmptyImage();
  try {
    DecodePng(PngFileSource{[&file](std::uint8_t* buffer, std::size_t size) {
                              return file.ReadSome(buffer, size);
                            },
                            [&file] { file.Rewind(); }},
              picture_);
  } catch (const std::bad_alloc&) {
    throw Failure(png_messages::kOutOfMemory);
  }
}

std::uint8_t* TPNGObject::ColourRow(std::int32_t r) {
  if (!picture_.has_header) throw Failure(png_messages::kNoValidHeader);
  return picture_.colour.data() +
         static_cast<std::ptrdiff_t>(r) * static_cast<std::ptrdiff_t>(picture_.colour_stride);
}

const std::uint8_t* TPNGObject::ColourRow(std::int32_t r) const {
  return const_cast<TPNGObject*>(this)->ColourRow(r);
}

std::uint8_t* TPNGObject::AlphaRow(std::int32_t r) {
  if (!picture_.has_header) throw Failure(png_messages::kNoValidHeader);
  if (!picture_.HasAlphaRows()) return nullptr;
  return picture_.alpha.data() + static_cast<std::ptrdiff_t>(r) * picture_.width;
}

const std::uint8_t* TPNGObject::AlphaRow(std::int32_t r) const {
  return const_cast<TPNGObject*>(this)->AlphaRow(r);
}

}  // namespace velmora
