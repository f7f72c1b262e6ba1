#pragma once
// libpng, the peer the decoding benchmarks measure against: a whole file
// decoded to libpng's own row layout (RGBA, 16-bit samples big-endian,
// Adam7 undone), with nothing converted.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::bench {

inline void DecodeWithLibpng(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw std::runtime_error("cannot open " + path);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_read_info(png, info);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const std::size_t rowbytes = png_get_rowbytes(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  std::vector<png_byte> image(rowbytes * height);
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = image.data() + y * rowbytes;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  benchmark::DoNotOptimize(image.data());
}

}  // namespace velmora::bench
