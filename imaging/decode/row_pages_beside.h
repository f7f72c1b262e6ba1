#pragma once
// Backs the pages of the back part of a plain picture's fresh rows on a
// spare thread while the decoder writes the front part: where the first
// touch of a page is dear (a trap to the host on some virtual machines),
// the two parts' first touches overlap instead of adding up, and the writes
// find the back part's pages ready. The writer waits for the thread before
// its first row of the back part, so the thread never reads a row being
// written.
#include <cstddef>
#include <cstdint>
#include <future>

namespace velmora::png_decode {

class RowPagesBeside {
 public:
  // Backs rows [from_row, rows) of `colour_bytes` each in `colour` and of
  // `alpha_bytes` each in `alpha` (null for none). Throws std::system_error
  // where no thread can be had.
  RowPagesBeside(std::uint8_t* colour, std::size_t colour_bytes, std::uint8_t* alpha,
                 std::size_t alpha_bytes, std::uint32_t from_row, std::uint32_t rows);
  // Waits for the thread: the rows may go once it has returned.
  ~RowPagesBeside();
  RowPagesBeside(const RowPagesBeside&) = delete;
  RowPagesBeside& operator=(const RowPagesBeside&) = delete;

  // Before the writer writes `row`; rows go in order.
  void Writing(std::uint32_t row) {
    if (row >= from_row_ && backing_.valid()) backing_.wait();
  }

 private:
  const std::uint32_t from_row_;
  std::future<void> backing_;
};

}  // namespace velmora::png_decode
