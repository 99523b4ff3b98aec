// Loader core: post-processing of loads, options, record lifetime and the converters.
#include "base/switches.h"
#include "img_env.h"

using fx::Bytes;
using fx::pat;

namespace {

// Adds nothing to ImgTest.
class Core : public ImgTest {};

TEST_F(Core, CompanionFileBecomesAlpha)
{
    // A 24-bit image with an 8-bit companion loads as 32-bit RGBA: alpha comes from the
    // companion's grey, and the colours are kept.
    write("tree.tga", fx::tga(4, 3, 24, true));
    Bytes alpha = fx::tga(4, 3, 8, true);
    write("tree_a.tga", alpha);
    Loaded img(txLoad(path("tree.tga").c_str()));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->bpp, 32);
    EXPECT_EQ(img->subtype, TXRGBA);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 4; x++) {
            EXPECT_EQ(img.at(x, y, 3), pat(x, y, 0));
            EXPECT_EQ(img.at(x, y, 1), pat(x, y, 1));
        }
}

TEST_F(Core, CompanionWithoutExtensionAndSmallerCompanion)
{
    write("name", fx::tga(4, 4, 32, true));
    // Pixel 3 of the 2 x 2 companion is (1, 1), and pixel 3 of the 4-wide image is (3, 0). Pixel
    // 4, (0, 1), keeps its own alpha.
    write("name_a", fx::tga(2, 2, 24, true));  // fewer pixels than the image: copy stops there
    Loaded img(txLoad(path("name").c_str()));
    ASSERT_TRUE(img);
    EXPECT_EQ(img.at(0, 0, 3), pat(0, 0, 0));
    EXPECT_EQ(img.at(3, 0, 3), pat(1, 1, 0));  // pixel 3 of each, in storage order
    EXPECT_EQ(img.at(0, 1, 3), pat(0, 1, 3));  // beyond the companion: untouched
}

TEST_F(Core, CompanionIsIgnoredForGreyImages)
{
    // An 8-bit image stays luminance even though a colour companion exists.
    write("g.tga", fx::tga(4, 4, 8, true));
    write("g_a.tga", fx::tga(4, 4, 24, true));
    Loaded img(txLoad(path("g.tga").c_str()));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->bpp, 8);
    EXPECT_EQ(img->subtype, TXLUMINANCE);
    EXPECT_EQ(img.at(1, 0, 0), pat(1, 0, 0));
}

TEST_F(Core, ByteOrderSwapsOnlyWhatDiffers)
{
    write("c.tga", fx::tga(3, 2, 24, true));
    write("g.tga", fx::tga(3, 2, 8, true));
    // With BGR order, channels 0 and 2 of a colour image trade places, and grey images are
    // unchanged.
    txOptions(TXSETBYTEORDER, TXBGR);
    EXPECT_EQ(txOptions(TXGETBYTEORDER, 0), TXBGR);
    Loaded tga(txLoad(path("c.tga").c_str()));
    ASSERT_TRUE(tga);
    EXPECT_EQ(tga.at(1, 1, 0), pat(1, 1, 2));
    EXPECT_EQ(tga.at(1, 1, 2), pat(1, 1, 0));
    Loaded grey(txLoad(path("g.tga").c_str()));
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey.at(2, 1, 0), pat(2, 1, 0));
}

TEST_F(Core, FlipReversesRows)
{
    write("f.tga", fx::tga(3, 5, 24, true));
    // With the flag set, row y holds source row 4 - y.
    txOptions(TXHORIZONTALFLIP, 1);
    Loaded img(txLoad(path("f.tga").c_str()));
    ASSERT_TRUE(img);
    for (int y = 0; y < 5; y++)
        EXPECT_EQ(img.at(2, y, 1), pat(2, 4 - y, 1));
}

