#pragma once
// Game engines draw a texture only up to a size on a side: 8192 pixels on
// many GPUs (WebGL, phones), 16384 on most desktop ones. Beyond it the
// picture draws black, with at most a console warning.
#include <cstdint>
#include <string>

namespace velmora {

inline constexpr std::int64_t kTextureLimits[] = {8192, 16384};

// Notes on a dance sheet of `width` x `height` pixels (bands of
// `band_height`) for each limit it passes, saying how many lines fit under
// it; empty when it passes none.
std::string TextureLimitNotes(std::int64_t width, std::int64_t height, std::int64_t band_height);

}  // namespace velmora
