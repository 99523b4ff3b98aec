// Text rasterised with FreeType into 8-bit coverage masks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace orvtool {

struct Mask {
    int w = 0, h = 0;
    std::vector<uint8_t> a;
    uint8_t at(int x, int y) const { return (x < 0 || y < 0 || x >= w || y >= h) ? 0 : a[size_t(y) * w + x]; }
};

struct TextStyle {
    float height = 16;   // pixel size of the em
    float stretch = 1;   // horizontal scale of the glyphs
    float tracking = 0;  // extra pixels between letters
    bool mono = false;   // hard-edged glyphs (no anti-aliasing)
};

// Opens a font face once per process; dies if it cannot be read.
void textOpen(const std::string &fontPath);
// The mask is cropped to the ink, so callers can centre it exactly.
Mask textRender(const std::string &text, const TextStyle &st);
// Grows the ink by r pixels (max filter), for bolder strokes.
Mask maskDilate(const Mask &m, int r);

}  // namespace orvtool
