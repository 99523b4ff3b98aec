// Time grid of the music: 140 BPM, 4/4, 44 100 Hz, patterns of 4 bars.
#pragma once
#include <cstdint>

namespace cmp {

constexpr int kRate = 44100;
constexpr int kSixteenth = 4725;       // samples per row
constexpr int kBeat = 4 * kSixteenth;  // 18 900
constexpr int kRowsPerPattern = 64;
constexpr int kPattern = kRowsPerPattern * kSixteenth;  // 302 400
constexpr int kPatterns = 38;                           // plus the tail pattern 38
constexpr int kTicksPerRow = 24;                        // 96 per beat
constexpr int kStems = 15;
constexpr int64_t kLength = 265 * (int64_t)kRate;  // 265 s, tail included
constexpr int kBlock = 441;                        // 10 ms per level entry

// Row r of pattern p as an absolute row count.
constexpr int64_t row_at(int pattern, int row)
{
    return (int64_t)pattern * kRowsPerPattern + row;
}
constexpr int64_t tick_of_row(int64_t row)
{
    return row * kTicksPerRow;
}
// Ticks to samples: 196.875 samples per tick, rounded to the nearest sample.
constexpr int64_t tick_to_sample(int64_t tick)
{
    return (tick * kSixteenth + kTicksPerRow / 2) / kTicksPerRow;
}
constexpr int64_t row_to_sample(int64_t row)
{
    return row * kSixteenth;
}

}  // namespace cmp
