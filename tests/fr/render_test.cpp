// Font renderer: text against FreeType's own rendering of it, alignment, blending, encodings, malformed fonts,
// error codes and the release of everything by ftDone.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/error.h"
#include "base_run.h"
#include "scratch_dir.h"
#include "base/mem.h"
#include "fr/fr.h"

namespace {

const char *const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
using Bytes = std::vector<uint8_t>;

// An image record over pixels the test owns.
struct Image {
    txBitmap rec{};
    Bytes px;
    Image(int w, int h, int bpp, uint8_t fill = 0)
    {
        px.assign(size_t(w) * h * (bpp / 8), fill);
        rec.type = rec.subtype = bpp == 8 ? TXLUMINANCE : bpp == 24 ? TXRGB : TXRGBA;
        rec.width = w;
        rec.height = h;
        rec.bpp = bpp;
        rec.mipmap = 1;
        rec.imagesize[0] = uint32_t(px.size());
        rec.image[0] = px.data();
    }
    uint8_t at(int x, int y, int c = 0) const { return px[(size_t(y) * rec.width + x) * (rec.bpp / 8) + c]; }
};

// Coverage plane (w x h) and its ink box.
struct Plane {
    int w, h;
    std::vector<int> v;
    int at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h ? v[size_t(y) * w + x] : 0; }
};
struct Ink {
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    long sum = 0;
};

Ink InkOf(const Plane &p)
{
    Ink k;
    for (int y = 0; y < p.h; y++)
        for (int x = 0; x < p.w; x++)
            if (int c = p.at(x, y)) {
                k.left = std::min(k.left, x);
                k.right = std::max(k.right, x);
                k.top = std::min(k.top, y);
                k.bottom = std::max(k.bottom, y);
                k.sum += c;
            }
    return k;
}

Plane PlaneOf(const Image &img, int channel = 0)
{
    Plane p{img.rec.width, img.rec.height, {}};
    for (int y = 0; y < p.h; y++)
        for (int x = 0; x < p.w; x++)
            p.v.push_back(img.at(x, y, channel));
    return p;
}

// FreeType's own rendering of the code points on one line, pen in whole pixels; *advance (when given) receives
// the sum of the glyphs' whole-pixel advances, kerning left out.
Plane Reference(const std::vector<uint32_t> &text, int size, int w, int h, int *advance = nullptr)
{
    int sum = 0;
    Plane p{w, h, std::vector<int>(size_t(w) * h)};
    FT_Library lib;
    FT_Face face;
    EXPECT_EQ(FT_Init_FreeType(&lib), 0);
    EXPECT_EQ(FT_New_Face(lib, kSans, 0, &face), 0);
    FT_Set_Char_Size(face, 0, size * 64, 0, 0);
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    int pen = 4, baseline = h / 2;
    FT_UInt previous = 0;
    for (uint32_t cp : text) {
        FT_UInt g = FT_Get_Char_Index(face, cp);
        FT_Vector kern = {0, 0};
        if (previous && FT_HAS_KERNING(face))
            FT_Get_Kerning(face, previous, g, FT_KERNING_DEFAULT, &kern);
        pen += int((kern.x + 32) >> 6);
        previous = g;
        EXPECT_EQ(FT_Load_Glyph(face, g, FT_LOAD_NO_HINTING | FT_LOAD_RENDER), 0);
        const FT_Bitmap &bm = face->glyph->bitmap;
        for (unsigned k = 0; k < bm.rows; k++)
            for (unsigned l = 0; l < bm.width; l++) {
                int x = pen + face->glyph->bitmap_left + int(l), y = baseline - face->glyph->bitmap_top + int(k);
                if (x >= 0 && y >= 0 && x < w && y < h)
                    p.v[size_t(y) * w + x] = std::min(255, p.v[size_t(y) * w + x] + bm.buffer[k * bm.pitch + l]);
            }
        pen += int(face->glyph->advance.x >> 6);
        sum += int(face->glyph->advance.x >> 6);
    }
    if (advance)
        *advance = sum;
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return p;
}

