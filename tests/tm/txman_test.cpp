// Texture cache against a real GL context (Xvfb): sharing, pixels read back, clamping, levels.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gl/gl.h"
#include "gl/gl_load.h"
#include "gl/glu.h"
#include "gl_fixture.h"
#include "tm/txman.h"
#include "wm/wm.h"

using fx::Bytes;
using fx::pat;

namespace {

// Runs the texture manager against a live GL context. Each test writes small image files, loads
// them through TXMAN_LOAD, then asks GL directly (level sizes, compression flag, pixels read back)
// and reads the manager's slot table to check sharing, request counts, clamping to
// GLTEXTUREMAXSIZE and mip levels. The fixture sets the byte order before TXMAN_INIT and routes
// failure messages into failures. On teardown it releases every texture and puts back the size
// limit, because one test lowers that global.
std::vector<std::string> failures;
// Installed as the manager's failure callback. It appends each message so tests can count the
// messages and compare their text.
void recordFailure(const char *text)
{
    failures.push_back(text);
}

class Txman : public TmGlTest {
public:
    // Holds GLTEXTUREMAXSIZE as it was before the test, so TearDown can restore it after
    // OversizedImagesAreClamped lowers it.
    int maxsize = 0;
    void SetUp() override
    {
        ImgTest::SetUp();
        txOptions(TXSETBYTEORDER, TXBGR);  // as the show sets it: red first for GL_RGB
        TXMAN_INIT();
        TXMAN_SETFAIL(recordFailure);
        // Cleared after the callback is installed, so each test starts with no messages left over
        // from earlier tests.
        failures.clear();
        maxsize = GLTEXTUREMAXSIZE;
    }
    void TearDown() override
    {
        TXMAN_RELEASE_ALL();
        GLTEXTUREMAXSIZE = maxsize;
        ImgTest::TearDown();
    }
    // Binds tex before the query, so tex is still bound afterwards. The result stays -1 only if GL
    // writes nothing. A level that was never defined reports width 0.
    static int levelParam(unsigned tex, int level, GLenum what)
    {
        GLint v = -1;
        glBindTexture(GL_TEXTURE_2D, tex);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, what, &v);
        return v;
    }
    // Sizes the buffer from level 0's width times height times bytes per pixel. Pack alignment 1
    // keeps odd-width rows unpadded: 5 RGB pixels take 15 bytes per row, not 16.
    static Bytes readBack(unsigned tex, GLenum fmt, int bytes)
    {
        glBindTexture(GL_TEXTURE_2D, tex);
        int w = levelParam(tex, 0, GL_TEXTURE_WIDTH), h = levelParam(tex, 0, GL_TEXTURE_HEIGHT);
        Bytes out(size_t(w) * h * bytes);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, fmt, GL_UNSIGNED_BYTE, out.data());
        return out;
    }
    // Scans slots 0 through MAXTEXTURES inclusive for the non-empty slot that holds tex and
    // returns its request count. A result of 0 means no live slot holds tex.
    int reqs(unsigned tex)
    {
        for (int i = 0; i <= MAXTEXTURES; i++)
            if (!TXMAN_SLOT(i)->EMPTY && TXMAN_SLOT(i)->TEXTURE == tex)
                return TXMAN_SLOT(i)->REQS;
        return 0;
    }
};

TEST_F(Txman, SameNameAndKindShareOneTexture)
{
    std::string a = write("a.tga", fx::tga(4, 4, 24, true));
    unsigned t1 = TXMAN_LOAD(a.c_str(), MIPMAP_LINEAR);
    unsigned t2 = TXMAN_LOAD(a.c_str(), MIPMAP_LINEAR);
    ASSERT_NE(t1, 0u);
    EXPECT_EQ(t1, t2);
    // The second load of the same name and kind reuses the slot and raises REQS to 2 instead of
    // creating another texture.
    EXPECT_EQ(reqs(t1), 2);
    // The same file with a different filtering kind gets a texture of its own.
    unsigned other = TXMAN_LOAD(a.c_str(), NEAREST);
    EXPECT_NE(other, t1);
    TXMAN_UNLOAD(t1);
    EXPECT_EQ(reqs(t1), 1);
    EXPECT_TRUE(glIsTexture(t1));
    TXMAN_UNLOAD(t1);
    EXPECT_FALSE(glIsTexture(t1));
    EXPECT_EQ(reqs(t1), 0);
    // After the last unload, slot 0 is empty and GL no longer knows t1. The slot's size can still
    // be read back, and DATATYPE gives 24 for the live texture and 0 for the freed one.
    EXPECT_TRUE(TXMAN_SLOT(0)->EMPTY);
    int w = 0, h = 0;
    EXPECT_TRUE(TXMAN_SIZE(a.c_str(), w, h));  // the freed slot still answers
    EXPECT_EQ(w, 4);
    EXPECT_EQ(TXMAN_DATATYPE(other), 24);
    EXPECT_EQ(TXMAN_DATATYPE(t1), 0);
}

