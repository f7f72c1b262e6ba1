/*
 * Touches the rows from from_row on in a spare-thread task, colour first and then alpha, and waits
 * for it in the destructor.
 */
#include "imaging/decode/row_pages_beside.h"

#include "base/spare_threads.h"
#include "base/zeroed_pages.h"

namespace velmora::png_decode {

RowPagesBeside::RowPagesBeside(std::uint8_t* colour, std::size_t colour_bytes, std::uint8_t* alpha,
                               std::size_t alpha_bytes, std::uint32_t from_row, std::uint32_t rows)
    : from_row_(from_row) {
  const std::size_t rows_after = rows - from_row;
  // The task copies pointers and sizes, so it depends on the rows' memory but not on this object.
  backing_ = RunOnSpareThread([=] {
    BackAndReachPagesNow(colour + from_row * colour_bytes, rows_after * colour_bytes);
    if (alpha != nullptr) {
      BackAndReachPagesNow(alpha + from_row * alpha_bytes, rows_after * alpha_bytes);
    }
  });
}

RowPagesBeside::~RowPagesBeside() {
  if (backing_.valid()) backing_.wait();
}

}  // namespace velmora::png_decode