// The two renderings agree once their ink boxes are put on each other: same box within a pixel, same total
// coverage within 2 %, and almost every pixel within a small difference.
void ExpectSameText(const Plane &got, const Plane &want)
{
    Ink g = InkOf(got), r = InkOf(want);
    ASSERT_GE(g.right, 0) << "nothing drawn";
    EXPECT_NEAR(g.right - g.left, r.right - r.left, 1);
    EXPECT_NEAR(g.bottom - g.top, r.bottom - r.top, 1);
    EXPECT_NEAR(double(g.sum), double(r.sum), 0.02 * double(r.sum));
    int off = 0, ink = 0;
    for (int y = r.top; y <= r.bottom; y++)
        for (int x = r.left; x <= r.right; x++) {
            int a = want.at(x, y), b = got.at(x - r.left + g.left, y - r.top + g.top);
            ink += a || b;
            off += std::abs(a - b) > 24;
        }
    EXPECT_LE(off, ink / 50) << off << " of " << ink << " pixels differ";
}

class Fr : public ::testing::Test {
protected:
    int blocks = 0;
    void SetUp() override
    {
        blocks = SYS_MemBlocks();
        ASSERT_EQ(ftInit(), 0);
        ASSERT_EQ(ftAddFontFile(kSans), 0);
    }
    void TearDown() override
    {
        EXPECT_EQ(ftDone(), 0);
        EXPECT_EQ(FR.FR_Fonts, nullptr);
        EXPECT_EQ(SYS_MemBlocks(), blocks) << "blocks left after ftDone";
    }
    // A font on DejaVu Sans; the caller frees it.
    ftFont_t *Font(int size, int h_align = FR_ALIGN_LEFT, int v_align = FR_ALIGN_TOP, uint32_t color = 0xFFFFFFFF,
                   int encoding = FR_ENC_ISO88591)
    {
        ftFont_t *f = ftNewfont(encoding, color, h_align, v_align);
        EXPECT_NE(f, nullptr);
        EXPECT_EQ(ftSetFont(f, kSans, size, 100, 0), 0);
        return f;
    }
};

TEST_F(Fr, MatchesFreeTypeRendering)
{
    struct Case {
        const char *text;
        int size;
    } cases[] = {{"Hello, World", 16},
                 {"Quick brown fox jumps", 24},
                 {"gypsy 0123", 40},
                 {"i", 9},
                 {"AVAVA", 40}};  // kerned pairs: each V moves by the pair's kerning
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Image img(640, 120, 8);
        ftFont_t *f = Font(c.size);
        int w = -1, h = -1;
        ASSERT_EQ(ftRender(f, &img.rec, c.text, &w, &h), 0);
        std::vector<uint32_t> cps(c.text, c.text + strlen(c.text));
        int advance = 0;
        ExpectSameText(PlaneOf(img), Reference(cps, c.size, 640, 120, &advance));
        EXPECT_EQ(w, advance) << "reported width";
        Ink ink = InkOf(PlaneOf(img));
        EXPECT_GE(h, ink.bottom - ink.top);
        ftFree(f);
    }
}

TEST_F(Fr, Iso88592TextDrawsItsAccentedLetters)
{
    // "Žluťoučký kůň" in ISO 8859-2
    const char text[] = "\xAElu\xBBou\xE8k\xFD k\xF9\xF2";
    const std::vector<uint32_t> ucs = {0x17D, 'l', 'u', 0x165, 'o', 'u', 0x10D, 'k', 0xFD, ' ', 'k', 0x16F, 0x148};
    Image img(400, 80, 8);
    ftFont_t *f = Font(28, FR_ALIGN_LEFT, FR_ALIGN_TOP, 0xFFFFFFFF, FR_ENC_ISO88592);
    ASSERT_EQ(ftRender(f, &img.rec, text, nullptr, nullptr), 0);
    ExpectSameText(PlaneOf(img), Reference(ucs, 28, 400, 80));

    // Read as ISO 8859-1 the same bytes are other letters.
    Image latin1(400, 80, 8);
    ASSERT_EQ(ftSetEncoding(f, FR_ENC_ISO88591), 0);
    ASSERT_EQ(ftRender(f, &latin1.rec, text, nullptr, nullptr), 0);
    EXPECT_NE(img.px, latin1.px);
    ftFree(f);
}

TEST_F(Fr, Utf8TextIsDecoded)
{
    Image a(300, 60, 8), b(300, 60, 8);
    ftFont_t *f = Font(20, FR_ALIGN_LEFT, FR_ALIGN_TOP, 0xFFFFFFFF, FR_ENC_UTF8);
    ASSERT_EQ(ftRender(f, &a.rec, "k\xC5\xAF\xC5\x88", nullptr, nullptr), 0);
    ASSERT_EQ(ftSetEncoding(f, FR_ENC_ISO88592), 0);
    ASSERT_EQ(ftRender(f, &b.rec, "k\xF9\xF2", nullptr, nullptr), 0);
    EXPECT_EQ(a.px, b.px);
    ftFree(f);
}

