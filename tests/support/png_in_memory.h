#pragma once
// A PNG file held in memory as the decoder reads files: in the pieces it
// asks for, and back to the first byte when it rewinds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "imaging/decode/png_decoder.h"

namespace velmora::testing {

class PngInMemory {
 public:
  explicit PngInMemory(const std::vector<std::uint8_t>& file) : file_(file) {}
  PngInMemory(const PngInMemory&) = delete;
  PngInMemory& operator=(const PngInMemory&) = delete;

  png_decode::ReadSome Reader() {
    return [this](std::uint8_t* buffer, std::size_t size) {
      const std::size_t n = std::min(size, file_.size() - at_);
      std::memcpy(buffer, file_.data() + at_, n);
      at_ += n;
      return n;
    };
  }
  PngFileSource Source() {
    return PngFileSource{Reader(), [this] { at_ = 0; }};
  }

 private:
  const std::vector<std::uint8_t>& file_;
  std::size_t at_ = 0;
};

}  // namespace velmora::testing
