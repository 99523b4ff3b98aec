// Deterministic hash noise and a small seeded generator.
#pragma once
#include <cstdint>

namespace orvtool {

uint32_t hash32(uint32_t x);
// Value noise in 0..1, smooth, lattice period 1.
float noise2(float x, float y, uint32_t seed);
float noise3(float x, float y, float z, uint32_t seed);
// Fractal sum of octaves, normalised to 0..1.
float fbm2(float x, float y, int octaves, uint32_t seed);
float fbm3(float x, float y, float z, int octaves, uint32_t seed);

// xorshift-style generator; same seed, same sequence everywhere.
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t next();
    float uniform();  // 0 <= u < 1
    float range(float a, float b) { return a + (b - a) * uniform(); }
    int below(int n) { return int(next() % uint32_t(n)); }
};

}  // namespace orvtool
