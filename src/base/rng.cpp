#include "base/rng.h"

// PCG32 (XSH RR): integer arithmetic only, so the sequence does not depend on the compiler.
static uint64_t rng_state = 0x853c49e6748fea9bULL;
static const uint64_t RNG_INC = 0xda3e39cb94b95bdbULL;  // any odd constant selects the stream

uint32_t RANDOM32(void)
{
    uint64_t old = rng_state;
    rng_state = old * 6364136223846793005ULL + RNG_INC;
    uint32_t xorshifted = (uint32_t)(((old >> 18) ^ old) >> 27);
    uint32_t rot = (uint32_t)(old >> 59);
    return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}

void RANDOMIZE(uint64_t SEED)
{
    rng_state = 0;
    RANDOM32();
    rng_state += SEED;
    RANDOM32();
}

uint32_t RANDOM(uint32_t N)
{
    if (N == 0)
        return 0;
    // Multiply-shift with rejection of the short first interval: exact uniformity without division per draw.
    uint64_t m = (uint64_t)RANDOM32() * N;
    uint32_t low = (uint32_t)m;
    if (low < N) {
        uint32_t threshold = (uint32_t)(-N) % N;
        while (low < threshold) {
            m = (uint64_t)RANDOM32() * N;
            low = (uint32_t)m;
        }
    }
    return (uint32_t)(m >> 32);
}
