#pragma once
// A picture's drawing prepared once for one rendering depth: the inks of its
// grey or palette indices and its transparent colour. CopyToBitmap draws the
// whole picture with it; the preview copy draws a band of rows at a time with
// the same code, so both give the same bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "imaging/colour_tables.h"
#include "imaging/picture.h"

namespace velmora {

class TPNGObject;

class PictureDrawing {
 public:
  // How one grey or palette index is drawn: its colour (reduced to the
  // depth's table), its alpha (255 drawn, 0 keeps the background, else
  // blended), and whether the index names a colour at all.
  struct Ink {
    Rgb colour;
    std::uint8_t alpha = 255;
    bool valid = true;
  };

  // The drawing of `image` at `depth` (1, 4, 8 or 24). The image must keep
  // its picture while the drawing is used. Throws the no-header failure
  // while the image is empty.
  PictureDrawing(const TPNGObject& image, int depth);

  // Draws rows first to end (exclusive) of the picture over what the same
  // rows of `pixels` hold (B, G, R; row 0 at `pixels`, rows `stride` bytes
  // apart). Throws the failure of a palette index without an entry.
  void Draw(std::uint8_t* pixels, std::size_t stride, std::int32_t first, std::int32_t end) const;

  // Throws the failure Draw would give on some row: a palette index, within
  // the picture's width, that names no entry.
  void CheckIndices() const;

 private:
  const Picture& picture_;
  std::vector<Ink> inks_;           // grey and palette pictures
  std::optional<Rgb> transparent_;  // RGB pictures with a colour key
};

}  // namespace velmora