TEST_F(Fr, Alignment)
{
    const int BW = 512, BH = 100;
    struct Case {
        int h, v;
    } cases[] = {{0, 3}, {1, 3}, {2, 3}, {0, 2}, {0, 4}};
    int w = 0, h = 0, top_of[5] = {};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "h " << c.h << " v " << c.v);
        Image img(BW, BH, 8);
        ftFont_t *f = Font(30, c.h, c.v);
        ASSERT_EQ(ftRender(f, &img.rec, "HIT", &w, &h), 0);
        Ink ink = InkOf(PlaneOf(img));
        int x0 = c.h == 0 ? 0 : c.h == 1 ? BW - w : (BW - w) / 2;
        EXPECT_NEAR(ink.left, x0, 1);
        top_of[c.v] = ink.top;
        ftFree(f);
    }
    EXPECT_NEAR(top_of[3], 0, 1);
    EXPECT_GT(top_of[2], top_of[3]);
    EXPECT_NEAR(top_of[4], 2 * top_of[2], 2);  // bottom: BH - lineheight; middle: half of it

    // A set position puts the left edge at x and the baseline at y plus the tallest glyph.
    Image img(BW, BH, 8);
    ftFont_t *f = Font(30);
    ASSERT_EQ(ftSetPos(f, 10, 20), 0);
    ASSERT_EQ(ftRender(f, &img.rec, "HIT", &w, &h), 0);
    Ink ink = InkOf(PlaneOf(img));
    EXPECT_NEAR(ink.left, 10, 1);
    EXPECT_NEAR(ink.top, 20, 1);
    EXPECT_NEAR(ink.bottom, 20 + h - 1, 1);
    ftFree(f);
}

