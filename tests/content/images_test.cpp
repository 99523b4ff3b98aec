// The pictures as the show reads them: raw bytes for the portraits, chrome and greetings, the image
// loader's rules for the textures.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "content_files.h"

using orvtool::Image;

namespace {

struct TgaCase {
    const char *name;
    int w, h, bpp, descriptor;
};
const TgaCase kTgas[] = {
    {"ebi.tga", 128, 32, 24, 0x00},         {"quon.tga", 128, 32, 24, 0x00},
    {"zul.tga", 128, 32, 24, 0x00},         {"title.tga", 128, 32, 24, 0x00},
    {"chrome.tga", 1024, 1024, 24, 0x00},   {"greets.tga", 512, 1120, 24, 0x20},
    {"brenlow.tga", 512, 512, 32, 0x28},    {"envflare.tga", 64, 64, 32, 0x28},
    {"skyboxposx.tga", 512, 512, 24, 0x20}, {"skyboxposy.tga", 512, 512, 24, 0x20},
    {"skyboxposz.tga", 512, 512, 24, 0x20}, {"skyboxnegx.tga", 512, 512, 24, 0x20},
    {"skyboxnegy.tga", 512, 512, 24, 0x20}, {"skyboxnegz.tga", 512, 512, 24, 0x20},
};

int u16(const std::vector<uint8_t> &b, size_t at)
{
    return b[at] | b[at + 1] << 8;
}

// The first (blue) byte of pixel (x, row) in file order.
uint8_t rawBlue(const std::vector<uint8_t> &b, int w, int x, int row)
{
    return b[18 + 3 * (size_t(row) * w + x)];
}

}  // namespace

TEST(ContentImages, TgaHeadersSizesAndRowOrder)
{
    for (const TgaCase &c : kTgas) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> b = contentBytes(c.name);
        ASSERT_GE(b.size(), 18u);
        // Loader detection pattern, and ID length 0 for the raw readers.
        const uint8_t sig[8] = {0, 0, 2, 0, 0, 0, 0, 0};
        EXPECT_TRUE(std::equal(sig, sig + 8, b.begin()));
        EXPECT_EQ(u16(b, 12), c.w);
        EXPECT_EQ(u16(b, 14), c.h);
        EXPECT_EQ(b[16], c.bpp);
        EXPECT_EQ(b[17], c.descriptor);
        EXPECT_EQ(b.size(), 18u + size_t(c.w) * c.h * c.bpp / 8);
    }
}

TEST(ContentImages, PortraitsAreWhiteOnExactBlack)
{
    for (const char *name : {"ebi.tga", "quon.tga", "zul.tga", "title.tga"}) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> b = contentBytes(name);
        ASSERT_EQ(b.size(), 18u + 128 * 32 * 3);
        int lit = 0;
        for (size_t i = 18; i < b.size(); i += 3) {
            // "Lit" is decided by the blue byte alone, so an unlit pixel must be black in every channel.
            if (b[i] == 0)
                EXPECT_TRUE(b[i + 1] == 0 && b[i + 2] == 0) << "coloured pixel that the scene treats as unlit";
            else
                ++lit;
        }
        EXPECT_GT(lit, 400);
        EXPECT_LT(lit, 3000);
        // Nothing touches the left and right borders, so the picture is not cut off.
        for (int row = 0; row < 32; ++row) {
            EXPECT_EQ(rawBlue(b, 128, 0, row), 0);
            EXPECT_EQ(rawBlue(b, 128, 127, row), 0);
        }
    }
}

TEST(ContentImages, PortraitRowZeroIsTheBottom)
{
    // The title's dotted rule sits under the lettering; the scene draws file row 0 at the bottom, so
    // the rule must come before the letters in file order.
    std::vector<uint8_t> b = contentBytes("title.tga");
    int first = -1;
    for (int row = 0; row < 32 && first < 0; ++row)
        for (int x = 0; x < 128; ++x)
            if (rawBlue(b, 128, x, row))
                first = row;
    ASSERT_GE(first, 0);
    int lit = 0, gaps = 0;
    for (int x = 0; x < 128; ++x) {
        bool on = rawBlue(b, 128, x, first) != 0;
        lit += on;
        if (x > 0 && on != (rawBlue(b, 128, x - 1, first) != 0))
            ++gaps;
    }
    EXPECT_LT(first, 8);
    EXPECT_GT(lit, 60);
    EXPECT_GT(gaps, 20);
}

