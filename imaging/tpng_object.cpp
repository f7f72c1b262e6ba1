#include "imaging/tpng_object.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>
#include <utility>

#include "base/failure.h"
#include "base/file_paths.h"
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

void TPNGObject::LoadPngFile(const std::string& path, Progress* progress) {
  ReadOnlyFile file(path);
  CreateEmptyImage();
  // The decoder reads the file once, in order (a second reading after a
  // rewind is not counted twice): the bytes read tell how far it has come.
  ProgressPart reading(progress, 0, 1);
  std::int64_t total = 0;
  if (progress != nullptr) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(FileSystemPath(path), ec);
    if (!ec) total = static_cast<std::int64_t>(size);  // not a regular file: no share to tell
  }
  std::int64_t read = 0;
  try {
    DecodePng(PngFileSource{[&](std::uint8_t* buffer, std::size_t size) {
                              const std::size_t got = file.ReadSome(buffer, size);
                              read += static_cast<std::int64_t>(got);
                              reading.Advance(std::min(read, total), total);
                              return got;
                            },
                            [&] {
                              file.Rewind();
                              read = 0;
                            }},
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
