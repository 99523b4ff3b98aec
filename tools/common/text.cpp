/*
 * Rasterises strings with one FreeType face held for the whole process. textOpen loads the face,
 * and textRender then draws glyphs into a generous scratch buffer and crops it to the inked
 * rectangle. maskDilate thickens a finished mask. textRender dies unless textOpen has run first.
 */
#include "common/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

#include "common/fileio.h"

namespace orvtool {

static FT_Library s_lib;
static FT_Face s_face;

void textOpen(const std::string &fontPath)
{
    // Later calls keep the first face, even when given another path.
    if (s_face)
        return;
    if (FT_Init_FreeType(&s_lib) || FT_New_Face(s_lib, fontPath.c_str(), 0, &s_face))
        die("cannot open font " + fontPath);
}

Mask textRender(const std::string &text, const TextStyle &st)
{
    if (!s_face)
        die("textRender before textOpen");
    // FreeType sizes are 26.6 fixed point, hence the factor of 64. Only the width is multiplied by
    // stretch, and at 72 dpi the size is in pixels.
    FT_Set_Char_Size(s_face, FT_F26Dot6(std::lround(st.height * st.stretch * 64)),
                     FT_F26Dot6(std::lround(st.height * 64)), 72, 72);
    // Lay out on a generous canvas first, then crop to the ink.
    int asc = int(std::ceil(st.height * 1.2f)), W = int(text.size() * st.height * st.stretch * 1.5f) + 8;
    int H = int(st.height * 2) + 8;
    std::vector<uint8_t> big(size_t(W) * H, 0);
    float penX = 4;
    FT_Int32 flags = FT_LOAD_RENDER | (st.mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    // The text is taken byte by byte. A character that fails to load is skipped without moving the
    // pen.
    for (unsigned char ch : text) {
        if (FT_Load_Char(s_face, ch, flags))
            continue;
        FT_GlyphSlot g = s_face->glyph;
        const FT_Bitmap &bm = g->bitmap;
        int ox = int(std::lround(penX)) + g->bitmap_left, oy = asc - g->bitmap_top + 4;
        for (unsigned y = 0; y < bm.rows; ++y)
            for (unsigned x = 0; x < bm.width; ++x) {
                int v;
                if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                    v = (bm.buffer[y * bm.pitch + x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
                else
                    v = bm.buffer[y * bm.pitch + x];
                int px = ox + int(x), py = oy + int(y);
                if (px < 0 || py < 0 || px >= W || py >= H)
                    continue;
                uint8_t &d = big[size_t(py) * W + px];
                // Taking the maximum keeps overlapping glyphs from summing their coverage.
                d = uint8_t(std::max<int>(d, v));
            }
        // advance.x is also 26.6 fixed point.
        penX += g->advance.x / 64.f + st.tracking;
    }
    int x0 = W, y0 = H, x1 = -1, y1 = -1;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (big[size_t(y) * W + x]) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    Mask m;
    // Text with no ink, such as an empty string or only spaces, gives a 0×0 mask.
    if (x1 < 0)
        return m;
    m.w = x1 - x0 + 1;
    m.h = y1 - y0 + 1;
    m.a.resize(size_t(m.w) * m.h);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            m.a[size_t(y) * m.w + x] = big[size_t(y + y0) * W + x + x0];
    return m;
}

Mask maskDilate(const Mask &m, int r)
{
    Mask o;
    o.w = m.w + 2 * r;
    o.h = m.h + 2 * r;
    o.a.assign(size_t(o.w) * o.h, 0);
    for (int y = 0; y < o.h; ++y)
        for (int x = 0; x < o.w; ++x) {
            int v = 0;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                    v = std::max<int>(v, m.at(x - r + dx, y - r + dy));
            o.a[size_t(y) * o.w + x] = uint8_t(v);
        }
    return o;
}

}  // namespace orvtool