TEST(ContentImages, GreetingsPanelsStayInTheVisibleBand)
{
    std::vector<uint8_t> b = contentBytes("greets.tga");
    ASSERT_EQ(b.size(), 18u + 512 * 1120 * 3);
    for (int q = 0; q < 35; ++q) {
        SCOPED_TRACE(q);
        int lit = 0;
        for (int row = 0; row < 32; ++row)
            for (int x = 0; x < 512; ++x) {
                const uint8_t *p = &b[18 + 3 * (size_t(q * 32 + row) * 512 + x)];
                if (p[0] == 0) {
                    EXPECT_TRUE(p[1] == 0 && p[2] == 0);
                    continue;
                }
                ++lit;
                EXPECT_GE(p[0], 200) << "text byte too dim at " << x << "," << row;
                EXPECT_TRUE(x >= 56 && x <= 456 && row >= 3 && row <= 28)
                    << "outside the visible band at " << x << "," << row;
            }
        // Panel 0 is never shown; written top row first, panel 1 follows it directly.
        if (q == 0)
            EXPECT_EQ(lit, 0);
        else
            EXPECT_GT(lit, 100);
    }
}

TEST(ContentImages, ChromeRimIsConstantAndTopIsBright)
{
    std::vector<uint8_t> b = contentBytes("chrome.tga");
    ASSERT_EQ(b.size(), 18u + 1024 * 1024 * 3);
    auto texel = [&](int tx, int ty) { return &b[18 + 3 * tx + 3072 * size_t(ty)]; };
    const uint8_t *rim = texel(0, 0);
    // Lookups of N = +1 wrap to row or column 0; everything from the rim outwards must match it.
    for (int ty = 0; ty < 1024; ++ty)
        for (int tx = 0; tx < 1024; ++tx) {
            double r = std::hypot(tx - 512.0, ty - 512.0);
            if (r < 491 && tx != 0 && ty != 0)
                continue;
            const uint8_t *p = texel(tx, ty);
            ASSERT_TRUE(p[0] == rim[0] && p[1] == rim[1] && p[2] == rim[2]) << tx << "," << ty;
        }
    // ty grows with N.Y: the ceiling (N.Y = 0.8) must be brighter than the floor (N.Y = -0.8).
    auto rowMean = [&](double ny) {
        int ty = int(std::lround((1 + ny) * 512)), sum = 0;
        for (int tx = 462; tx < 562; ++tx)
            sum += texel(tx, ty)[1];
        return sum / 100.0;
    };
    EXPECT_GT(rowMean(0.8), rowMean(-0.8) + 60);
    EXPECT_GT(rowMean(0.8), 150);
    EXPECT_LT(rowMean(-0.8), 90);
}

namespace {
// Corner positions of each face for (s, t) = (0,0), (1,0), (0,1), as the sky box draws its quads.
struct SkyFace {
    const char *name;
    float c00[3], c10[3], c01[3];
};
const SkyFace kSky[6] = {
    {"skyboxposz.tga", {-1, 1, -1}, {1, 1, -1}, {-1, -1, -1}},  {"skyboxnegz.tga", {1, 1, 1}, {-1, 1, 1}, {1, -1, 1}},
    {"skyboxnegy.tga", {-1, -1, -1}, {1, -1, -1}, {-1, -1, 1}}, {"skyboxposy.tga", {-1, 1, 1}, {1, 1, 1}, {-1, 1, -1}},
    {"skyboxnegx.tga", {-1, 1, 1}, {-1, 1, -1}, {-1, -1, 1}},   {"skyboxposx.tga", {1, 1, -1}, {1, 1, 1}, {1, -1, -1}},
};

// Finds the face and texel that the direction d falls on.
bool lookup(const float d[3], int size, int &face, int &x, int &y)
{
    for (int f = 0; f < 6; ++f) {
        const SkyFace &k = kSky[f];
        float n[3] = {0, 0, 0}, m = 0;
        // The face plane: the axis on which all three corners agree.
        for (int a = 0; a < 3; ++a)
            if (k.c00[a] == k.c10[a] && k.c00[a] == k.c01[a])
                n[a] = k.c00[a], m = std::fabs(d[a]);
        float dot = d[0] * n[0] + d[1] * n[1] + d[2] * n[2];
        float mx = std::max({std::fabs(d[0]), std::fabs(d[1]), std::fabs(d[2])});
        if (dot <= 0 || m < mx)
            continue;
        float p[3], es[3], et[3];
        for (int a = 0; a < 3; ++a) {
            p[a] = d[a] / m - k.c00[a];
            es[a] = k.c10[a] - k.c00[a];
            et[a] = k.c01[a] - k.c00[a];
        }
        float s = (p[0] * es[0] + p[1] * es[1] + p[2] * es[2]) / 4,
              t = (p[0] * et[0] + p[1] * et[1] + p[2] * et[2]) / 4;
        face = f;
        x = std::clamp(int(s * size), 0, size - 1);
        y = std::clamp(int(t * size), 0, size - 1);
        return true;
    }
    return false;
}
}  // namespace

