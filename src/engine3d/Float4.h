// Float4: four single-precision lanes added and multiplied lane by lane, SSE2 or plain.
// Each lane rounds exactly as the same operation on one float does, so four related values
// (an edge's x, 1/z, U and V) can step together and still equal four separate sums.
#pragma once

#include <cstdint>
#include <cstring>

#include "imaging/Sse2.h"

#if VELUM_SSE2  // VELUM_NO_SIMD builds the plain lanes only
#define VELUM_FLOAT4_SSE2 1
#endif

namespace engine3d {

#if VELUM_FLOAT4_SSE2
struct Float4 {
    __m128 v;

    Float4() : v(_mm_setzero_ps()) { }
    explicit Float4(__m128 lanes) : v(lanes) { }
    Float4(float a, float b, float c, float d) : v(_mm_setr_ps(a, b, c, d)) { }
    static Float4 All(float a) { return Float4(_mm_set1_ps(a)); }

    float First() const { return _mm_cvtss_f32(v); }
    float Lane(int i) const
    {
        alignas(16) float f[4];
        _mm_store_ps(f, v);
        return f[i];
    }
    Float4 operator+(Float4 o) const { return Float4(_mm_add_ps(v, o.v)); }
    Float4 operator-(Float4 o) const { return Float4(_mm_sub_ps(v, o.v)); }
    Float4 operator*(Float4 o) const { return Float4(_mm_mul_ps(v, o.v)); }
    Float4 operator/(Float4 o) const { return Float4(_mm_div_ps(v, o.v)); }
    Float4 Negated() const { return Float4(_mm_xor_ps(v, _mm_set1_ps(-0.0f))); }       // the sign flipped, as -x
    Float4 WithFirst(float a) const { return Float4(_mm_move_ss(v, _mm_set_ss(a))); }  // lane 0 replaced

    // Four floats from p (any alignment); the first three lanes to p.
    static Float4 Load(const float* p) { return Float4(_mm_loadu_ps(p)); }
    void Store(float* p) const { _mm_storeu_ps(p, v); }
    void Store3(float* p) const
    {
        _mm_storel_pi(reinterpret_cast<__m64*>(p), v);
        _mm_store_ss(p + 2, _mm_movehl_ps(v, v));
    }
    // Rows a, b, c, d become the columns: lane i of a holds what lane 0 of the i-th row held, and so on.
    static void Transpose(Float4& a, Float4& b, Float4& c, Float4& d) { _MM_TRANSPOSE4_PS(a.v, b.v, c.v, d.v); }

    // Lanes 2 and 3 truncated toward zero to 32-bit integers; false when either lies outside
    // the 32-bit range or is not a number (the caller then takes its own path).
    bool TruncateLast2(int32_t& c, int32_t& d) const
    {
        const __m128i t = TruncatePs(v);
        c = _mm_cvtsi128_si32(_mm_shuffle_epi32(t, 0xAA));
        d = _mm_cvtsi128_si32(_mm_shuffle_epi32(t, 0xFF));
        return c != INT32_MIN && d != INT32_MIN;
    }
};
#else
struct Float4 {
    float v[4];

    Float4() : v{0, 0, 0, 0} { }
    Float4(float a, float b, float c, float d) : v{a, b, c, d} { }
    static Float4 All(float a) { return Float4(a, a, a, a); }

    float First() const { return v[0]; }
    float Lane(int i) const { return v[i]; }
    Float4 operator+(Float4 o) const { return Float4(v[0] + o.v[0], v[1] + o.v[1], v[2] + o.v[2], v[3] + o.v[3]); }
    Float4 operator-(Float4 o) const { return Float4(v[0] - o.v[0], v[1] - o.v[1], v[2] - o.v[2], v[3] - o.v[3]); }
    Float4 operator*(Float4 o) const { return Float4(v[0] * o.v[0], v[1] * o.v[1], v[2] * o.v[2], v[3] * o.v[3]); }
    Float4 operator/(Float4 o) const { return Float4(v[0] / o.v[0], v[1] / o.v[1], v[2] / o.v[2], v[3] / o.v[3]); }
    Float4 Negated() const { return Float4(-v[0], -v[1], -v[2], -v[3]); }
    Float4 WithFirst(float a) const { return Float4(a, v[1], v[2], v[3]); }

    static Float4 Load(const float* p)
    {
        Float4 f;
        std::memcpy(f.v, p, sizeof f.v);
        return f;
    }
    void Store(float* p) const { std::memcpy(p, v, sizeof v); }
    void Store3(float* p) const { std::memcpy(p, v, 3 * sizeof(float)); }
    static void Transpose(Float4& a, Float4& b, Float4& c, Float4& d)
    {
        Float4* rows[4] = {&a, &b, &c, &d};
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j) {
                const float t = rows[i]->v[j];
                rows[i]->v[j] = rows[j]->v[i];
                rows[j]->v[i] = t;
            }
    }

    bool TruncateLast2(int32_t& c, int32_t& d) const
    {
        const auto inRange = [](float f) { return f > -2147483648.0f && f < 2147483648.0f; };
        if (!inRange(v[2]) || !inRange(v[3])) return false;
        c = static_cast<int32_t>(v[2]);
        d = static_cast<int32_t>(v[3]);
        return true;
    }
};
#endif

}  // namespace engine3d
