#pragma once
// The PNG image component: decodes a PNG file into colour and alpha rows,
// makes blank pictures, writes them as PNG and draws them into a bitmap.
//
// Row layout, rows counted from the top, each colour row padded to a
// multiple of 4 bytes:
//   grey 1/4/8 bits      one grey index per pixel at 1, 4 or 8 bits, packed
//                        as in PNG (leftmost pixel in the high bits)
//   grey 2 bits          4 bits per pixel, index = 5 x sample
//   grey 16 bits         8 bits per pixel: the sample's high byte
//   RGB 8/16 bits        B, G, R bytes, gamma table applied (to the high byte)
//   palette 1/2/4/8      one palette index per pixel at 1, 4, 4 or 8 bits
//   grey+alpha 8/16      colour: 1 byte grey sample; alpha: 1 byte alpha
//   RGB+alpha 8/16       colour as RGB; alpha 1 byte
// High bytes only at 16 bits. Alpha never passes through the gamma table.
#include <cstdint>
#include <string>

#include "base/atomic_file.h"
#include "base/progress.h"
#include "imaging/bitmap.h"
#include "imaging/picture.h"

namespace velmora {

class AtomicFile;

class TPNGObject {
 public:
  TPNGObject() = default;  // an empty image, as CreateEmptyImage leaves it
  // The same, with its pictures' rows checked against `memory`.
  explicit TPNGObject(MemoryBudget memory) { picture_.memory = std::move(memory); }

  // Drops any picture: width and height 0, row access fails.
  void CreateEmptyImage();

  // Once the file is open, drops the current picture and decodes the file.
  // Throws Failure with the component's text. After a failure past the
  // header the picture keeps the new size and kind and the rows decoded so
  // far (the rest 0); a failure before an accepted header leaves it empty.
  // `progress`, if given, hears the share of the file read so far.
  void LoadPngFile(const std::string& path, Progress* progress = nullptr);

  std::int32_t PictureWidth() const { return picture_.width; }
  std::int32_t PictureHeight() const { return picture_.height; }

  // Start of row r; r is not checked. Throws Failure(kNoValidHeader) while empty.
  std::uint8_t* ColourRow(std::int32_t r);
  const std::uint8_t* ColourRow(std::int32_t r) const;
  // Start of alpha row r, or nullptr for a picture without alpha rows.
  // Throws Failure(kNoValidHeader) while empty.
  std::uint8_t* AlphaRow(std::int32_t r);
  const std::uint8_t* AlphaRow(std::int32_t r) const;

  // A picture of that kind and size with every byte 0 and default settings.
  // Throws Failure(kInvalidImageType) for a type/depth pair PNG does not allow.
  void MakeBlank(int colour_type, int bit_depth, std::int32_t width, std::int32_t height);

  // Deflate level 0 to 9 for the next save (default 7).
  void SetCompressionLevel(int level);

  // Writes the picture as PNG, replacing the file whole or not at all.
  void SavePngFile(const std::string& path, const FileWriteOptions& writing = {}) const;

  // Writes the picture as PNG into `file`, which the caller commits (with
  // other files, say). The same failures as SavePngFile. `progress`, if
  // given, hears the share of rows written.
  void SavePng(AtomicFile& file, Progress* progress = nullptr) const;

  // Sets the bitmap's depth (RenderDepth) and size and draws the picture into it
  // at (0, 0) over what it holds, by the picture's transparency kind.
  void CopyToBitmap(Bitmap& bitmap) const;
  // The same drawing at 24 bits whatever RenderDepth says: every colour as
  // decoded, none reduced to a colour table.
  void CopyToBitmapExactly(Bitmap& bitmap) const;

  // Header facts and rendering facts.
  bool HasHeader() const { return picture_.has_header; }
  ColourType Type() const { return picture_.colour_type; }
  int BitDepth() const { return picture_.bit_depth; }
  bool Interlaced() const { return picture_.interlaced; }
  Transparency TransparencyKind() const;
  // 1, 4, 8 or 24: the depth CopyToBitmap renders at.
  int RenderDepth() const;
  std::size_t ColourStride() const { return picture_.colour_stride; }
  // Whether CopyToBitmap reduces colours to a table (RenderDepth below 24).
  bool ReducesColours() const { return RenderDepth() < 24; }

  const Picture& Data() const { return picture_; }
  Picture& Data() { return picture_; }

 private:
  // Throws the failure that saving this picture would give before any byte.
  void CheckCanSave() const;
  void DrawAtDepth(Bitmap& bitmap, int depth) const;

  Picture picture_;
};

}  // namespace velmora
