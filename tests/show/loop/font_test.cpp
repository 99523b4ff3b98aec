/*
 * Tests the small bitmap font. SMALLFONT_Texels fills a sheet 64 texels wide with 4 x 6 glyph
 * cells, 16 to a band, and SMALLFONT_Cell maps a code to its cell: code minus 32 for codes 32 to
 * 127, and the blank cell 0 for any other code.
 */
#include "show/loop/smallfont.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The 4 x 6 texels of a glyph as text rows, leftmost texel first.
std::string glyph(const uint8_t *texels, unsigned char c)
{
    int g = SMALLFONT_Cell(c);
    std::string s;
    for (int r = 0; r < 6; r++) {
        for (int x = 0; x < 4; x++) {
            // Cell g starts at column 4*(g%16) in band 6*(g/16). For 'A', cell 33, that is column
            // 4 in band 12.
            uint8_t t = texels[(6 * (g / 16) + r) * 64 + 4 * (g % 16) + x];
            EXPECT_TRUE(t == 0 || t == 255);
            s += t ? '#' : '.';
        }
        s += '/';
    }
    return s;
}

TEST(SmallFont, GlyphsFromTheTable)
{
    uint8_t texels[4096];
    SMALLFONT_Texels(texels);
    struct {
        unsigned char c;
        const char *rows;
    } cases[] = {
        {'A', "..#./.#.#/.###/.#.#/.#.#/..../"}, {' ', "..../..../..../..../..../..../"},
        {'1', "..#./.##./..#./..#./.###/..../"}, {'=', "..../..../.###/..../.###/..../"},
        {'#', ".#.#/.###/.#.#/.###/.#.#/..../"}, {'_', "..../..../..../..../..../####/"},
        {'g', "..../..../.###/.#.#/...#/.###/"},
    };
    for (auto c : cases)
        EXPECT_EQ(glyph(texels, c.c), c.rows) << c.c;
    // The 96 cells fill 6 bands of 6 rows of 64 texels, 2304 texels in all. The rest of the 4096
    // must stay zero.
    for (int i = 2304; i < 4096; i++)
        ASSERT_EQ(texels[i], 0) << "unused texels stay blank";
}

TEST(SmallFont, CellsOutsideTheFontAreBlank)
{
    struct {
        int code, cell;
    } cases[] = {{32, 0}, {31, 0}, {0, 0}, {33, 1}, {65, 33}, {127, 95}, {128, 0}, {255, 0}};
    for (auto c : cases)
        EXPECT_EQ(SMALLFONT_Cell((unsigned char)c.code), c.cell) << c.code;
    EXPECT_EQ(GETSMALLFONT(0, 6), 255);
    EXPECT_EQ(GETSMALLFONT(0, 0), 0);
    EXPECT_EQ(GETSMALLFONT(288, 0), 0);
}

}  // namespace
