#pragma once
// Whether this build runs under AddressSanitizer. Its shadow memory and
// quarantine swell every resident-size figure, so tests that bound the
// program's own memory only hold the bound in ordinary builds.

namespace velmora::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

}  // namespace velmora::testing