TEST(ContentImages, SkyBoxIsMidToneAndSeamless)
{
    Image faces[6];
    for (int f = 0; f < 6; ++f)
        faces[f] = contentImage(kSky[f].name);
    const int S = faces[0].w;
    for (auto &img : faces)
        ASSERT_TRUE(img.w == S && img.h == S && img.channels == 3);
    double lumSum = 0, inner = 0, seam = 0;
    size_t bright = 0, innerN = 0, seamN = 0;
    auto diff = [](const uint8_t *a, const uint8_t *b) {
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
    };
    for (int f = 0; f < 6; ++f) {
        const SkyFace &k = kSky[f];
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x) {
                const uint8_t *p = faces[f].px(x, y);
                double lum = (0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]) / 255;
                lumSum += lum;
                bright += lum > 0.85;
                if (x + 1 < S)
                    inner += diff(p, faces[f].px(x + 1, y)), ++innerN;
                bool edge = x == 0 || y == 0 || x == S - 1 || y == S - 1;
                if (!edge)
                    continue;
                // One texel beyond the edge, on the neighbouring face.
                float s = (x + 0.5f) / S, t = (y + 0.5f) / S;
                if (x == 0)
                    s -= 1.f / S;
                if (x == S - 1)
                    s += 1.f / S;
                if (y == 0)
                    t -= 1.f / S;
                if (y == S - 1)
                    t += 1.f / S;
                float d[3];
                for (int a = 0; a < 3; ++a)
                    d[a] = k.c00[a] + s * (k.c10[a] - k.c00[a]) + t * (k.c01[a] - k.c00[a]);
                int g, gx, gy;
                ASSERT_TRUE(lookup(d, S, g, gx, gy));
                if (g == f)
                    continue;  // corner texels can land back on their own face
                seam += diff(p, faces[g].px(gx, gy));
                ++seamN;
            }
    }
    double mean = lumSum / (6.0 * S * S);
    EXPECT_GT(mean, 0.25);
    EXPECT_LT(mean, 0.6);
    EXPECT_EQ(bright, 0u) << "near-white sky would bloom";
    ASSERT_GT(seamN, size_t(S) * 20);
    // Across an edge, neighbours differ no more than neighbours inside a face do.
    EXPECT_LT(seam / seamN, 2 * inner / innerN + 2) << "seam " << seam / seamN << " inner " << inner / innerN;
}

TEST(ContentImages, SpriteAndLogoCarryAlpha)
{
    Image flare = contentImage("envflare.tga"), logo = contentImage("brenlow.tga");
    ASSERT_EQ(flare.channels, 4);
    ASSERT_EQ(logo.channels, 4);
    // Sprite: solid disc in the middle (the scenes keep alpha > 0.9), clear corners.
    EXPECT_EQ(flare.px(32, 32)[3], 255);
    EXPECT_EQ(flare.px(0, 0)[3], 0);
    int solid = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            solid += flare.px(x, y)[3] > 0.9 * 255;
    double diameter = 2 * std::sqrt(solid / 3.14159265);
    EXPECT_GT(diameter, 0.6 * 64);
    EXPECT_LT(diameter, 0.9 * 64);
    // Logo: transparent background, opaque artwork.
    int opaque = 0, clear = 0;
    for (size_t i = 3; i < logo.data.size(); i += 4)
        opaque += logo.data[i] == 255, clear += logo.data[i] == 0;
    EXPECT_EQ(logo.px(0, 0)[3], 0);
    EXPECT_GT(opaque, 512 * 512 / 20);
    EXPECT_GT(clear, 512 * 512 / 3);
}

TEST(ContentImages, LensDirtIsAPlainDarkPng)
{
    std::vector<uint8_t> b = contentBytes("dirt4.png");
    ASSERT_GT(b.size(), 33u);
    EXPECT_EQ(std::string(b.begin() + 12, b.begin() + 16), "IHDR");
    EXPECT_EQ(b[24], 8);                    // bit depth
    EXPECT_TRUE(b[25] == 2 || b[25] == 6);  // RGB or RGBA
    EXPECT_EQ(b[28], 0);                    // not interlaced
    Image img = contentImage("dirt4.png");
    double sum = 0;
    for (uint8_t v : img.data)
        sum += v;
    EXPECT_LT(sum / img.data.size() / 255, 0.2);
}

TEST(ContentImages, NoNameLooksLikeAnAlphaCompanion)
{
    // The loader treats NAME_a.EXT as the alpha of NAME.EXT.
    for (auto &e : std::filesystem::directory_iterator(ORV_CONTENT_DIR)) {
        std::filesystem::path p = e.path();
        std::string stem = p.stem().string();
        if (stem.size() > 2 && stem.compare(stem.size() - 2, 2, "_a") == 0) {
            std::filesystem::path base = p.parent_path() / (stem.substr(0, stem.size() - 2) + p.extension().string());
            EXPECT_FALSE(std::filesystem::exists(base)) << p;
        }
    }
}