TEST_F(Core, QualityShrinksSingleLevelImages)
{
    write("q.tga", fx::tga(16, 8, 24, true));
    write("thin.tga", fx::tga(1, 8, 24, true));
    struct Case {
        int quality;
        const char *file;
        int w, h;
    };
    // Medium quality halves each side and low quality quarters it; quality 3 acts like low. A
    // 1-pixel-wide image is left at its size.
    for (Case c : {Case{TXMQUALITY, "q.tga", 8, 4}, Case{TXLQUALITY, "q.tga", 4, 2}, Case{3, "q.tga", 4, 2},
                   Case{TXMQUALITY, "thin.tga", 1, 8}}) {
        SCOPED_TRACE(testing::Message() << c.quality << " " << c.file);
        txOptions(TXSETQUALITY, c.quality);
        Loaded img(txLoad(path(c.file).c_str()));
        ASSERT_TRUE(img);
        EXPECT_EQ(img->width, c.w);
        EXPECT_EQ(img->height, c.h);
        EXPECT_EQ(img->imagesize[0], uint32_t(c.w * c.h * 3));
        EXPECT_EQ(txGetResult(), 0);
    }
}

TEST_F(Core, Options)
{
    // Resize and unknown options are refused with result 10; JPEG quality is accepted.
    EXPECT_EQ(txOptions(TXSETRESIZE, 1), -1);
    EXPECT_EQ(txGetResult(), 10);
    EXPECT_EQ(txOptions(99, 1), -1);
    EXPECT_EQ(txGetResult(), 10);
    EXPECT_EQ(txOptions(TXJPEGQUALITY, 50), 0);
    EXPECT_EQ(txGetVersion(), 96);
}

TEST_F(Core, DisableSwitchWinsOverTheGpuFlag)
{
    const char *argv[] = {"prog", "-Disable-DXT1"};
    // The switch stays in force until SYS_CfgDone, which comes after both loads.
    SYS_CfgInit(2, argv);
    txInit(nullptr);
    EXPECT_EQ(txOptions(TXDXT1, 1), 0);
    EXPECT_EQ(txOptions(TXDXT5, 1), 0);
    Loaded one(txLoad(write("1.dds", fx::dds(4, 4, "DXT1", 1, 1, [](int) { return fx::dxt1Solid(1); })).c_str()));
    Loaded five(txLoad(write("5.dds", fx::dds(4, 4, "DXT5", 1, 1, [](int) { return fx::dxt5Solid(1, 1); })).c_str()));
    SYS_CfgDone();
    ASSERT_TRUE(one);
    ASSERT_TRUE(five);
    // DXT1 is refused by the switch, so it arrives decoded as BGR even though the flag asked for
    // it. DXT5 stays compressed.
    EXPECT_EQ(one->type, TXBGR);
    EXPECT_EQ(five->type, TXCOMPRESSED);
}

