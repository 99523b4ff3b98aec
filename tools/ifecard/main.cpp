// ifecard OUTDIR FONT: writes OUTDIR/vegecard.tga, the closing card's lettering: white, its
// coverage in alpha, so the overlay's key colour tints it and its opacity fades it.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/file_save.h"

namespace {

constexpr int W = 512, H = 128;

struct Line {
    const char *text;
    int pixels;    // glyph size
    int tracking;  // extra pixels between letters
    int baseline;  // from the top
};

// Advance of text at the face's current size, with tracking.
int measure(FT_Face face, const Line &l)
{
    int w = 0;
    for (const char *c = l.text; *c; c++) {
        if (FT_Load_Char(face, (unsigned char)*c, FT_LOAD_DEFAULT))
            continue;
        w += int(face->glyph->advance.x >> 6) + (c[1] ? l.tracking : 0);
    }
    return w;
}

void draw(FT_Face face, const Line &l, std::vector<uint8_t> &alpha)
{
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(l.pixels));
    int pen = (W - measure(face, l)) / 2;
    for (const char *c = l.text; *c; c++) {
        if (FT_Load_Char(face, (unsigned char)*c, FT_LOAD_RENDER))
            continue;
        FT_GlyphSlot g = face->glyph;
        for (unsigned y = 0; y < g->bitmap.rows; y++)
            for (unsigned x = 0; x < g->bitmap.width; x++) {
                int px = pen + g->bitmap_left + int(x), py = l.baseline - g->bitmap_top + int(y);
                if (px < 0 || px >= W || py < 0 || py >= H)
                    continue;
                uint8_t v = g->bitmap.buffer[y * unsigned(g->bitmap.pitch) + x];
                uint8_t &a = alpha[size_t(py) * W + size_t(px)];
                if (v > a)
                    a = v;
            }
        pen += int(g->advance.x >> 6) + l.tracking;
    }
}

bool write_tga(const std::string &path, const std::vector<uint8_t> &alpha)
{
    // Uncompressed true colour, 32 bits, top row first, 8 alpha bits.
    std::vector<uint8_t> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, W & 0xFF, W >> 8, H & 0xFF, H >> 8, 32, 0x28};
    for (uint8_t a : alpha)
        bytes.insert(bytes.end(), {255, 255, 255, a});
    if (SYS_FileSave(path.c_str(), bytes.data(), bytes.size()) == 0)
        return true;
    fprintf(stderr, "ifecard: cannot write %s\n", SYS_FileSaveWhy());
    return false;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: ifecard OUTDIR FONT\n");
        return 2;
    }
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, argv[2], 0, &face)) {
        fprintf(stderr, "ifecard: cannot load the font %s\n", argv[2]);
        return 1;
    }
    std::vector<uint8_t> alpha(size_t(W) * H, 0);
    draw(face, {"STARDRIFT", 56, 10, 72}, alpha);
    draw(face, {"ORVELLE  2026", 17, 7, 114}, alpha);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    std::string out = std::string(argv[1]) + "/vegecard.tga";
    if (!write_tga(out, alpha)) {
        fprintf(stderr, "ifecard: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
