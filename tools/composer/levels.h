// Level tracks: one u16 per 10 ms block of a stem, for the picture to follow.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "dsp.h"

namespace cmp {

constexpr int kLevelWindow = 1024;  // RMS window ending at each block's end

// Raw RMS of the stem's mono sum per 10 ms block; `blocks` entries.
std::vector<float> levels_rms(const Stereo &stem, size_t blocks);

// Normalises to a peak of 0.95 through a 0.7 power curve and quantises to u16.
std::vector<uint16_t> levels_quantise(const std::vector<float> &rms);

// Writes the values as little-endian u16, whole or not at all; false on failure (SYS_FileSaveWhy: why).
bool levels_write(const std::string &path, const std::vector<uint16_t> &values);

}  // namespace cmp
