/*
 * Tests the picture comparison the show's renders are checked with, using a synthetic frame from
 * fixture() that each case alters in place before comparing it against the untouched copy.
 * GOLDEN_COMPARE fills a GOLDEN_DIFF with a mean and worst-block figure, GOLDEN_WITHIN judges that
 * against GOLDEN_DEFAULT_BOUNDS, and GOLDEN_SSIM, GOLDEN_DIFFIMAGE and the PNG reader and writer
 * are checked beside it. The last test loads the stored reference pictures named by times.txt and
 * needs neighbouring ones to fail the same bounds.
 */
#include "golden_diff.h"

#include "show/offline/snapshot_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// A picture with what the show's frames have: a smooth background, many small bright points and a
// thin frame around the picture.
static GOLDEN_IMAGE fixture(int w = 160, int h = 90)
{
    GOLDEN_IMAGE img;
    img.WIDTH = w;
    img.HEIGHT = h;
    img.RGB.resize((size_t)w * h * 3);
    // Red rises by one every four columns and green every three rows, so a 160 x 90 picture stays
    // within 40..79 red and 30..59 green before the points and frame overwrite it.
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t *p = &img.RGB[((size_t)y * w + x) * 3];
            p[0] = (uint8_t)(40 + x / 4);
            p[1] = (uint8_t)(30 + y / 3);
            p[2] = 90;
            // About one pixel in 23 becomes a bright point; the frame test below runs after it, so
            // the three-pixel border is always 200 even where a point would fall.
            if ((x * 7 + y * 13) % 23 == 0)
                p[0] = p[1] = p[2] = 240;
            if (x < 3 || y < 3 || x >= w - 3 || y >= h - 3)
                p[0] = p[1] = p[2] = 200;
        }
    return img;
}

static uint8_t *px(GOLDEN_IMAGE &img, int x, int y)
{
    // Pixels are packed RGB rows with no padding, so pixel (x, y) starts at byte (y * WIDTH + x) *
    // 3.
    return &img.RGB[((size_t)y * img.WIDTH + x) * 3];
}

TEST(GoldenCompare, BoundsAbsorbRoundingButCatchChanges)
{
    struct Case {
        const char *what;
        std::function<void(GOLDEN_IMAGE &)> change;
        bool pass;
    } cases[] = {
        {"identical", [](GOLDEN_IMAGE &) {}, true},
        {"off by two everywhere",
         [](GOLDEN_IMAGE &g) {
             // Values below 2 go up instead of down so the uint8_t never wraps to 254 or 255,
             // which would be a huge change instead of a rounding-sized one.
             for (uint8_t &v : g.RGB)
                 v = v > 1 ? v - 2 : v + 2;
         },
         true},
        {"off by four everywhere",
         [](GOLDEN_IMAGE &g) {
             for (uint8_t &v : g.RGB)
                 v = v > 3 ? v - 4 : v + 4;
         },
         false},
        {"a few points rounded the other way",
         [](GOLDEN_IMAGE &g) {
             // Twelve green values are flipped at x = 10, 21, ... 131, eleven apart, so each lands
             // in a different 8-wide block; large but isolated changes are expected to pass.
             for (int k = 0; k < 12; k++)
                 px(g, 10 + k * 11, 20 + (k * 5) % 50)[1] ^= 0xFF;
         },
         true},
        {"frame overlay missing",
         [](GOLDEN_IMAGE &g) {
             for (int y = 0; y < g.HEIGHT; y++)
                 for (int x = 0; x < g.WIDTH; x++)
                     if (x < 3 || y < 3 || x >= g.WIDTH - 3 || y >= g.HEIGHT - 3)
                         px(g, x, y)[0] = px(g, x, y)[1] = px(g, x, y)[2] = 0;
         },
         false},
        {"small logo missing",
         [](GOLDEN_IMAGE &g) {
             // This 8 x 8 patch starts at (80, 40), exactly one whole block, and drops red from
             // about 60 to 0 across it, which the worst-block figure must catch.
             for (int y = 40; y < 48; y++)
                 for (int x = 80; x < 88; x++)
                     px(g, x, y)[0] = 0;
         },
         false},
        {"camera moved by two pixels",
         [](GOLDEN_IMAGE &g) {
             // Shifting reads from a copy; reading g while writing it would smear column 0 across
             // the whole row.
             GOLDEN_IMAGE src = g;
             for (int y = 0; y < g.HEIGHT; y++)
                 for (int x = 2; x < g.WIDTH; x++)
                     for (int c = 0; c < 3; c++)
                         px(g, x, y)[c] = px(src, x - 2, y)[c];
         },
         false},
        {"black frame", [](GOLDEN_IMAGE &g) { std::fill(g.RGB.begin(), g.RGB.end(), 0); }, false},
        {"colours swapped",
         [](GOLDEN_IMAGE &g) {
             for (size_t i = 0; i < g.RGB.size(); i += 3)
                 std::swap(g.RGB[i], g.RGB[i + 2]);
         },
         false},
    };
    const GOLDEN_IMAGE want = fixture();
    for (const Case &c : cases) {
        GOLDEN_IMAGE got = want;
        c.change(got);
        GOLDEN_DIFF d;
        ASSERT_TRUE(GOLDEN_COMPARE(want, got, d)) << c.what;
        EXPECT_EQ(GOLDEN_WITHIN(d, GOLDEN_DEFAULT_BOUNDS), c.pass)
            << c.what << ": mean " << d.MEAN << ", block " << d.BLOCK;
    }
}