// The line height that places middle- and bottom-aligned text, for the size the dialogs' small texts use.
// It is the face's whole box, not FreeType's ascent + descent + gap (19 at this size): DejaVu Sans has an
// em of 2048, OS/2 win ascent + descent 1901 + 483 and a box from -948 to 2524, so px = 13, ppem = 13 ×
// 2048 / 2384 = 11 and the height (int)(2524 / 2048 × 11 + 1) − (int)(−948 / 2048 × 11 − 1) + 5 = 25.
TEST_F(Fr, LineHeightOfSize16)
{
    const int BH = 100, kLineHeight = 25;
    int top[5] = {};
    for (int v : {FR_ALIGN_TOP, FR_ALIGN_MIDDLE, FR_ALIGN_BOTTOM}) {
        SCOPED_TRACE(v);
        Image img(256, BH, 8);
        ftFont_t *f = Font(16, FR_ALIGN_LEFT, v);
        ASSERT_EQ(ftRender(f, &img.rec, "HIT", nullptr, nullptr), 0);
        top[v] = InkOf(PlaneOf(img)).top;
        ftFree(f);
    }
    // Bottom: origin BH − line height; middle: half of that.
    EXPECT_EQ(BH - (top[FR_ALIGN_BOTTOM] - top[FR_ALIGN_TOP]), kLineHeight);
    EXPECT_EQ(top[FR_ALIGN_MIDDLE] - top[FR_ALIGN_TOP], (BH - kLineHeight) / 2);

    // The face's numbers as FreeType reads them give the same height.
    FT_Library lib;
    FT_Face face;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    ASSERT_EQ(FT_New_Face(lib, kSans, 0, &face), 0);
    const TT_OS2 *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    ASSERT_NE(os2, nullptr);
    const long em = face->units_per_EM, px = long(16 * 0.7654320987654321) + 1;
    const double ppem = double(px * em / (long(os2->usWinAscent) + long(os2->usWinDescent)));
    EXPECT_EQ(px, 13);
    EXPECT_EQ(int(face->bbox.yMax / double(em) * ppem + 1.0) - int(face->bbox.yMin / double(em) * ppem - 1.0) + 5,
              kLineHeight);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

TEST_F(Fr, BlendingByLayout)
{
    // Colour bytes 0xFF, 0x80, 0x40 at full opacity on a dark background.
    Image rgba(200, 60, 32, 10), rgb(200, 60, 24, 10), grey(200, 60, 8, 10);
    ftFont_t *f = Font(40, FR_ALIGN_LEFT, FR_ALIGN_TOP, 0xFF8040FF);
    for (Image *img : {&rgba, &rgb, &grey})
        ASSERT_EQ(ftRender(f, &img->rec, "I", nullptr, nullptr), 0);
    Plane cov = PlaneOf(grey);
    Ink ink = InkOf(cov);
    ASSERT_GE(ink.right, 0);
    bool full = false;
    for (int y = 0; y < 60; y++)
        for (int x = 0; x < 200; x++) {
            if (grey.at(x, y) == 10) {  // uncovered: untouched everywhere
                EXPECT_EQ(rgba.at(x, y, 3), 10);
                EXPECT_EQ(rgb.at(x, y, 2), 10);
                continue;
            }
            EXPECT_GT(rgba.at(x, y, 3), 10);  // alpha grows with coverage
            EXPECT_EQ(rgba.at(x, y, 0), rgb.at(x, y, 0));
            EXPECT_EQ(grey.at(x, y), rgb.at(x, y, 0));
            if (grey.at(x, y) == 255) {
                full = true;
                EXPECT_EQ(rgb.at(x, y, 1), 0x80);
                EXPECT_EQ(rgb.at(x, y, 2), 0x40);
                EXPECT_EQ(rgba.at(x, y, 3), 255);
            }
        }
    EXPECT_TRUE(full);

    // Half opacity: a fully covered pixel on black goes half way.
    Image half(200, 60, 8);
    ASSERT_EQ(ftSetColor(f, 0xFFFFFF80), 0);
    ASSERT_EQ(ftRender(f, &half.rec, "I", nullptr, nullptr), 0);
    EXPECT_EQ(*std::max_element(half.px.begin(), half.px.end()), 128);
    ftFree(f);
}

TEST_F(Fr, TextOutsideTheImageIsClipped)
{
    Image img(20, 10, 32);
    ftFont_t *f = Font(60);
    for (auto [x, y] : {std::pair{-30, -30}, {15, 5}, {-1000000, 0}, {INT_MAX - 10, INT_MAX - 10}}) {
        ASSERT_EQ(ftSetPos(f, x, y), 0);
        EXPECT_EQ(ftRender(f, &img.rec, "WWW", nullptr, nullptr), 0);
    }
    ftFree(f);
}

TEST_F(Fr, RefusedImagesAndArguments)
{
    ftFont_t *f = Font(12);
    Image img(32, 32, 32);
    struct Case {
        const char *what;
        void (*spoil)(txBitmap &);
        int code;
    } cases[] = {
        {"paletted", [](txBitmap &b) { b.type = TXPALETTED; }, FR_ERR_IMAGE},
        {"compressed", [](txBitmap &b) { b.subtype = TXCOMPRESSED; }, FR_ERR_IMAGE},
        {"negative type", [](txBitmap &b) { b.type = -1; }, FR_ERR_IMAGE},
        {"16 bits", [](txBitmap &b) { b.bpp = 16; }, FR_ERR_IMAGE},
        {"level smaller than its sides", [](txBitmap &b) { b.height = 64; }, SYS_ERR_ARG},
        {"no pixels", [](txBitmap &b) { b.image[0] = nullptr; }, SYS_ERR_ARG},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        txBitmap b = img.rec;
        c.spoil(b);
        EXPECT_EQ(ftRender(f, &b, "x", nullptr, nullptr), -1);
        EXPECT_EQ(errGetLastError(), c.code);
    }
    EXPECT_EQ(ftRender(nullptr, &img.rec, "x", nullptr, nullptr), -1);
    EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
    EXPECT_EQ(ftRender(f, nullptr, "x", nullptr, nullptr), -1);
    EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
    int w = 77, h = 88;
    EXPECT_EQ(ftRender(f, &img.rec, "", &w, &h), 0);
    EXPECT_EQ(w, 77);
    EXPECT_EQ(h, 88);

    EXPECT_EQ(ftNewfont(7, 0, 0, 0), nullptr);
    EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
    EXPECT_EQ(ftSetHAlign(f, 3), -1);
    EXPECT_EQ(ftSetVAlign(f, 1), -1);
    EXPECT_EQ(ftSetEncoding(f, 3), -1);
    EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
    EXPECT_EQ(ftSetSize(nullptr, 3), -1);
    EXPECT_EQ(ftFree(nullptr), -1);
    EXPECT_EQ(ftGetByName("nope"), nullptr);
    EXPECT_EQ(errGetLastError(), SYS_ERR_NOITEM);
    EXPECT_EQ(ftSetFont(f, "nope", 12, 100, 0), -1);
    EXPECT_EQ(errGetLastError(), SYS_ERR_NOITEM);
    EXPECT_EQ(f->font, nullptr);
    EXPECT_EQ(ftRender(f, &img.rec, "x", nullptr, nullptr), -1);
    EXPECT_EQ(errGetLastError(), SYS_ERR_NOBACKEND);
    EXPECT_EQ(ftAddFontFile("/nonexistent/font.ttf"), -1);
    ftFree(f);
}

TEST_F(Fr, FacesAreKeptOncePerName)
{
    ASSERT_EQ(ftAddFontFile(kSans), 0);  // already there: not read again
    int before = SYS_MemBlocks();
    Bytes file = ReadBytes(kSans);
    uint8_t *data = static_cast<uint8_t *>(SYS_MemGet(file.size(), "test font"));
    memcpy(data, file.data(), file.size());
    EXPECT_EQ(ftAddFontFace(kSans, data, int(file.size())), 0);
    EXPECT_EQ(SYS_MemBlocks(), before) << "data handed over for an existing name is released";
    int faces = 0;
    for (SYS_List_t *l = FR.FR_Fonts; l; l = l->next)
        faces++;
    EXPECT_EQ(faces, 1);
    ftFontFace_t *face = ftGetByName(kSans);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->scalable, 1);
    EXPECT_EQ(face->bold, 0);
}