TEST_F(Core, RecordLifetime)
{
    // Freeing a null handle, or a null pointer to one, returns -1.
    PXBITMAP none = nullptr;
    EXPECT_EQ(txFree(&none), -1);
    EXPECT_EQ(txGetResult(), 10);
    EXPECT_EQ(txFree(nullptr), -1);

    // A new dummy is zero-filled, with one level of w * h bytes at 8 bpp.
    PXBITMAP g = txCreateDummy(TXLUMINANCE, 4, 4);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->bpp, 8);
    EXPECT_EQ(g->imagesize[0], 16u);
    EXPECT_EQ(g->mipmap, 1);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(g->image[0][i], 0);
    txFree(&g);
    // txFree clears the caller's handle.
    EXPECT_EQ(g, nullptr);

    struct Bad {
        int type, w, h, code;
    };
    for (Bad b :
         {Bad{TXPALETTED, 4, 4, 10}, Bad{TXRGB, 0, 4, 10}, Bad{TXRGB, -3, 4, 10}, Bad{TXRGBA, 65536, 65536, 5}}) {
        EXPECT_EQ(txCreateDummy(b.type, b.w, b.h), nullptr);
        EXPECT_EQ(txGetResult(), b.code);
    }

    EXPECT_EQ(txDup(nullptr), nullptr);
    EXPECT_EQ(txGetResult(), 1001);
    // a duplicate owns all its buffers: both can be released
    txOptions(TXDXT1, 0);
    // One DXT1 file, 8 x 8, created with a level count of 4.
    PXBITMAP mip = txLoad(write("m.dds", fx::dds(8, 8, "DXT1", 4, 4, [](int) { return fx::dxt1Solid(0x1F); })).c_str());
    ASSERT_NE(mip, nullptr);
    PXBITMAP dup = txDup(mip);
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(dup->mipmap, mip->mipmap);
    for (int i = 0; i < mip->mipmap; i++) {
        // Each level of the copy lives in its own buffer with equal bytes, so freeing both does
        // not free a buffer twice.
        EXPECT_NE(dup->image[i], mip->image[i]);
        EXPECT_EQ(0, memcmp(dup->image[i], mip->image[i], mip->imagesize[i]));
    }
    txFree(&mip);
    txFree(&dup);
    PXBITMAP pal = txLoad(write("p.bmp", fx::bmp(4, 2, 8, true)).c_str());
    ASSERT_NE(pal, nullptr);
    PXBITMAP pdup = txDup(pal);
    ASSERT_NE(pdup, nullptr);
    EXPECT_NE(pdup->palette, pal->palette);
    EXPECT_EQ(0, memcmp(pdup->palette, pal->palette, 1024));
    txFree(&pal);
    txFree(&pdup);
}

TEST_F(Core, AddAlphaChannel)
{
    PXBITMAP img = txCreateDummy(TXRGB, 2, 2);
    // A missing alpha file returns -1 with result 1003.
    EXPECT_EQ(txAddAlphaChannel(path("none.tga").c_str(), img), -1);
    EXPECT_EQ(txGetResult(), 1003);
    write("a.tga", fx::tga(2, 2, 8, true));
    ASSERT_EQ(txAddAlphaChannel(path("a.tga").c_str(), img), 0);
    EXPECT_EQ(img->bpp, 32);
    // After conversion to 32 bpp, byte 7 is the alpha of pixel 1, taken from the grey file.
    EXPECT_EQ(img->image[0][7], pat(1, 0, 0));
    txFree(&img);
}

// Fills level 0 with the test pattern at the image's own bytes per pixel.
PXBITMAP patterned(int type, int w, int h)
{
    PXBITMAP b = txCreateDummy(type, w, h);
    Bytes p = fx::pattern(w, h, b->bpp / 8);
    memcpy(b->image[0], p.data(), p.size());
    return b;
}

