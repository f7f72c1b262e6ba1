/*
 * Decodes a PNG through libpng into two views of the same pixels: raw samples at the file's bit
 * depth, and RGBA widened to 16 bits. The header fields are read first, then the transforms are
 * set, the whole image is read into one buffer, and a per-pixel loop fills both arrays. A libpng
 * error surfaces as an exception, which unwinds through the local owners that release the file and
 * the libpng structs.
 */
#include "tests/support/png_oracle.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace velmora::testing {
namespace {

// libpng requires that an error handler does not return; throwing meets that and carries the
// message to the caller.
[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  (void)png;
  throw std::runtime_error(std::string("libpng: ") + message);
}
void OnWarning(png_structp, png_const_charp) {}

}  // namespace

OracleImage OracleDecode(const std::string& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) throw std::runtime_error("cannot open " + path);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  png_infop info = png_create_info_struct(png);
  // Holds the addresses of both pointers because png_destroy_read_struct takes them that way.
  // Declared after the file, it is destroyed first, so libpng lets go before the file is closed.
  struct Cleanup {
    png_structp* png;
    png_infop* info;
    ~Cleanup() { png_destroy_read_struct(png, info, nullptr); }
  } cleanup{&png, &info};
  png_init_io(png, file.get());
  // Both critical and ancillary chunks with a bad checksum become errors; by default libpng only
  // warns about ancillary ones.
  png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
  png_read_info(png, info);

  OracleImage img;
  img.width = png_get_image_width(png, info);
  img.height = png_get_image_height(png, info);
  img.bit_depth = png_get_bit_depth(png, info);
  img.colour_type = png_get_color_type(png, info);
  img.interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  img.channels = png_get_channels(png, info);

  // The transforms must precede png_read_update_info, which makes the row size below reflect them.
  png_set_packing(png);                        // one sample per byte below 8 bits
  if (img.bit_depth == 16) png_set_swap(png);  // little-endian 16-bit in memory
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const std::size_t rowbytes = png_get_rowbytes(png, info);
  std::vector<std::uint8_t> buffer(rowbytes * img.height);
  std::vector<png_bytep> rows(img.height);
  for (std::uint32_t y = 0; y < img.height; ++y) rows[y] = buffer.data() + y * rowbytes;
  png_read_image(png, rows.data());

  png_colorp palette = nullptr;
  int palette_size = 0;
  if (img.colour_type == PNG_COLOR_TYPE_PALETTE) png_get_PLTE(png, info, &palette, &palette_size);

  const int ch = img.channels;
  const bool wide = img.bit_depth == 16;
  img.samples.resize(static_cast<std::size_t>(img.width) * img.height * ch);
  img.rgba.resize(static_cast<std::size_t>(img.width) * img.height * 4);
  // Largest sample at the file's depth: 15 for 4 bits, 255 for 8.
  const int max = (1 << img.bit_depth) - 1;
  for (std::uint32_t y = 0; y < img.height; ++y) {
    for (std::uint32_t x = 0; x < img.width; ++x) {
      std::uint16_t s[4] = {0, 0, 0, 0};
      for (int c = 0; c < ch; ++c) {
        const std::size_t i = static_cast<std::size_t>(x) * ch + c;
        // The swap put the low byte first, so bytes 0x34, 0x12 give 0x1234.
        s[c] = wide ? static_cast<std::uint16_t>(rows[y][2 * i] | (rows[y][2 * i + 1] << 8))
                    : rows[y][i];
        img.samples[(static_cast<std::size_t>(y) * img.width + x) * ch + c] = s[c];
      }
      auto widen = [&](std::uint16_t v) -> std::uint16_t {
        // At 4 bits, 15 * 65535 / 15 gives 65535. Even 65535 * 65535 still fits in 32 unsigned
        // bits.
        return static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) * 65535u / max);
      };
      std::uint16_t* out = &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
      switch (img.colour_type) {
        case PNG_COLOR_TYPE_GRAY:
          out[0] = out[1] = out[2] = widen(s[0]);
          out[3] = 65535;
          break;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
          out[0] = out[1] = out[2] = widen(s[0]);
          out[3] = widen(s[1]);
          break;
        case PNG_COLOR_TYPE_RGB:
          out[0] = widen(s[0]), out[1] = widen(s[1]), out[2] = widen(s[2]), out[3] = 65535;
          break;
        case PNG_COLOR_TYPE_RGB_ALPHA:
          out[0] = widen(s[0]), out[1] = widen(s[1]), out[2] = widen(s[2]), out[3] = widen(s[3]);
          break;
        case PNG_COLOR_TYPE_PALETTE:
          // An index beyond the palette keeps the zeros from resize, so it comes out as opaque
          // black.
          if (s[0] < palette_size) {
            out[0] = static_cast<std::uint16_t>(palette[s[0]].red * 257);
            out[1] = static_cast<std::uint16_t>(palette[s[0]].green * 257);
            out[2] = static_cast<std::uint16_t>(palette[s[0]].blue * 257);
          }
          out[3] = 65535;
          break;
      }
    }
  }
  // Reads on to the end of the file's chunks, so an error after the pixel data also throws.
  png_read_end(png, nullptr);
  return img;
}

}  // namespace velmora::testing
