// Small deterministic PRNG (xorshift64*), so the score never depends on the C library.
#pragma once
#include <cstdint>

namespace cmp {

struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    uint64_t next()
    {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return s * 0x2545F4914F6CDD1Dull;
    }
    // Uniform in [0, 1).
    double unit() { return (double)(next() >> 11) * (1.0 / 9007199254740992.0); }
    // Uniform in [-1, 1).
    float bipolar() { return (float)(unit() * 2.0 - 1.0); }
    int below(int n) { return (int)(next() % (uint64_t)n); }
};

}  // namespace cmp
