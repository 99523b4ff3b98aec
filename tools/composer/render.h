// Renders the score stem by stem into the mix, taking each stem's level track on the way.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "dsp.h"
#include "score.h"

namespace cmp {

struct RenderResult {
    Stereo mix;                                                      // before the master bus
    std::vector<std::vector<uint16_t>> levels;                       // per stem, one value per 10 ms
    std::array<std::array<float, kPatterns + 1>, kStems> stem_db{};  // stem RMS per pattern, dBFS
};

const char *stem_name(int stem);

RenderResult render_score(const std::vector<Note> &notes);

}  // namespace cmp