TEST_F(Core, Converters)
{
    PXBITMAP b = patterned(TXRGB, 3, 2);
    ASSERT_EQ(tx24to32(b), 0);
    EXPECT_EQ(b->bpp, 32);
    // 6 pixels at 4 bytes each. Pixel 4, (1, 1), starts at byte 16 and gets alpha 255.
    EXPECT_EQ(b->imagesize[0], 24u);
    EXPECT_EQ(b->image[0][4 * 4 + 3], 255);
    EXPECT_EQ(b->image[0][4 * 4 + 1], pat(1, 1, 1));
    ASSERT_EQ(tx32to24(b), 0);
    EXPECT_EQ(b->bpp, 24);
    EXPECT_EQ(b->subtype, TXRGB);
    EXPECT_EQ(b->image[0][3 * 4 + 2], pat(1, 1, 2));
    ASSERT_EQ(txBGR2RGB(b), 0);
    EXPECT_EQ(b->image[0][3 * 4], pat(1, 1, 2));
    PXBITMAP in = txIntensity(b, 1);
    ASSERT_NE(in, nullptr);
    const uint8_t *s = b->image[0] + 3 * 5;
    // The weights 77 + 150 + 29 add up to 256, so the shift keeps the result in 0..255. Mode 0
    // takes the plain average.
    EXPECT_EQ(in->image[0][5], (77 * s[0] + 150 * s[1] + 29 * s[2]) >> 8);
    PXBITMAP avg = txIntensity(b, 0);
    EXPECT_EQ(avg->image[0][5], (s[0] + s[1] + s[2]) / 3);
    txFree(&in);
    txFree(&avg);
    ASSERT_EQ(tx24to8(b, TXBLUE), 0);
    EXPECT_EQ(b->bpp, 8);
    EXPECT_EQ(b->subtype, TXLUMINANCE);
    EXPECT_EQ(b->image[0][5], pat(2, 1, 0));  // channel 2 after the swap above
    // Channel swapping on an 8-bit image fails with 1000. A channel of 0 fails with 1004.
    EXPECT_EQ(txBGR2RGB(b), -1);
    EXPECT_EQ(txGetResult(), 1000);
    EXPECT_EQ(tx24to8(b, 0), -1);
    EXPECT_EQ(txGetResult(), 1004);
    // Each grey byte is copied into all three channels.
    ASSERT_EQ(tx8to24(b), 0);
    EXPECT_EQ(b->bpp, 24);
    EXPECT_EQ(b->image[0][5 * 3 + 1], pat(2, 1, 0));
    ASSERT_EQ(txInvert(b), 0);
    EXPECT_EQ(b->image[0][5 * 3 + 1], uint8_t(~pat(2, 1, 0)));
    // The image is already 24 bpp, so converting it again fails with 1004.
    EXPECT_EQ(tx8to24(b), -1);
    EXPECT_EQ(txGetResult(), 1004);
    txFree(&b);
    uint8_t pal[1024] = {}, src[2] = {1, 0}, dst[6];
    // Palette entries are 4 bytes each, so entry 1 starts at byte 4. Index 1 gives 9, 8, 7, and
    // index 0 gives zeros.
    pal[4] = 9, pal[5] = 8, pal[6] = 7;
    txPalette8toRBG24(src, dst, 2, pal);
    EXPECT_EQ(dst[0], 9);
    EXPECT_EQ(dst[2], 7);
    EXPECT_EQ(dst[3], 0);
}

TEST_F(Core, ScaleBoxFilters)
{
    PXBITMAP g = txCreateDummy(TXLUMINANCE, 4, 2);
    uint8_t v[8] = {0, 10, 20, 30, 40, 50, 60, 71};
    memcpy(g->image[0], v, 8);
    ASSERT_EQ(txScale(g, 2, 1), 0);
    EXPECT_EQ(g->width, 2);
    EXPECT_EQ(g->height, 1);
    EXPECT_EQ(g->imagesize[0], 2u);
    EXPECT_EQ(g->image[0][0], (0 + 10 + 40 + 50) / 4);
    // The sum is 181, and 181 / 4 truncates to 45.
    EXPECT_EQ(g->image[0][1], (20 + 30 + 60 + 71) / 4);
    txFree(&g);
}

TEST_F(Core, ScaleRefusals)
{
    PXBITMAP g = txCreateDummy(TXRGBA, 4, 4);
    // A larger or mixed target leaves the image alone and returns 0. A zero size gives 5; a
    // compressed type or 16 bpp gives 1004.
    EXPECT_EQ(txScale(g, 8, 8), 0);  // magnify: unchanged
    EXPECT_EQ(g->width, 4);
    EXPECT_EQ(txScale(g, 8, 2), 0);
    EXPECT_EQ(g->width, 4);
    EXPECT_EQ(txScale(g, 0, 2), -1);
    EXPECT_EQ(txGetResult(), 5);
    g->type = TXCOMPRESSED;
    EXPECT_EQ(txScale(g, 2, 2), -1);
    EXPECT_EQ(txGetResult(), 1004);
    g->type = TXRGBA;
    g->bpp = 16;
    EXPECT_EQ(txScale(g, 2, 2), -1);
    EXPECT_EQ(txGetResult(), 1004);
    g->bpp = 32;
    txFree(&g);
}

}  // namespace
