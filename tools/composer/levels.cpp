/*
 * Turns a stem into a level track. levels_rms measures each 10 ms block, levels_quantise maps the
 * blocks to u16 relative to the loudest one, and levels_write stores them little-endian.
 */
#include "levels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/file_save.h"

namespace cmp {

std::vector<float> levels_rms(const Stereo &stem, size_t blocks)
{
    std::vector<float> out(blocks, 0.0f);
    const int64_t n = (int64_t)stem.size();
    for (size_t b = 0; b < blocks; b++) {
        // Block b measures the 1024 samples ending at (b + 1) * 441, so block 0 covers only
        // samples 0..440. Blocks past the stem's end repeat its last window.
        int64_t end = std::min<int64_t>((int64_t)(b + 1) * kBlock, n);
        int64_t begin = std::max<int64_t>(0, end - kLevelWindow);
        double sum = 0.0;
        for (int64_t i = begin; i < end; i++) {
            double m = 0.5 * ((double)stem.l[(size_t)i] + (double)stem.r[(size_t)i]);
            sum += m * m;
        }
        // a fixed divisor keeps the first blocks from jumping up on a short window
        out[b] = (float)std::sqrt(sum / kLevelWindow);
    }
    return out;
}

std::vector<uint16_t> levels_quantise(const std::vector<float> &rms)
{
    float peak = 0.0f;
    for (float v : rms)
        peak = std::max(peak, v);
    std::vector<uint16_t> out(rms.size(), 0);
    if (peak <= 0.0f)
        return out;
    for (size_t i = 0; i < rms.size(); i++) {
        double level = 0.95 * std::pow((double)rms[i] / (double)peak, 0.7);
        // The loudest block maps to floor(0.95 * 65536) = 62259. An all-silent track stays all
        // zero.
        double q = std::floor(level * 65536.0);
        out[i] = (uint16_t)std::clamp(q, 0.0, 65535.0);
    }
    return out;
}

bool levels_write(const std::string &path, const std::vector<uint16_t> &values)
{
    std::vector<uint8_t> bytes(values.size() * 2);
    for (size_t i = 0; i < values.size(); i++) {
        bytes[2 * i] = (uint8_t)(values[i] & 0xFF);
        bytes[2 * i + 1] = (uint8_t)(values[i] >> 8);
    }
    return SYS_FileSave(path.c_str(), bytes.data(), bytes.size()) == 0;
}

}  // namespace cmp