// Sets the big-endian 16-bit field at offset within the sfnt table tag; false when the font has no such table.
bool SetField(Bytes &font, const char *tag, size_t offset, uint16_t value = 0)
{
    int tables = font[4] << 8 | font[5];
    for (int i = 0; i < tables; i++) {
        const uint8_t *rec = &font[12 + 16 * size_t(i)];
        if (memcmp(rec, tag, 4))
            continue;
        size_t at = size_t(rec[8]) << 24 | size_t(rec[9]) << 16 | size_t(rec[10]) << 8 | rec[11];
        font[at + offset] = uint8_t(value >> 8);
        font[at + offset + 1] = uint8_t(value);
        return true;
    }
    return false;
}

// Registers font under name; when taken, renders with every vertical alignment. Must never crash.
void TryFont(const Bytes &font, const char *name, int *added, int *rendered)
{
    uint8_t *data = static_cast<uint8_t *>(SYS_MemGet(font.size(), "test font"));
    ASSERT_NE(data, nullptr);
    memcpy(data, font.data(), font.size());
    *added = ftAddFontFace(name, data, int(font.size()));
    *rendered = -1;
    if (*added != 0) {
        EXPECT_EQ(errGetLastError(), SYS_ERR_NOBACKEND);
        SYS_MemFree(&data);
        return;
    }
    for (int v : {FR_ALIGN_MIDDLE, FR_ALIGN_TOP, FR_ALIGN_BOTTOM}) {
        Image img(200, 50, 32);
        ftFont_t *f = ftNewfont(FR_ENC_ISO88591, 0xFFFFFFFF, FR_ALIGN_CENTER, v);
        ASSERT_EQ(ftSetFont(f, name, 20, 100, 0), 0);
        *rendered = ftRender(f, &img.rec, "Hg", nullptr, nullptr);
        if (*rendered != 0) {
            EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
        }
        ftFree(f);
    }
}

