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

#if VELUM_SSE2
#include <cstdint>
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

// _mm_cvttps_epi32: each lane truncated toward zero, 0x80000000 where it lies outside the 32-bit range or is not
// a number. emscripten's form converts lane by lane through lrint; WebAssembly's saturating truncation with those
// lanes replaced gives the same bits in four vector instructions.
inline __m128i TruncatePs(__m128 a)
{
#if defined(__wasm_simd128__)
    const v128_t lanes = reinterpret_cast<v128_t>(a);
    const v128_t inside = wasm_f32x4_lt(wasm_f32x4_abs(lanes), wasm_f32x4_splat(2147483648.0f));
    return reinterpret_cast<__m128i>(
        wasm_v128_bitselect(wasm_i32x4_trunc_sat_f32x4(lanes), wasm_i32x4_splat(INT32_MIN), inside));
#else
    return _mm_cvttps_epi32(a);
#endif
}
#endif