TEST_F(Txman, PixelsOfEveryLayoutReadBack)
{
    // odd widths: rows are not a multiple of 4 bytes
    struct Case {
        int bpp;
        GLenum fmt;
        int bytes;
    };
    // Each case gives the file's bits per pixel, the GL format used to read back, and the bytes
    // per GL pixel.
    for (Case c : {Case{24, GL_RGB, 3}, Case{32, GL_RGBA, 4}, Case{8, GL_RED, 1}}) {
        SCOPED_TRACE(c.bpp);
        std::string f = write("p" + std::to_string(c.bpp) + ".tga", fx::tga(5, 3, c.bpp, true));
        unsigned t = TXMAN_LOAD(f.c_str(), NEAREST);
        ASSERT_NE(t, 0u);
        EXPECT_EQ(levelParam(t, 0, GL_TEXTURE_WIDTH), 5);
        Bytes px = readBack(t, c.fmt, c.bytes);
        ASSERT_EQ(px.size(), size_t(5 * 3 * c.bytes));
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 5; x++)
                for (int k = 0; k < c.bytes; k++) {
                    // For 3- and 4-byte pixels the first three channels swap places. GL byte k=0
                    // (red) is file byte 2, k=2 is file byte 0, and k=3 (alpha) stays 3.
                    // Single-channel reads need no swap.
                    int file_k = (c.bytes >= 3 && k < 3) ? 2 - k : k;  // targa is blue first, GL red first
                    ASSERT_EQ(px[(y * 5 + x) * c.bytes + k], pat(x, y, file_k)) << x << "," << y << "," << k;
                }
    }
}

TEST_F(Txman, OversizedImagesAreClamped)
{
    // With the limit at 16, the 64x8 image is expected at 16x8: the width is clamped and the
    // height, which already fits, is kept.
    GLTEXTUREMAXSIZE = 16;
    std::string f = write("big.tga", fx::tga(64, 8, 24, true));
    unsigned t = TXMAN_LOAD(f.c_str(), LINEAR);
    ASSERT_NE(t, 0u);
    EXPECT_EQ(levelParam(t, 0, GL_TEXTURE_WIDTH), 16);
    EXPECT_EQ(levelParam(t, 0, GL_TEXTURE_HEIGHT), 8);
    int w = 0, h = 0;
    ASSERT_TRUE(TXMAN_SIZE(f.c_str(), w, h));
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 8);
    // a mip chain loses its leading levels instead of being filtered
    std::string d =
        write("big.dds", fx::dds(64, 64, "DXT1", 7, 7, [](int i) { return fx::dxt1Solid(uint16_t(0x1F << i)); }));
    // With DXT1 marked unsupported, the chain takes the uncompressed path. Dropping file levels 0
    // and 1 (64 and 32) makes file level 2 (16) the new level 0, which runs down to 1x1 at level
    // 4.
    GLHAVEDXT1 = 0;
    unsigned m = TXMAN_LOAD(d.c_str(), LINEAR);
    ASSERT_NE(m, 0u);
    EXPECT_EQ(levelParam(m, 0, GL_TEXTURE_WIDTH), 16);
    EXPECT_EQ(levelParam(m, 4, GL_TEXTURE_WIDTH), 1);
    Bytes px = readBack(m, GL_RGB, 3);
    EXPECT_EQ(px[2], (0x1F << 2 & 31) << 3);  // level 2 of the file: blue 5 bits of 0x1F << 2
}

