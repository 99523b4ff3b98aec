// The program's pseudo-random generator: the same numbers on every platform and compiler for a given seed.
#pragma once

#include <cstdint>

// Restarts the sequence from SEED.
void RANDOMIZE(uint64_t SEED);
// A uniform integer 0 .. N-1 (0 when N is 0).
uint32_t RANDOM(uint32_t N);
// The next raw 32-bit value.
uint32_t RANDOM32(void);
