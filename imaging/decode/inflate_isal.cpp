// ISA-L's inflater behind RawInflate (Intel's Intelligent Storage
// Acceleration Library, Debian libisal-dev): several times faster than zlib
// on image data. Its faults all read as zlib's "data error"; where one lies
// in its output it cannot say (its fast loop counts a whole match as written
// before it checks the match's distance), so none of the call's bytes count.
// It inflates blocks whose codes do not fill their code space, which zlib
// refuses: every piece is walked by DeflateCodeCheck too, and what that
// finds is a fault as well.
#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <new>

#include "base/failure.h"
#include "imaging/decode/deflate_code_check.h"
#include "imaging/decode/raw_inflate.h"
#include "imaging/png_messages.h"

namespace velmora::png_decode {

namespace {

class IsalInflate final : public RawInflate {
 public:
  IsalInflate() {
    isal_inflate_init(&state_);
    state_.crc_flag = ISAL_DEFLATE;  // raw deflate, no checksum kept
  }

  void Input(std::span<const std::uint8_t> piece) override {
    state_.next_in = const_cast<std::uint8_t*>(piece.data());
    state_.avail_in = static_cast<std::uint32_t>(piece.size());
    if (!check_.Walk(piece)) refused_ = true;
  }

  Step Inflate(std::span<std::uint8_t> out) override {
    Step step;
    if (refused_) {
      step.error = Z_DATA_ERROR;
      return step;
    }
    if (state_.block_state == ISAL_BLOCK_FINISH) {
      step.ended = true;
      return step;
    }
    state_.next_out = out.data();
    state_.avail_out = static_cast<std::uint32_t>(out.size());
    const std::uint32_t in_before = state_.avail_in;
    const int rc = isal_inflate(&state_);
    step.written = out.size() - state_.avail_out;
    step.ended = state_.block_state == ISAL_BLOCK_FINISH;
    if (rc != ISAL_DECOMP_OK) {
      step.error = Z_DATA_ERROR;
      step.written = 0;
    } else if (!step.ended && state_.avail_out > 0) {
      // Room left over: the input is used up. A call that took nothing and
      // gave nothing while input remained would wait forever; it cannot
      // happen with a sound library, and reads as zlib's buffer error.
      step.needs_input = state_.avail_in == 0;
      if (!step.needs_input && step.written == 0 && state_.avail_in == in_before) {
        step.error = Z_BUF_ERROR;
      }
    }
    return step;
  }

 private:
  inflate_state state_{};
  DeflateCodeCheck check_;
  bool refused_ = false;  // the data holds what zlib refuses
};

}  // namespace

std::unique_ptr<RawInflate> MakeIsalInflate() { return std::make_unique<IsalInflate>(); }

}  // namespace velmora::png_decode
