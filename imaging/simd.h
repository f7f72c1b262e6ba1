#pragma once
// Which vector instructions the imaging code may use. Every vector path has
// a scalar twin that stays the portable one; the vector paths are compiled
// only where the compiler targets x86 or aarch64 and the build asks for them
// (CMake option VELMORA_SIMD, on by default), so the same sources build for
// any other target, or without VELMORA_SIMD, with the scalar paths alone.
//   VELMORA_X86_SIMD  SSE2 is there (every x86-64); SSSE3 functions may be
//                     compiled with a target attribute and chosen at run time.
//   VELMORA_ARM_NEON  NEON is there (every aarch64).
#if defined(VELMORA_SIMD_ENABLED) && defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#define VELMORA_X86_SIMD 1
#else
#define VELMORA_X86_SIMD 0
#endif

#if defined(VELMORA_SIMD_ENABLED) && defined(__aarch64__) && defined(__ARM_NEON)
#define VELMORA_ARM_NEON 1
#else
#define VELMORA_ARM_NEON 0
#endif
