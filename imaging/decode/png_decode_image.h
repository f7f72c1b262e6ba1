#pragma once
// Inflates the image data (the IDAT payloads, in order, in pieces of any
// size) a large block at a time, unfilters each whole row against the
// previous one and writes it into the picture's rows, pass by pass for Adam7.
// For a large image the rows are made on a thread of their own, a block
// behind the inflater.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "imaging/decode/png_decode_rows.h"
#include "imaging/decode/png_inflater.h"
#include "imaging/decode/row_pages_ahead.h"
#include "imaging/decode/row_pages_beside.h"
#include "imaging/decode/rows_thread.h"
#include "imaging/picture.h"

namespace velmora::png_decode {

// Which thread unfilters the rows and writes them into the picture.
enum class RowMaking {
  kOnCallingThread,
  kOnOwnThread,  // where a thread can be had
  kOnOwnThreadWhenLarge,
};

class ImageDataDecoder {
 public:
  // `picture` has its header set and its rows allocated: all zero, or for a
  // plain image unzeroed (FirstWrites::kEveryByteInOrder), each row then
  // written whole and those after PlainRowsWritten left to the caller to clear.
  explicit ImageDataDecoder(Picture& picture, InflateLibrary library = ProgramInflater(),
                            RowMaking making = RowMaking::kOnOwnThreadWhenLarge);
  // Stops the rows' thread, if any, and keeps the inflate buffer for the
  // thread's next decode.
  ~ImageDataDecoder();
  ImageDataDecoder(const ImageDataDecoder&) = delete;
  ImageDataDecoder& operator=(const ImageDataDecoder&) = delete;

  // Decodes as many rows as the data completes; `data` is the next piece of
  // the image data, any part of an IDAT chunk's data. Throws the missing-parts
  // failure when the compressed stream ends before the last row, the
  // decompress failure when it does not inflate, and the not-supported
  // failure for an unknown row filter. Inflates nothing beyond the last row.
  void Feed(std::span<const std::uint8_t> data);

  // Whether every row of the picture has been written.
  bool Complete() const { return complete_; }

  // The rows of a plain (not interlaced) image written so far, all of them
  // before the first not written; 0 for an interlaced one. Once Flush has
  // returned or thrown.
  std::size_t PlainRowsWritten() const { return pass_ == 0 ? pass_row_ : 0; }

  // Whether the rows are made on a thread of their own.
  bool RowsOnOwnThread() const { return rows_thread_ != nullptr; }
  // Whether the back half of the rows' pages is backed on a spare thread.
  bool BacksRowsBeside() const { return pages_beside_ != nullptr; }

  // Writes every row the data given so far completes, the rows that wait
  // for the ones after them (Paeth rows, made four or two at a time) among
  // them, so that a load that fails leaves every row its data completed.
  // Throws only where the rows' thread met a failure in that data: being
  // earlier in the file, it is the one to report.
  void Flush();

  // Waits for the thread backing the rows' pages beside the writes, before
  // the rows not written are cleared: it reads them.
  void StopBackingBeside() { pages_beside_.reset(); }

 private:
  // Starts the rows' thread with the blocks it and the inflater pass
  // between them; stays on the calling thread where none can be had.
  void StartRowsThread();
  // Feed on one thread, and with the rows on a thread of their own.
  void FeedOnCallingThread();
  void FeedRowsThread();
  // Hands the block being filled, if it holds any bytes, to the rows' thread.
  void GiveFilling();
  // On the rows' thread: puts the rows left from the last block in front of
  // this one's bytes, takes its buffer as the inflated bytes and makes rows
  // of them; the buffer given back is the one before.
  void TakeBlock(InflatedBlock& block);
  // Starts backing the rows' pages ahead of the writes, for a large plain image.
  void BackRowsAhead();
  // Moves on to the next pass holding pixels; sets complete_ after the last.
  void StartPass(int pass);
  // Turns the whole rows of the inflated bytes from `from` on into picture
  // rows and keeps what is left for the next inflate: part of a row, after
  // up to three whole Paeth rows waiting to be made together with the rows
  // after them.
  void TakeRows(std::size_t from = 0);
  // Drops the first `used` inflated bytes, made into rows.
  void DropTaken(std::size_t used);
  // Writes row_ into the picture, makes it the row above the next, and
  // moves on to the next row.
  void EmitRow();
  // Writes a None row straight from the inflated bytes, which stay the row
  // above the next until KeepAbove, and moves on to the next row.
  void EmitNoneRow(const std::uint8_t* unfiltered);
  // Copies a None row left in the inflated bytes into prev_, before a filter
  // reads the row above or the inflated bytes move.
  void KeepAbove() noexcept;
  // Writes the unfiltered row of the current pass and row into the picture.
  void WriteRow(const std::uint8_t* unfiltered);
  // Moves on to the next row of the pass, or the next pass.
  void NextRow();

  Picture& picture_;
  ImageInflater inflater_;
  RowWriter writer_ = nullptr;
  int bits_per_pixel_ = 0;  // in the file
  std::size_t filter_bpp_ = 1;
  bool paeth_pairs_ = false;  // whether Paeth rows are made two or four at a time
  bool waiting_ = false;      // whole Paeth rows wait at the front

  // Inflated bytes not yet made into rows: inflated_[0, inflated_end_), in
  // room for the widest row and a whole inflate beside it.
  std::unique_ptr<std::uint8_t[]> inflated_;
  std::size_t inflated_room_ = 0;
  std::size_t inflated_size_ = 0;  // of the whole buffer, the slack after the room included
  std::size_t inflated_end_ = 0;
  // Bytes of image data (filter bytes and rows of every pass) not yet inflated.
  std::uint64_t left_to_inflate_ = 0;

  // Five unfiltered rows, each with kPad zero bytes in front: the row
  // being made, the one above it, and room for the rows after when two or
  // four are made at once.
  std::unique_ptr<std::uint8_t[]> rows_;
  std::uint8_t* row_ = nullptr;
  std::uint8_t* prev_ = nullptr;
  std::uint8_t* next_ = nullptr;
  std::uint8_t* later_[2] = {};
  // The row above when it is a None row still in the inflated bytes (not
  // copied into prev_); null when prev_ holds it.
  const std::uint8_t* above_ = nullptr;

  int pass_ = 0;  // 0 for a plain image, 1 to 7 for the Adam7 passes
  std::uint32_t pass_width_ = 0;
  std::uint32_t pass_height_ = 0;
  std::uint32_t pass_row_ = 0;
  std::size_t row_bytes_ = 0;  // of the current pass, without the filter byte
  bool complete_ = false;
  // The bytes at the end of each colour row that a writer may OR into or
  // leave as padding, cleared before the row is written where the rows may
  // hold old bytes; 0 where they are zero already.
  std::size_t row_end_cleared_ = 0;

  // A large plain image's rows backed ahead of the writes; null for others.
  std::unique_ptr<RowPagesAhead> pages_ahead_;
  // A smaller plain image's back half of fresh rows, backed beside the
  // writes of the front half; null for others.
  std::unique_ptr<RowPagesBeside> pages_beside_;

  // With the rows on their own thread: the block the inflater fills, its
  // bytes from block_front_ on; the room in front takes the bytes the rows
  // left from the block before. The rows' state above belongs to that
  // thread from the first block given until it is drained.
  InflatedBlock filling_;
  std::size_t block_front_ = 0;
  // Last: stopped before the rest goes.
  std::unique_ptr<RowsThread> rows_thread_;
};

}  // namespace velmora::png_decode
