// ISA-L's inflater behind RawInflate (Intel's Intelligent Storage
// Acceleration Library, Debian libisal-dev): several times faster than zlib
// on image data. Its faults all read as zlib's "data error"; where one lies
// in its output it cannot say (its fast loop counts a whole match as written
// before it checks the match's distance), so none of the call's bytes count.
// It inflates blocks whose codes do not fill their code space, which zlib
// refuses: every piece is walked by DeflateCodeCheck too, and what that
// finds is a fault as well. Where the data left to walk is worth a thread
// (kLeastLeftForThread), the walk goes on on a thread of its own beside the
// inflate, and the image is complete only once it has walked every piece;
// the pieces before are walked as they are given.
#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "base/failure.h"
#include "imaging/decode/code_check_thread.h"
#include "imaging/decode/deflate_code_check.h"
#include "imaging/decode/raw_inflate.h"
#include "imaging/png_messages.h"

namespace velmora::png_decode {

namespace {

// Data left to walk that is worth a thread: less is walked where it is
// given, since starting, waking and joining a thread costs about as much as
// walking this much (0.1 to 0.2 ms on a virtual machine).
constexpr std::uint64_t kLeastLeftForThread = 48 * 1024;

// ISA-L's assembly returns with the upper halves of the AVX registers in
// use. Until they are cleared, the legacy SSE instructions after it (the
// unfilters', the row writers') each merge with them: on AMD Zen 5 that
// made Paeth unfiltering about three times slower.
#if defined(__x86_64__)
__attribute__((target("avx"))) void ZeroUpperHalves() { _mm256_zeroupper(); }
#endif
void ClearUpperVectorHalves() {
#if defined(__x86_64__)
  static const bool has_avx = __builtin_cpu_supports("avx");
  if (has_avx) ZeroUpperHalves();
#endif
}

class IsalInflate final : public RawInflate {
 public:
  IsalInflate() {
    isal_inflate_init(&state_);
    state_.crc_flag = ISAL_DEFLATE;  // raw deflate, no checksum kept
  }

  void Input(std::span<const std::uint8_t> piece) override {
    state_.next_in = const_cast<std::uint8_t*>(piece.data());
    state_.avail_in = static_cast<std::uint32_t>(piece.size());
    if (refused_) return;
    if (!thread_ && LeftToWalk(piece.size()) >= kLeastLeftForThread &&
        std::thread::hardware_concurrency() >= 2) {
      try {
        thread_ = std::make_unique<CodeCheckThread>(check_);
      } catch (const std::system_error&) {
        // No thread to be had: the walk goes on here.
      }
    }
    given_ += piece.size();
    if (thread_) {
      thread_->Walk(piece);
    } else if (!check_->Walk(piece)) {
      refused_ = true;
    }
  }

  void ExpectOutput(std::uint64_t bytes) override { expected_output_ = bytes; }

  int Finish() override {
    if (!refused_ && thread_ && !thread_->Verdict()) refused_ = true;
    return refused_ ? Z_DATA_ERROR : 0;
  }

  Step Inflate(std::span<std::uint8_t> out) override {
    Step step;
    if (refused_ || (thread_ && thread_->RefusedSoFar())) {
      refused_ = true;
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
    ClearUpperVectorHalves();
    step.written = out.size() - state_.avail_out;
    output_ += step.written;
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
  // The data still to walk, this piece among them: where the output to come
  // is known, the data given so far scaled by it (what is left compresses
  // about as well as what came before), and at least the piece; where it is
  // not, the data given so far stands for what is to come.
  std::uint64_t LeftToWalk(std::size_t piece) const {
    if (expected_output_ == 0) return given_ + piece;
    if (output_ == 0 || output_ >= expected_output_) return piece;
    const double left = static_cast<double>(given_) *
                        static_cast<double>(expected_output_ - output_) /
                        static_cast<double>(output_);
    return std::max<std::uint64_t>(piece, static_cast<std::uint64_t>(left));
  }

  inflate_state state_{};
  std::unique_ptr<DeflateCodeCheck> check_ = std::make_unique<DeflateCodeCheck>();
  std::unique_ptr<CodeCheckThread> thread_;  // the walk, once the data is large
  std::uint64_t given_ = 0;                  // bytes of data given
  std::uint64_t output_ = 0;                 // bytes inflated
  std::uint64_t expected_output_ = 0;        // what the stream inflates to; 0: not known
  bool refused_ = false;                     // the data holds what zlib refuses
};

}  // namespace

std::unique_ptr<RawInflate> MakeIsalInflate() { return std::make_unique<IsalInflate>(); }

}  // namespace velmora::png_decode