TEST_F(Fr, MalformedFontsAreRefusedOrDrawnSafely)
{
    const Bytes sans = ReadBytes(kSans);
    ASSERT_GT(sans.size(), 4000u);
    int added, rendered;

    for (size_t n : {size_t(1), size_t(12), size_t(200), size_t(1000)}) {
        SCOPED_TRACE(n);
        TryFont(Bytes(sans.begin(), sans.begin() + long(n)), ("cut" + std::to_string(n)).c_str(), &added, &rendered);
        EXPECT_EQ(added, -1);
    }
    // Cut in the middle of the glyph data: refused, or drawn with a glyph error at worst.
    TryFont(Bytes(sans.begin(), sans.begin() + long(sans.size() / 2)), "half", &added, &rendered);

    // Both line-height denominators zero: the size stands in for them.
    Bytes flat = sans;
    ASSERT_TRUE(SetField(flat, "OS/2", 74));  // usWinAscent
    ASSERT_TRUE(SetField(flat, "OS/2", 76));  // usWinDescent
    ASSERT_TRUE(SetField(flat, "hhea", 4));   // ascender
    ASSERT_TRUE(SetField(flat, "hhea", 6));   // descender
    TryFont(flat, "flat", &added, &rendered);
    EXPECT_EQ(added, 0);
    EXPECT_EQ(rendered, 0);

    Bytes no_em = sans;
    ASSERT_TRUE(SetField(no_em, "head", 18));  // unitsPerEm
    TryFont(no_em, "no em", &added, &rendered);

    // A tiny em makes every glyph thousands of pixels tall: refused as a glyph error, not allocated.
    Bytes tiny_em = sans;
    ASSERT_TRUE(SetField(tiny_em, "head", 18, 16));
    uint8_t *data = static_cast<uint8_t *>(SYS_MemGet(tiny_em.size(), "test font"));
    memcpy(data, tiny_em.data(), tiny_em.size());
    ASSERT_EQ(ftAddFontFace("tiny em", data, int(tiny_em.size())), 0);
    ftFont_t *f = ftNewfont(FR_ENC_ISO88591, 0xFFFFFFFF, FR_ALIGN_LEFT, FR_ALIGN_TOP);
    ASSERT_EQ(ftSetFont(f, "tiny em", 60, 100, 0), 0);
    Image img(64, 64, 8);
    // Small glyphs are taken before the big one fails: they are released with it.
    EXPECT_EQ(ftRender(f, &img.rec, ".:W", nullptr, nullptr), -1);
    EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
    ftFree(f);
}

TEST(FrLifecycle, DoneReleasesFacesAndFreeType)
{
    const int blocks = SYS_MemBlocks();
    for (int round = 0; round < 2; round++) {
        ASSERT_EQ(ftInit(), 0);
        ASSERT_EQ(ftAddFontFile(kSans), 0);
        ASSERT_EQ(ftAddFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"), 0);
        ftFont_t *f = ftNewfont(FR_ENC_ISO88592, 0xFFFFFFFF, FR_ALIGN_CENTER, FR_ALIGN_MIDDLE);
        ASSERT_EQ(ftSetFont(f, kSans, 14, 100, 0), 0);
        Image img(100, 30, 24);
        EXPECT_EQ(ftRender(f, &img.rec, "abc", nullptr, nullptr), 0);
        EXPECT_EQ(ftFree(f), 0);
        EXPECT_EQ(ftDone(), 0);
        EXPECT_EQ(SYS_MemBlocks(), blocks);
    }
}

// The debug lines come only with the "debug-fr" switch.
TEST(FrLog, DebugLinesWithTheSwitch)
{
    const std::string path = kSans;
    const std::string lines[] = {
        "]  - initialize: TTF\n",
        "]  ...done.\n",
        "] New font: '" + path + "' (b: 0 i: 0 s: 1 k: 1)\n",
        "]  - encodings:\n",
        "]    - cinu\n",  // the Unicode map's tag as it lies in memory
        "] ! set font: " + path + " (handler: 0x",
        "]  - rendering: Hi...\n",
        "]  - bitmap size: ",
        "]  - closing: TTF\n",
    };
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        ScratchDir tmp{ScratchDir::Enter};
        {
            BaseRun run(on ? std::vector<std::string>{"-v", "-debug-fr"} : std::vector<std::string>{"-v"});
            ASSERT_EQ(ftInit(), 0);
            ASSERT_EQ(ftAddFontFile(kSans), 0);
            ftFont_t *f = ftNewfont(FR_ENC_ISO88591, 0xFFFFFFFF, FR_ALIGN_LEFT, FR_ALIGN_TOP);
            ASSERT_EQ(ftSetFont(f, kSans, 12, 100, 0), 0);
            Image img(40, 20, 8);
            ASSERT_EQ(ftRender(f, &img.rec, "Hi", nullptr, nullptr), 0);
            ftFree(f);
            ftDone();
        }
        const std::string log = ReadFile("debug.log");
        if (!on) {
            EXPECT_EQ(log.find("[fr]"), std::string::npos) << log;
            continue;
        }
        for (const std::string &line : lines)
            EXPECT_NE(log.find(line), std::string::npos) << line << " in\n" << log;
    }
}

}  // namespace
