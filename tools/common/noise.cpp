/*
 * Generates deterministic value noise. Each integer lattice point gets a hashed value in [0,1),
 * and noise3 blends the eight corners of the cell around a point with smoothstep weights. fbm3
 * sums noise3 octaves at roughly doubling frequency and halving weight, and the 2D forms are fixed
 * slices of the 3D ones. Rng is a separate xorshift-then-multiply stream that shares no state with
 * the noise.
 */
#include "common/noise.h"

#include <cmath>

namespace orvtool {

uint32_t hash32(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// seed is already hashed by the caller.
static inline float lattice(int x, int y, int z, uint32_t seed)
{
    uint32_t h = hash32(uint32_t(x) * 0x8da6b343U ^ uint32_t(y) * 0xd8163841U ^ uint32_t(z) * 0xcb1ab31fU ^ seed);
    // The top 24 bits scaled by 2^-24 give a value in [0,1) that a float represents exactly.
    return float(h >> 8) * (1.f / 16777216.f);
}

static float fade(float t)
{
    return t * t * (3 - 2 * t);
}
static float mix(float a, float b, float t)
{
    return a + (b - a) * t;
}

float noise3(float x, float y, float z, uint32_t seed)
{
    float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    int ix = int(fx), iy = int(fy), iz = int(fz);
    float tx = fade(x - fx), ty = fade(y - fy), tz = fade(z - fz);
    // The seed is mixed once per call so that lattice can simply XOR it into the coordinate hash.
    seed = hash32(seed);
    float c[2];
    for (int k = 0; k < 2; ++k) {
        float a = mix(lattice(ix, iy, iz + k, seed), lattice(ix + 1, iy, iz + k, seed), tx);
        float b = mix(lattice(ix, iy + 1, iz + k, seed), lattice(ix + 1, iy + 1, iz + k, seed), tx);
        c[k] = mix(a, b, ty);
    }
    return mix(c[0], c[1], tz);
}

float noise2(float x, float y, uint32_t seed)
{
    return noise3(x, y, 0.f, seed);
}

float fbm3(float x, float y, float z, int octaves, uint32_t seed)
{
    float sum = 0, amp = 1, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        // Each octave uses its own seed (steps of 101), and the offsets added below move the next
        // octave off the current lattice. At least one octave is needed, or norm stays 0.
        sum += amp * noise3(x, y, z, seed + uint32_t(i) * 101u);
        norm += amp;
        amp *= 0.5f;
        x = x * 2.03f + 17.1f;
        y = y * 2.03f + 5.3f;
        z = z * 2.03f + 11.7f;
    }
    // Dividing by the weight sum keeps the result in 0..1, e.g. 1 + 0.5 + 0.25 = 1.75 for three
    // octaves.
    return sum / norm;
}

float fbm2(float x, float y, int octaves, uint32_t seed)
{
    return fbm3(x, y, 0.5f, octaves, seed);
}

uint32_t Rng::next()
{
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    return uint32_t((s * 0x2545F4914F6CDD1Dull) >> 32);
}

float Rng::uniform()
{
    return float(next() >> 8) * (1.f / 16777216.f);
}

}  // namespace orvtool
