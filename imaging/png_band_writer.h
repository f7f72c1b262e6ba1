#pragma once
// Writes a PNG file a band of rows at a time, so that a picture taller than
// is ever held can be written: each band is a picture of the file's width
// and kind whose rows are the file's next ones. The rows are encoded and
// streamed as TPNGObject::SavePng streams a whole picture, to the same bytes.
#include <cstdint>
#include <vector>

#include "base/atomic_file.h"
#include "base/progress.h"
#include "imaging/picture.h"
#include "imaging/png_encoder.h"

namespace velmora {

class PngBandWriter {
 public:
  // A file of `height` rows of the width, colour type, bit depth, palette
  // and compression level of `kind` (whose rows are not read); writes the
  // signature and the header at once. The failures of PngStreamWriter and
  // of writing `file`. `progress`, if given, hears the share of the rows
  // written.
  PngBandWriter(AtomicFile& file, const Picture& kind, std::int32_t height,
                Progress* progress = nullptr);

  // The first `rows` rows of `band`, a picture of the kind given, as the
  // file's next rows.
  void WriteRows(const Picture& band, std::int32_t rows);
  // Ends the file once all its rows are written.
  void Finish();

 private:
  class FileSink : public ByteSink {
   public:
    explicit FileSink(AtomicFile& file) : file_(file) {}
    void Write(const void* data, std::size_t size) override { file_.Write(data, size); }

   private:
    AtomicFile& file_;
  };

  FileSink sink_;
  std::vector<std::uint8_t> row_;  // one row as PNG samples
  PngStreamWriter writer_;
  ProgressPart progress_;
  std::int32_t height_;
  std::int32_t written_ = 0;
};

}  // namespace velmora