TEST_F(Txman, MipLevelsFromFileOrGlu)
{
    std::string d =
        write("m.dds", fx::dds(16, 16, "DXT5", 5, 5, [](int i) { return fx::dxt5Solid(0xF800, uint8_t(i * 50)); }));
    // Runs once with DXT5 reported unsupported and once supported. Both paths must define five
    // levels (16 down to 1), so GL_TEXTURE_MAX_LEVEL is 4.
    for (int gpu : {0, 1}) {
        SCOPED_TRACE(gpu);
        GLHAVEDXT5 = gpu;
        unsigned t = TXMAN_LOAD(d.c_str(), LINEAR);
        ASSERT_NE(t, 0u);
        GLint maxlevel = -1;
        // Reads the texture that is currently bound, so this relies on TXMAN_LOAD leaving t bound.
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxlevel);
        EXPECT_EQ(maxlevel, 4);
        EXPECT_EQ(levelParam(t, 4, GL_TEXTURE_WIDTH), 1);
        EXPECT_EQ(levelParam(t, 0, GL_TEXTURE_COMPRESSED), gpu);
        Bytes px = readBack(t, GL_RGBA, 4);
        EXPECT_EQ(px[0], gpu ? 255 : 248);  // the driver widens 5-bit red by repeating bits
        // Level 0 was built with i = 0, so its alpha is 0 * 50 = 0.
        EXPECT_EQ(px[3], 0);
        TXMAN_UNLOAD(t);
    }
    std::string f = write("one.tga", fx::tga(8, 8, 32, true));
    // A single-level 8x8 TGA loaded with a mipmap kind. Levels 4, 2 and 1 cannot come from the
    // file.
    unsigned g = TXMAN_LOAD(f.c_str(), MIPMAP_NEAREST);
    EXPECT_EQ(levelParam(g, 1, GL_TEXTURE_WIDTH), 4);  // built by GLU
    EXPECT_EQ(levelParam(g, 3, GL_TEXTURE_WIDTH), 1);
}

TEST_F(Txman, UnknownKindAndMissingFiles)
{
    std::string f = write("k.tga", fx::tga(4, 4, 24, true));
    // Kind 7 is none of the named kinds. The test expects a texture name and an UPLOADED slot, but
    // level 0 has width 0, so no image was defined.
    unsigned t = TXMAN_LOAD(f.c_str(), 7);
    EXPECT_NE(t, 0u);
    EXPECT_TRUE(TXMAN_SLOT(0)->UPLOADED);
    EXPECT_EQ(levelParam(t, 0, GL_TEXTURE_WIDTH), 0);
    // A missing file returns 0, sends exactly one message through the callback and leaves slot 1
    // free.
    EXPECT_EQ(TXMAN_LOAD(path("none.tga").c_str(), LINEAR), 0u);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], "Error occoured ! Texture Loader Error. ( " + path("none.tga") + " )");
    EXPECT_TRUE(TXMAN_SLOT(1)->EMPTY);
}

TEST_F(Txman, ReportAndReload)
{
    std::string a = write("a.tga", fx::tga(4, 4, 24, true));
    std::string b = write("b.tga", fx::tga(2, 2, 24, true));
    unsigned ta = TXMAN_LOAD(a.c_str(), LINEAR);
    // The second request for a is what makes the report show reqs.:2.
    TXMAN_LOAD(a.c_str(), LINEAR);
    unsigned tb = TXMAN_LOAD(b.c_str(), NEAREST);
    std::string rep = path("report.txt");
    TXMAN_INFO(rep.c_str());
    Bytes text = read(rep);
    // The report lists slots in order with path, GL name, uploaded flag, type and request count.
    // The expected type is 1 for the LINEAR load and 0 for the NEAREST one.
    std::string want = "Orvelle texture management system\n \n" + a + " OpenGL ref.:" + std::to_string(ta) +
                       " uploaded:TRUE type:1 reqs.:2\n" + b + " OpenGL ref.:" + std::to_string(tb) +
                       " uploaded:TRUE type:0 reqs.:1\n";
    EXPECT_EQ(std::string(text.begin(), text.end()), want);
    remove(b.c_str());  // b can no longer be reloaded: its slot stays as it was
    TXMAN_RELOAD_ALL();
    // After the reload, slot 0 keeps its request count and holds a valid texture whose level 0 is
    // again 4 wide.
    EXPECT_TRUE(glIsTexture(TXMAN_SLOT(0)->TEXTURE));
    EXPECT_EQ(TXMAN_SLOT(0)->REQS, 2);
    EXPECT_EQ(levelParam(TXMAN_SLOT(0)->TEXTURE, 0, GL_TEXTURE_WIDTH), 4);
    EXPECT_EQ(TXMAN_SLOT(1)->TEXTURE, tb);
}

}  // namespace