TEST(GoldenCompare, ReportsWhereAndHowMuch)
{
    GOLDEN_IMAGE a = fixture(), b = a;
    // The expected BLOCK_X and BLOCK_Y of 96 and 48 are 100 and 50 rounded down to multiples of 8,
    // and BLOCK divides the excess over GOLDEN_TOLERANCE by 64 pixels while MEAN divides it by all
    // 160 * 90 * 3 values.
    px(b, 100, 50)[2] = (uint8_t)(px(b, 100, 50)[2] + 64);
    GOLDEN_DIFF d;
    ASSERT_TRUE(GOLDEN_COMPARE(a, b, d));
    EXPECT_EQ(d.PIXEL, 64);
    EXPECT_EQ(d.BLOCK_X, 96);
    EXPECT_EQ(d.BLOCK_Y, 48);
    const double beyond = 64 - GOLDEN_TOLERANCE;
    EXPECT_DOUBLE_EQ(d.BLOCK, beyond / 64);
    EXPECT_DOUBLE_EQ(d.MEAN, beyond / (160.0 * 90 * 3));

    // A partial edge block averages over the pixels it holds (90 rows: the last block row has 2).
    GOLDEN_IMAGE c = a;
    // These 8 x 2 pixels all lie in the frame at 200, and XOR 0x10 moves each red value by exactly
    // 16, so averaging over only the 16 pixels held gives 16 minus the tolerance rather than a
    // quarter of it.
    for (int x = 152; x < 160; x++)
        for (int y = 88; y < 90; y++)
            px(c, x, y)[0] = (uint8_t)(px(c, x, y)[0] ^ 0x10);
    ASSERT_TRUE(GOLDEN_COMPARE(a, c, d));
    EXPECT_DOUBLE_EQ(d.BLOCK, 16.0 - GOLDEN_TOLERANCE);
    EXPECT_EQ(d.BLOCK_X, 152);
    EXPECT_EQ(d.BLOCK_Y, 88);

    // The third argument scales the per-channel difference: blue's 64 times 8 is 512 and clips to
    // 255, while untouched green stays 0.
    GOLDEN_IMAGE diff = GOLDEN_DIFFIMAGE(a, b, 8);
    ASSERT_EQ(diff.RGB.size(), a.RGB.size());
    EXPECT_EQ(px(diff, 100, 50)[2], 255);  // 64 x 8 saturates
    EXPECT_EQ(px(diff, 100, 50)[1], 0);
}

TEST(GoldenCompare, SizeMismatchIsNoMatch)
{
    GOLDEN_IMAGE a = fixture(160, 90), b = fixture(160, 89);
    GOLDEN_DIFF d;
    EXPECT_FALSE(GOLDEN_COMPARE(a, b, d));
    // A size mismatch also yields an empty difference picture instead of a partial one.
    EXPECT_TRUE(GOLDEN_DIFFIMAGE(a, b, 8).RGB.empty());
}

// SSIM: 1 for the same picture, near 1 for a uniform offset of rounding size, well below for what
// changes local structure (points moved, detail blurred away) even at a small mean difference.
TEST(GoldenSsim, RewardsStructureNotJustLevels)
{
    struct Case {
        const char *what;
        std::function<void(GOLDEN_IMAGE &)> change;
        double low, high;
    } cases[] = {
        {"identical", [](GOLDEN_IMAGE &) {}, 1, 1},
        {"off by two everywhere",
         [](GOLDEN_IMAGE &g) {
             for (uint8_t &v : g.RGB)
                 v = v > 1 ? v - 2 : v + 2;
         },
         0.99, 1},
        {"points moved one pixel to the right",
         [](GOLDEN_IMAGE &g) {
             const GOLDEN_IMAGE was = g;
             // The shift covers only the interior and reads column x - 1 from the saved copy, so
             // the frame is unchanged and only the points and gradient move.
             for (int y = 3; y < g.HEIGHT - 3; y++)
                 for (int x = 4; x < g.WIDTH - 3; x++)
                     for (int c = 0; c < 3; c++)
                         px(g, x, y)[c] = was.RGB[((size_t)y * g.WIDTH + x - 1) * 3 + c];
         },
         0, 0.9},
        {"every second row black",
         [](GOLDEN_IMAGE &g) {
             for (int y = 0; y < g.HEIGHT; y += 2)
                 for (int x = 0; x < g.WIDTH; x++)
                     px(g, x, y)[0] = px(g, x, y)[1] = px(g, x, y)[2] = 0;
         },
         0, 0.5},
    };
    const GOLDEN_IMAGE ref = fixture();
    for (const Case &c : cases) {
        GOLDEN_IMAGE img = ref;
        c.change(img);
        const double s = GOLDEN_SSIM(ref, img);
        EXPECT_GE(s, c.low) << c.what;
        EXPECT_LE(s, c.high) << c.what;
    }
    // Pictures of different sizes or too small for a single SSIM window score 0, the same as no
    // likeness.
    EXPECT_EQ(GOLDEN_SSIM(ref, fixture(80, 90)), 0) << "sizes differ";
    EXPECT_EQ(GOLDEN_SSIM(fixture(7, 7), fixture(7, 7)), 0) << "no whole window";
}

