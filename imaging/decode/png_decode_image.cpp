#include "imaging/decode/png_decode_image.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "base/failure.h"
#include "base/page_backing.h"
#include "base/zeroed_pages.h"
#include "imaging/decode/png_decode_unfilter.h"
#include "imaging/png_messages.h"

namespace velmora::png_decode {

namespace {

// Room in front of each unfiltered row for the zero "pixel to the left"; 16
// keeps the rows themselves 16-byte aligned.
constexpr std::size_t kPad = 16;
static_assert(kPad >= kMaxFilterBpp);

// Each inflate offers about this much room: large blocks keep the inflater
// in its fast loops, and stay in the processor's cache until unfiltered.
constexpr std::size_t kInflateBlock = 256 * 1024;

// A colour row's padding (under 4 bytes) and its last two bytes, which the
// writers of packed rows OR into, lie within its last 8 bytes.
constexpr std::size_t kRowEndCleared = 8;

// Pictures whose rows take at least this much have their pages backed ahead
// of the writes on a thread of their own; smaller ones are backed at once.
constexpr std::size_t kLeastBytesBackedAhead = std::size_t{16} << 20;
// Of those, rows of this much have the back half backed on a spare thread
// while the front half is written: on a virtual machine where the first
// touch of a page traps to the host, a 2048 x 2048 1-bit sheet's 512 KiB of
// fresh rows took 0.55 ms of a 1.1 ms cold load, and about 0.1 ms less with
// the halves overlapping. Rows of nearly a huge page or more come on huge
// pages where the system has them, whose one fault backs 2 MiB: a thread
// there would only contend for it (a 2 MiB load took 0.1 ms longer).
constexpr std::size_t kLeastBytesBackedBeside = std::size_t{256} << 10;
constexpr std::size_t kMostBytesBackedBeside = std::size_t{1536} << 10;

// Image data of at least this much has its rows made on a thread of their
// own: below it, starting the thread, the hand-overs and the blocks' fresh
// pages cost more than the overlap saves (a 4 MiB palette image took a
// quarter more processor time for no shorter decode).
constexpr std::uint64_t kLeastBytesOnRowsThread = std::uint64_t{8} << 20;
// ... and only where the processors are enough for the inflater, the code
// check's walk and the rows each to have one, with one to spare for the
// pages backed ahead and the program: on two, the three busy threads take
// turns on the inflater's processor, and a 4096 x 4096 sheet's load took
// 0.14 s instead of 0.08.
constexpr unsigned kLeastProcessorsForRowsThread = 4;
// Each block handed to the rows' thread holds as much as an inflate on one
// thread: a wake costs tens of microseconds, a block hundreds to inflate,
// and larger blocks would raise the memory a decode peaks at.
constexpr std::size_t kRowsThreadBlock = kInflateBlock;
// The blocks passed between the threads: one being filled and one given;
// the rows' own is a third.
constexpr int kRowsThreadBlocks = 2;
// Rows the row loop may leave for the next block, part of one among them.
constexpr std::size_t kMostRowsLeft = 4;

struct Pass {
  std::uint32_t x0, y0, dx, dy;
};
// Index 0 is the whole image; 1 to 7 are the Adam7 passes.
constexpr Pass kPasses[8] = {{0, 0, 1, 1}, {0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8},
                             {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

std::uint32_t PassExtent(std::uint32_t size, std::uint32_t start, std::uint32_t step) {
  return size > start ? (size - start + step - 1) / step : 0;
}

// Zeroed bytes, or the out-of-memory failure.
std::unique_ptr<std::uint8_t[]> ZeroedBytes(std::size_t size) {
  std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[size]());
  if (!bytes) throw Failure(png_messages::kOutOfMemory);
  return bytes;
}

// The inflate buffer of the last decode on this thread, kept for the next
// one: its pages are then touched already. Only buffers up to
// kMostScratchKept are kept.
constexpr std::size_t kMostScratchKept = std::size_t{1} << 20;
struct KeptScratch {
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t size = 0;
};
thread_local KeptScratch kept_scratch;

// At least `size` bytes, not zeroed: inflated bytes are written before they
// are read, and what the vector unfilters and row writers (which take None
// rows straight from here) read past a row's end only lands past the row's
// end. The out-of-memory failure where there is no memory.
std::unique_ptr<std::uint8_t[]> ScratchBytes(std::size_t size, std::size_t& got) {
  if (kept_scratch.size >= size) {
    got = kept_scratch.size;
    kept_scratch.size = 0;
    return std::move(kept_scratch.bytes);
  }
  std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[size]);
  if (!bytes) throw Failure(png_messages::kOutOfMemory);
  got = size;
  return bytes;
}

// Keeps `bytes` for the thread's next decode where they are the most worth keeping.
void KeepScratch(std::unique_ptr<std::uint8_t[]>& bytes, std::size_t size) {
  if (size <= kMostScratchKept && size > kept_scratch.size) {
    kept_scratch.bytes = std::move(bytes);
    kept_scratch.size = size;
  }
}

// Whether rows are in a block the process had before, whose pages are
// backed: its middle and last pages are. Empty rows need nothing.
bool BackedAlready(const ZeroedBuffer& rows) {
  return rows.empty() || (PageIsBacked(rows.data() + rows.size() / 2) &&
                          PageIsBacked(rows.data() + rows.size() - 1));
}

}  // namespace

ImageDataDecoder::~ImageDataDecoder() {
  rows_thread_.reset();
  KeepScratch(inflated_, inflated_size_);
}

ImageDataDecoder::ImageDataDecoder(Picture& picture, InflateLibrary library, RowMaking making)
    : picture_(picture), inflater_(library) {
  // The gamma table cannot change while the image data runs: any chunk between
  // IDAT chunks ends the image data.
  writer_ = RowWriterFor(picture.colour_type, picture.bit_depth, picture.gamma == IdentityGamma());
  bits_per_pixel_ = PngBitsPerPixel(static_cast<int>(picture.colour_type), picture.bit_depth);
  filter_bpp_ = PngPixelDistance(bits_per_pixel_);
  paeth_pairs_ = UnfiltersPaethPairs(filter_bpp_);

  const auto width = static_cast<std::uint32_t>(picture.width);
  const auto height = static_cast<std::uint32_t>(picture.height);
  const int first_pass = picture.interlaced ? 1 : 0;
  const int last_pass = picture.interlaced ? 7 : 0;
  for (int p = first_pass; p <= last_pass; ++p) {
    const std::uint32_t w = PassExtent(width, kPasses[p].x0, kPasses[p].dx);
    const std::uint32_t h = PassExtent(height, kPasses[p].y0, kPasses[p].dy);
    if (w == 0 || h == 0) continue;
    left_to_inflate_ += static_cast<std::uint64_t>(h) * (PngRowBytes(w, bits_per_pixel_) + 1);
  }
  inflater_.ExpectOutput(left_to_inflate_);

  // Room for two rows of the widest pass, the whole width, beside an
  // inflate: a Paeth row waiting for the next and part of that one. With
  // room for one only, rows wider than an inflate left no room at all, and
  // the inflate loop would never end.
  const std::size_t widest = PngRowBytes(width, bits_per_pixel_);
  inflated_room_ = CheckedAdd(CheckedMul(CheckedAdd(widest, 1), 2), kInflateBlock);
  inflated_ = ScratchBytes(CheckedAdd(inflated_room_, kRowSlack), inflated_size_);
  const std::size_t row_buffer = CheckedAdd(CheckedAdd(widest, kPad), kRowSlack);
  rows_ = ZeroedBytes(CheckedMul(row_buffer, 5));
  row_ = rows_.get();
  prev_ = rows_.get() + row_buffer;
  next_ = rows_.get() + 2 * row_buffer;
  later_[0] = rows_.get() + 3 * row_buffer;
  later_[1] = rows_.get() + 4 * row_buffer;
  // A packed row's last byte, and a 2-bit row's last two, are ORed into;
  // the padding after them is never written.
  if (picture.colour.MayHoldOldBytes()) {
    row_end_cleared_ = std::min<std::size_t>(picture.colour_stride, kRowEndCleared);
  }
  StartPass(first_pass);
  BackRowsAhead();
  if (making == RowMaking::kOnOwnThread ||
      (making == RowMaking::kOnOwnThreadWhenLarge && left_to_inflate_ >= kLeastBytesOnRowsThread &&
       std::thread::hardware_concurrency() >= kLeastProcessorsForRowsThread)) {
    block_front_ = CheckedMul(CheckedAdd(widest, 1), kMostRowsLeft);
    StartRowsThread();
  }
}

void ImageDataDecoder::StartRowsThread() {
  const std::size_t block_size = CheckedAdd(CheckedAdd(block_front_, kRowsThreadBlock), kRowSlack);
  // One more block than the thread passes: the rows' own inflated bytes.
  std::vector<InflatedBlock> blocks;
  for (int i = 0; i <= kRowsThreadBlocks; ++i) {
    InflatedBlock block;
    block.bytes.reset(new (std::nothrow) std::uint8_t[block_size]);
    if (!block.bytes) return;  // the rows stay on the calling thread, in less memory
    block.size = block_size;
    blocks.push_back(std::move(block));
  }
  InflatedBlock own = std::move(blocks.back());
  blocks.pop_back();
  try {
    rows_thread_ = std::make_unique<RowsThread>([this](InflatedBlock& block) { TakeBlock(block); },
                                                std::move(blocks));
  } catch (const std::system_error&) {
    return;  // no thread to be had: the rows are made on the calling thread
  }
  // Every buffer passed is a whole block, the rows' own among them.
  KeepScratch(inflated_, inflated_size_);
  inflated_ = std::move(own.bytes);
  inflated_size_ = own.size;
}

void ImageDataDecoder::BackRowsAhead() {
  const std::size_t colour_bytes = picture_.colour_stride;
  const std::size_t alpha_bytes =
      picture_.alpha.empty() ? 0 : static_cast<std::size_t>(picture_.width);
  const auto rows = static_cast<std::uint32_t>(picture_.height);
  const std::size_t bytes = (colour_bytes + alpha_bytes) * rows;
  // Rows in a block the process had before are backed already: asking again
  // would only walk their pages, and a thread would only start, wake and
  // find every page backed (about 2 ms of a 4096 x 4096 RGB load on a
  // virtual machine).
  if (BackedAlready(picture_.colour) && BackedAlready(picture_.alpha)) return;
  // Rows written front to back only: an interlaced image's first passes
  // reach every part of the picture at once.
  const bool in_order = !picture_.interlaced && std::thread::hardware_concurrency() >= 2;
  std::uint8_t* const alpha = alpha_bytes == 0 ? nullptr : picture_.alpha.data();
  if (bytes >= kLeastBytesBackedAhead) {
    if (!in_order) return;
    try {
      pages_ahead_ = std::make_unique<RowPagesAhead>(picture_.colour.data(), colour_bytes, alpha,
                                                     alpha_bytes, rows);
    } catch (const std::system_error&) {
      // No thread to be had: the writes back the pages.
    }
    return;
  }
  // A smaller picture's fresh pages are backed now, in one call each for
  // the colour and alpha rows: where a first touch is dear the system backs
  // them for about half of one fault a page, and a file that
  // declares such a picture costs at most its rows anyway.
  std::uint32_t front_rows = rows;
  if (bytes >= kLeastBytesBackedBeside && bytes <= kMostBytesBackedBeside && in_order &&
      BacksPagesAhead()) {
    try {
      pages_beside_ = std::make_unique<RowPagesBeside>(picture_.colour.data(), colour_bytes, alpha,
                                                       alpha_bytes, rows / 2, rows);
      front_rows = rows / 2;
    } catch (const std::system_error&) {
      // No thread to be had: all of them are backed here.
    }
  }
  if (!BackedAlready(picture_.colour)) {
    BackPagesNow(picture_.colour.data(), front_rows * colour_bytes);
  }
  if (!BackedAlready(picture_.alpha)) BackPagesNow(alpha, front_rows * alpha_bytes);
}

void ImageDataDecoder::StartPass(int pass) {
  for (; pass <= 7; ++pass) {
    const Pass& p = kPasses[pass];
    pass_width_ = PassExtent(static_cast<std::uint32_t>(picture_.width), p.x0, p.dx);
    pass_height_ = PassExtent(static_cast<std::uint32_t>(picture_.height), p.y0, p.dy);
    if (pass_width_ != 0 && pass_height_ != 0) break;
    if (pass == 0) break;  // a plain image always has pixels
  }
  if (pass > 7) {
    complete_ = true;
    return;
  }
  pass_ = pass;
  pass_row_ = 0;
  row_bytes_ = PngRowBytes(pass_width_, bits_per_pixel_);
  // The row above the first row of a pass is all zeros.
  std::memset(prev_, 0, kPad + row_bytes_ + kRowSlack);
  above_ = nullptr;
}

void ImageDataDecoder::Feed(std::span<const std::uint8_t> data) {
  // complete_ is set on the rows' thread only while it has the last block,
  // which Feed drains before it returns.
  if (complete_) return;
  inflater_.Input(data);
  if (rows_thread_) {
    FeedRowsThread();
  } else {
    FeedOnCallingThread();
  }
}

void ImageDataDecoder::FeedOnCallingThread() {
  for (;;) {
    // Never more than the rows still need: the last room is just that.
    const std::size_t room = static_cast<std::size_t>(
        std::min<std::uint64_t>(inflated_room_ - inflated_end_, left_to_inflate_));
    const ImageInflater::Result r =
        inflater_.Inflate(std::span(inflated_.get() + inflated_end_, room));
    inflated_end_ += r.written;
    left_to_inflate_ -= r.written;
    TakeRows();
    if (complete_) {
      inflater_.Finish();
      return;
    }
    if (r.ended) throw Failure(png_messages::kMissingImageParts);
    if (r.needs_input) return;
  }
}

void ImageDataDecoder::FeedRowsThread() {
  for (;;) {
    if (!filling_.bytes) {
      filling_ = rows_thread_->Free();
      filling_.end = block_front_;
    }
    // Never more than the rows still need, as on one thread.
    const std::size_t room = static_cast<std::size_t>(
        std::min<std::uint64_t>(filling_.size - kRowSlack - filling_.end, left_to_inflate_));
    ImageInflater::Result r;
    try {
      r = inflater_.Inflate(std::span(filling_.bytes.get() + filling_.end, room));
    } catch (...) {
      // The rows of every byte given out come first, and so does a failure
      // among them, being earlier in the data.
      GiveFilling();
      rows_thread_->Drain();
      throw;
    }
    filling_.end += r.written;
    left_to_inflate_ -= r.written;
    if (filling_.end + kRowSlack == filling_.size) GiveFilling();
    if (left_to_inflate_ == 0 || r.ended) {
      GiveFilling();
      rows_thread_->Drain();
      if (complete_) {
        inflater_.Finish();
        return;
      }
    }
    if (r.ended) throw Failure(png_messages::kMissingImageParts);
    if (r.needs_input) return;
  }
}

void ImageDataDecoder::GiveFilling() {
  if (!filling_.bytes || filling_.end == block_front_) return;
  rows_thread_->Give(std::move(filling_));
  filling_ = InflatedBlock();
}

void ImageDataDecoder::TakeBlock(InflatedBlock& block) {
  const std::size_t left = inflated_end_;  // at the front of inflated_
  const std::size_t bytes = block.end - block_front_;
  if (left <= block_front_) {
    std::memcpy(block.bytes.get() + block_front_ - left, inflated_.get(), left);
    std::swap(inflated_, block.bytes);
    std::swap(inflated_size_, block.size);
    inflated_end_ = block_front_ + bytes;
    block.end = 0;
    TakeRows(block_front_ - left);
    return;
  }
  // More left than the room in front holds: both go into a larger buffer.
  const std::size_t size = CheckedAdd(CheckedAdd(left, bytes), kRowSlack);
  std::unique_ptr<std::uint8_t[]> joined(new (std::nothrow) std::uint8_t[size]);
  if (!joined) throw Failure(png_messages::kOutOfMemory);
  std::memcpy(joined.get(), inflated_.get(), left);
  std::memcpy(joined.get() + left, block.bytes.get() + block_front_, bytes);
  inflated_ = std::move(joined);
  inflated_size_ = size;
  inflated_end_ = left + bytes;
  block.end = 0;
  TakeRows();
}

void ImageDataDecoder::TakeRows(std::size_t from) {
  constexpr int kNone = 0;
  constexpr int kPaeth = 4;
  std::size_t at = from;
  waiting_ = false;
  try {
    while (!complete_) {
      const std::size_t used = row_bytes_ + 1;  // a new pass may change it
      const std::size_t inflated = inflated_end_ - at;
      if (inflated < used) break;
      const std::uint8_t* filtered = inflated_.get() + at;
      if (filtered[0] == kNone) {
        EmitNoneRow(filtered + 1);
        at += used;
        continue;
      }
      KeepAbove();
      // Paeth rows of one pass are made four together where the pass has
      // four left and the buffer holds four, else two. The first row of a
      // run waits for the rest while every whole row after it is Paeth too.
      if (paeth_pairs_ && filtered[0] == kPaeth && pass_row_ + 1 < pass_height_) {
        const std::size_t wanted =
            pass_row_ + 3 < pass_height_ && 4 * used <= inflated_room_ ? 4 : 2;
        const std::size_t whole = std::min(inflated / used, wanted);
        std::size_t run = 1;
        while (run < whole && filtered[run * used] == kPaeth) ++run;
        if (run == whole && whole < wanted) {
          waiting_ = true;
          break;
        }
        if (run == 4) {
          const std::uint8_t* const src[4] = {filtered + 1, filtered + used + 1,
                                              filtered + 2 * used + 1, filtered + 3 * used + 1};
          std::uint8_t* const dst[4] = {row_ + kPad, next_ + kPad, later_[0] + kPad,
                                        later_[1] + kPad};
          UnfilterPaethQuad(src, dst, prev_ + kPad, row_bytes_, filter_bpp_);
          EmitRow();
          std::swap(row_, next_);
          EmitRow();
          std::swap(row_, later_[0]);
          EmitRow();
          std::swap(row_, later_[1]);
          EmitRow();
          at += 4 * used;
          continue;
        }
        if (run >= 2) {
          UnfilterPaethPair(filtered + 1, filtered + used + 1, row_ + kPad, next_ + kPad,
                            prev_ + kPad, row_bytes_, filter_bpp_);
          EmitRow();
          std::swap(row_, next_);
          EmitRow();
          at += 2 * used;
          continue;
        }
      }
      if (!Unfilter(filtered[0], filtered + 1, row_ + kPad, prev_ + kPad, row_bytes_,
                    filter_bpp_)) {
        throw Failure(png_messages::kNotSupported + png_messages::kCrLf + "(invalid row filter)");
      }
      EmitRow();
      at += used;
    }
  } catch (...) {
    KeepAbove();
    DropTaken(at);
    throw;
  }
  KeepAbove();
  DropTaken(at);
}

void ImageDataDecoder::DropTaken(std::size_t used) {
  if (used == 0) return;
  std::memmove(inflated_.get(), inflated_.get() + used, inflated_end_ - used);
  inflated_end_ -= used;
}

void ImageDataDecoder::Flush() {
  if (rows_thread_) {
    GiveFilling();
    rows_thread_->Drain();
  }
  if (!waiting_) return;
  waiting_ = false;
  // Up to three whole Paeth rows of one pass: their filter cannot fail, and
  // the pass does not end with them.
  for (const std::size_t used = row_bytes_ + 1; inflated_end_ >= used;) {
    Unfilter(inflated_[0], inflated_.get() + 1, row_ + kPad, prev_ + kPad, row_bytes_, filter_bpp_);
    EmitRow();
    DropTaken(used);
  }
}

void ImageDataDecoder::EmitRow() {
  WriteRow(row_ + kPad);
  std::swap(row_, prev_);
  NextRow();
}

void ImageDataDecoder::EmitNoneRow(const std::uint8_t* unfiltered) {
  WriteRow(unfiltered);
  above_ = unfiltered;
  NextRow();
}

void ImageDataDecoder::KeepAbove() noexcept {
  if (above_ == nullptr) return;
  std::memcpy(prev_ + kPad, above_, row_bytes_);
  above_ = nullptr;
}

void ImageDataDecoder::WriteRow(const std::uint8_t* unfiltered) {
  const Pass& p = kPasses[pass_];
  const std::size_t y = p.y0 + static_cast<std::size_t>(pass_row_) * p.dy;
  std::uint8_t* colour = picture_.colour.data() + y * picture_.colour_stride;
  if (pages_beside_) pages_beside_->Writing(static_cast<std::uint32_t>(y));
  if (row_end_cleared_ != 0) {
    std::memset(colour + picture_.colour_stride - row_end_cleared_, 0, row_end_cleared_);
  }
  std::uint8_t* alpha = picture_.alpha.empty()
                            ? nullptr
                            : picture_.alpha.data() + y * static_cast<std::size_t>(picture_.width);
  writer_(unfiltered, pass_width_, p.x0, p.dx, colour, alpha, picture_.gamma.data());
  // The row is complete in the picture.
  if (pages_ahead_) pages_ahead_->Written(static_cast<std::uint32_t>(y + 1));
}

void ImageDataDecoder::NextRow() {
  if (++pass_row_ == pass_height_) {
    if (pass_ == 0) {
      complete_ = true;
    } else {
      StartPass(pass_ + 1);
    }
  }
}

}  // namespace velmora::png_decode
