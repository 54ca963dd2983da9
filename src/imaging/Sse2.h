// Sse2: the 128-bit intrinsics of the fast pixel and span loops. On x86 they are the machine's SSE2; on arm64
// (VELUM_SIMDE, set by the build) SIMDe's forms of the same intrinsics over NEON, each giving the bits the SSE2
// instruction gives. VELUM_SSE2 is 1 where either is built; VELUM_NO_SIMD builds the plain loops only.
#pragma once

#if !defined(VELUM_NO_SIMD) && defined(__SSE2__)
#include <emmintrin.h>
#define VELUM_SSE2 1
#elif !defined(VELUM_NO_SIMD) && defined(VELUM_SIMDE)
#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/sse2.h>
#define VELUM_SSE2 1
#endif
