// Signal building blocks: oscillators, filters, noise, delay lines. Header-only so the voice loops inline.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "grid.h"

namespace cmp {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;
constexpr float kInvRate = 1.0f / (float)kRate;

inline float midi_hz(float key)
{
    return 440.0f * std::exp2((key - 69.0f) / 12.0f);
}
inline float db_gain(float db)
{
    return std::pow(10.0f, db / 20.0f);
}

// Rational soft clip: cheap, smooth, odd-symmetric; saturates at +-1.
inline float soft_clip(float x)
{
    if (x > 3.0f)
        return 1.0f;
    if (x < -3.0f)
        return -1.0f;
    float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

// White noise from a 32-bit xorshift; each voice seeds its own for reproducibility.
struct Noise {
    uint32_t s;
    explicit Noise(uint32_t seed) : s(seed ? seed : 0x1234567u) {}
    float next()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return (float)(int32_t)s * (1.0f / 2147483648.0f);
    }
};

// Band-limited step correction for saw and square oscillators.
inline float poly_blep(float t, float dt)
{
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

struct Saw {
    float phase = 0;
    float next(float hz)
    {
        float dt = hz * kInvRate;
        float v = 2.0f * phase - 1.0f - poly_blep(phase, dt);
        phase += dt;
        if (phase >= 1.0f)
            phase -= 1.0f;
        return v;
    }
};

struct Square {
    float phase = 0;
    float next(float hz, float width = 0.5f)
    {
        float dt = hz * kInvRate;
        float v = phase < width ? 1.0f : -1.0f;
        v += poly_blep(phase, dt);
        float t2 = phase - width;
        if (t2 < 0)
            t2 += 1.0f;
        v -= poly_blep(t2, dt);
        phase += dt;
        if (phase >= 1.0f)
            phase -= 1.0f;
        return v;
    }
};

struct Sine {
    float phase = 0;  // cycles
    float next(float hz)
    {
        float v = std::sin(kTwoPi * phase);
        phase += hz * kInvRate;
        if (phase >= 1.0f)
            phase -= 1.0f;
        return v;
    }
};

// Zero-delay-feedback state-variable filter; res 0..1 (1 = self-oscillation edge).
struct Svf {
    float ic1 = 0, ic2 = 0;
    float g = 0, k = 2, a1 = 0, a2 = 0, a3 = 0;
    float lp = 0, bp = 0, hp = 0;
    void set(float hz, float res)
    {
        if (hz > 0.45f * kRate)
            hz = 0.45f * (float)kRate;
        if (hz < 10.0f)
            hz = 10.0f;
        g = std::tan(kPi * hz * kInvRate);
        k = 2.0f - 1.98f * res;
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    void run(float x)
    {
        float v3 = x - ic2;
        float v1 = a1 * ic1 + a2 * v3;
        float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0f * v1 - ic1;
        ic2 = 2.0f * v2 - ic2;
        lp = v2;
        bp = v1;
        hp = x - k * v1 - v2;
    }
};

// One-pole smoothers and tone filters.
struct OnePole {
    float a = 0, z = 0;
    void set_lp(float hz) { a = 1.0f - std::exp(-kTwoPi * hz * kInvRate); }
    float lp(float x) { return z += a * (x - z); }
    float hp(float x) { return x - lp(x); }
};

// Exponential decay multiplier for a time constant in seconds.
inline float decay_coef(float seconds)
{
    return std::exp(-1.0f / (seconds * (float)kRate));
}

// A stereo buffer of the whole piece.
struct Stereo {
    std::vector<float> l, r;
    void resize(size_t n)
    {
        l.assign(n, 0.0f);
        r.assign(n, 0.0f);
    }
    size_t size() const { return l.size(); }
};

}  // namespace cmp