TEST(GoldenPng, RoundTripAndRefusals)
{
    // A 37-pixel row is 111 bytes, not a multiple of four, so a reader or writer that padded rows
    // would shift every row after the first.
    const GOLDEN_IMAGE img = fixture(37, 21);  // odd sizes: no row padding assumed
    const char *path = "golden_png_test.png";
    ASSERT_EQ(GOLDEN_WRITEPNG(path, img), 0);
    GOLDEN_IMAGE back;
    std::string err;
    ASSERT_EQ(GOLDEN_READPNG(path, back, err), 0) << err;
    EXPECT_EQ(back.WIDTH, 37);
    EXPECT_EQ(back.HEIGHT, 21);
    EXPECT_EQ(back.RGB, img.RGB);

    // Truncated after the header, then not a PNG at all, then missing.
    FILE *f = std::fopen(path, "rb");
    ASSERT_NE(f, nullptr);
    std::string bytes(200, '\0');
    bytes.resize(std::fread(&bytes[0], 1, bytes.size(), f));
    std::fclose(f);
    // The first 60 bytes of the real file keep a valid signature and header but cut off the data,
    // so the reader must fail with a message, not only on a bad signature.
    const std::string bad[] = {bytes.substr(0, 60), "plain text, not a picture"};
    for (const std::string &content : bad) {
        f = std::fopen(path, "wb");
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
        err.clear();
        EXPECT_EQ(GOLDEN_READPNG(path, back, err), -1) << content.size();
        EXPECT_FALSE(err.empty());
    }
    std::remove(path);
    EXPECT_EQ(GOLDEN_READPNG(path, back, err), -1);
    // An empty image and a folder that does not exist are both refused with -1 when writing.
    EXPECT_EQ(GOLDEN_WRITEPNG(path, GOLDEN_IMAGE{}), -1);
    EXPECT_EQ(GOLDEN_WRITEPNG("no/such/folder/golden_png_test.png", img), -1);
}

// The stored references themselves: all there, all of the render size, and neighbouring times told
// apart by the bounds (else a wrong scene between them would pass).
TEST(GoldenReferences, PresentAndTellScenesApart)
{
    const std::string dir = GOLDEN_SOURCE_DIR;
    std::vector<int> times;
    int bad = 0;
    // Times must lie below 264000, so each fits the six digits of the file name and "/%06d.png"
    // needs 12 bytes of the 16.
    ASSERT_EQ(SNAPSHOT_ReadList((dir + "/times.txt").c_str(), 264000, times, &bad), 0) << "line " << bad;
    std::vector<GOLDEN_IMAGE> refs(times.size());
    for (size_t i = 0; i < times.size(); i++) {
        char name[16];
        std::snprintf(name, sizeof name, "/%06d.png", times[i]);
        std::string err;
        ASSERT_EQ(GOLDEN_READPNG((dir + name).c_str(), refs[i], err), 0) << name << ": " << err;
        EXPECT_EQ(refs[i].WIDTH, 640) << name;
        EXPECT_EQ(refs[i].HEIGHT, 360) << name;
    }
    auto dark = [](const GOLDEN_IMAGE &g) {
        double sum = 0;
        for (uint8_t v : g.RGB)
            sum += v;
        // A mean below 2 over every channel counts as black; two such pictures in a row are
        // skipped since nothing separates them.
        return sum / (double)g.RGB.size() < 2;
    };
    for (size_t i = 1; i < refs.size(); i++) {
        if (dark(refs[i - 1]) && dark(refs[i]))
            continue;  // black but for the frame overlay: nothing to tell apart
        GOLDEN_DIFF d;
        ASSERT_TRUE(GOLDEN_COMPARE(refs[i - 1], refs[i], d));
        EXPECT_FALSE(GOLDEN_WITHIN(d, GOLDEN_DEFAULT_BOUNDS)) << times[i - 1] << " vs " << times[i];
    }
}
