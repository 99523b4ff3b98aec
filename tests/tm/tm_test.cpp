// Texture manager against a real GL context (Xvfb): the store by name, filters, uploads from
// memory, replaced bitmaps, release and refused images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "base/error.h"
#include "base/mem.h"
#include "dbg_log.h"
#include "gl/gl.h"
#include "gl/gl_load.h"
#include "gl/glu.h"
#include "gl_fixture.h"
#include "tm/tm.h"
#include "wm/wm.h"

using fx::Bytes;
using fx::pat;

namespace {

// Each search restarts one byte past the last hit, so overlapping matches count too. The tests use
// this to count how often a message appears in a captured debug log.
int count(const std::string &text, const std::string &what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

// The first N bytes of B: a file cut short.
Bytes head(const Bytes &b, size_t n)
{
    // Clamped to the size, so asking for more bytes than B holds returns all of B.
    return Bytes(b.begin(), b.begin() + std::min(n, b.size()));
}

// Each test gets a fresh manager with debug logging on, so its messages reach the captured log.
// TearDown shuts the manager down before the image environment and so releases whatever textures a
// test left loaded.
class TexMan : public TmGlTest {
public:
    void SetUp() override
    {
        ImgTest::SetUp();
        ASSERT_EQ(tmInit(), 0);
        TM.TM_debug = 1;
        // Cleared so that a test's first error check sees only the errors of its own calls.
        errClear();
    }
    void TearDown() override
    {
        tmDone();
        TM.TM_debug = 0;
        ImgTest::TearDown();
    }
    // Queries whichever texture is bound now. The tests call it right after a load, relying on the
    // load leaving its texture bound. The value stays -1 if the query writes nothing.
    static int param(GLenum what)
    {
        GLint v = -1;
        glGetTexParameteriv(GL_TEXTURE_2D, what, &v);
        return v;
    }
    static int levelWidth(int hnd, int level)
    {
        GLint v = -1;
        glBindTexture(GL_TEXTURE_2D, GLuint(hnd));
        // A level that was never specified reports width 0, which tells the tests whether mip
        // levels were built.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &v);
        return v;
    }
    static Bytes readBack(int hnd, int w, int h, GLenum fmt, int bytes)
    {
        glBindTexture(GL_TEXTURE_2D, GLuint(hnd));
        Bytes out(size_t(w) * h * bytes);
        // With alignment 1 the rows come back tightly packed, so a 3-pixel RGB row is 9 bytes, not
        // padded to 12.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, fmt, GL_UNSIGNED_BYTE, out.data());
        return out;
    }
    // A W x H red-first image whose every byte is V.
    static PXBITMAP filled(int w, int h, uint8_t v)
    {
        PXBITMAP b = txCreateDummy(TXRGB, w, h);
        if (b)
            memset(b->image[0], v, b->imagesize[0]);
        return b;
    }
};

// regs ends at 2 for the two requests, but type keeps the first call's TM_LINEAR and uploaded
// stays 1. The second call is served from the cache and logged once as such.
TEST_F(TexMan, SameNameGivesOneTextureAndOneUpload)
{
    DbgLogCapture log("tm_same.log");
    std::string a = write("a.tga", fx::tga(4, 4, 24, true));
    int t1 = tmLoad(a.c_str(), TM_LINEAR);
    int t2 = tmLoad(a.c_str(), TM_NEAREST);  // the name decides, not the kind
    ASSERT_GT(t1, 0);
    EXPECT_EQ(t1, t2);
    TM_Node_t *n = tmGetNode(a.c_str());
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->regs, 2);
    EXPECT_EQ(n->type, TM_LINEAR);
    EXPECT_EQ(n->uploaded, 1);
    std::string text = log.text();
    EXPECT_EQ(count(text, "] Upload texture: " + a + "\n"), 1);
    EXPECT_EQ(count(text, "]  ! New node: " + a + "\n"), 1);
    EXPECT_EQ(count(text, "] Load texture from cache: " + a + "\n"), 1);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // The load leaves its texture bound and texturing enabled.
    EXPECT_EQ(bound, t1);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));

    // one unload removes it for both users
    EXPECT_EQ(tmUnload(a.c_str()), 0);
    EXPECT_FALSE(glIsTexture(GLuint(t1)));
    EXPECT_EQ(tmGetNode(a.c_str()), nullptr);
    // After the unload the name is gone, so the lookup fails and sets SYS_ERR_NOITEM.
    EXPECT_EQ(errGetLastError(), SYS_ERR_NOITEM);
    EXPECT_EQ(count(log.text(), "] Remove texture: '" + a + "'\n"), 1);
}

TEST_F(TexMan, EachFilterKindSetsItsParameters)
{
    struct Case {
        int type;
        GLint mag, min;
        bool levels;  // mip levels built
    };
    // Type 7 is none of the named kinds: it expects GL's initial filter values and still expects
    // mip levels to be built.
    const Case cases[] = {
        {TM_NEAREST, GL_NEAREST, GL_NEAREST, false},
        {TM_LINEAR, GL_LINEAR, GL_LINEAR, false},
        {TM_MIPMAP_NEAREST, GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST, true},
        {TM_MIPMAP_LINEAR, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, true},
        {7, GL_LINEAR, GL_NEAREST_MIPMAP_LINEAR, true},  // no filter set: the GL defaults stay
    };
    PXBITMAP bmp = filled(8, 8, 0x40);
    ASSERT_NE(bmp, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        std::string name = "kind-" + std::to_string(c.type);
        int t = tmLoadFromBitmap(name.c_str(), bmp, c.type);
        ASSERT_GT(t, 0);
        EXPECT_EQ(param(GL_TEXTURE_MAG_FILTER), c.mag);
        EXPECT_EQ(param(GL_TEXTURE_MIN_FILTER), c.min);
        EXPECT_EQ(param(GL_TEXTURE_WRAP_S), GL_CLAMP);
        EXPECT_EQ(param(GL_TEXTURE_WRAP_T), GL_CLAMP);
        EXPECT_EQ(levelWidth(t, 0), 8);
        // An 8x8 image has levels 0 to 3 (widths 8, 4, 2, 1). Width 1 at level 3 shows a full mip
        // chain; width 0 means only the base level exists.
        EXPECT_EQ(levelWidth(t, 3), c.levels ? 1 : 0);
        EXPECT_EQ(tmUnload(name.c_str()), 0);
    }
    txFree(&bmp);  // unloading left the caller's bitmap alone
}

TEST_F(TexMan, ReuploadFromMemoryAfterAChange)
{
    DbgLogCapture log("tm_reload.log");
    PXBITMAP bmp = filled(3, 2, 0x10);  // 9-byte rows: unpadded
    ASSERT_NE(bmp, nullptr);
    int t = tmLoadFromBitmap("label-1", bmp, TM_NEAREST);
    ASSERT_GT(t, 0);
    // 18 bytes: 3 x 2 pixels of 3 bytes, all 0x10.
    EXPECT_EQ(readBack(t, 3, 2, GL_RGB, 3), Bytes(18, 0x10));
    // Byte 17 is the last channel of pixel (2, 1), the final byte of the second row. The reload
    // must upload the changed memory.
    bmp->image[0][17] = 0x99;
    ASSERT_EQ(tmReload("label-1"), 0);
    // Fetched again by name, so the test does not depend on the reload keeping the old handle.
    int t2 = tmGetHandle("label-1");
    ASSERT_GT(t2, 0);
    Bytes want(18, 0x10);
    want[17] = 0x99;
    EXPECT_EQ(readBack(t2, 3, 2, GL_RGB, 3), want);
    EXPECT_EQ(tmGetBitmap("label-1"), bmp);
    std::string text = log.text();
    EXPECT_EQ(count(text, "] New node from bitmap: label-1\n"), 1);
    EXPECT_EQ(count(text, "] Reload texture: label-1\n"), 1);
    // Two uploads: the first load and the reload.
    EXPECT_EQ(count(text, "] Upload texture: label-1\n"), 2);
    // the node's own image again: uploaded anew, not released
    ASSERT_EQ(tmReloadFromBitmap("label-1", bmp), 0);
    EXPECT_EQ(count(log.text(), "] Reload texture from bitmap: label-1\n"), 1);
    // The byte is still there, so the bitmap was neither freed nor rewritten.
    EXPECT_EQ(bmp->image[0][17], 0x99);
    EXPECT_EQ(readBack(tmGetHandle("label-1"), 3, 2, GL_RGB, 3), want);
    ASSERT_EQ(tmUnload("label-1"), 0);
    txFree(&bmp);
}

TEST_F(TexMan, ReplacingABitmapKeepsTheName)
{
    PXBITMAP first = filled(2, 2, 0x11);
    PXBITMAP second = filled(4, 4, 0x22);
    PXBITMAP third = filled(2, 2, 0x33);
    ASSERT_TRUE(first && second && third);
    ASSERT_GT(tmLoadFromBitmap("label-2", first, TM_LINEAR), 0);
    ASSERT_EQ(tmReloadFromBitmap("label-2", second), 0);  // releases the first image
    EXPECT_EQ(tmGetBitmap("label-2"), second);
    int t = tmGetHandle("label-2");
    // Level 0 is now 4 wide, so the texture was rebuilt at the second image's size.
    EXPECT_EQ(levelWidth(t, 0), 4);
    EXPECT_EQ(readBack(t, 4, 4, GL_RGB, 3), Bytes(48, 0x22));
    // a second load under the same name takes the new image and counts one more request
    int t3 = tmLoadFromBitmap("label-2", third, TM_NEAREST);
    ASSERT_GT(t3, 0);
    TM_Node_t *n = tmGetNode("label-2");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->bmp, third);
    EXPECT_EQ(n->regs, 2);
    // Unlike a repeated file load in the first test, a repeated bitmap load replaces the kind with
    // TM_NEAREST, while regs still counts both requests.
    EXPECT_EQ(n->type, TM_NEAREST);
    EXPECT_EQ(readBack(t3, 2, 2, GL_RGB, 3), Bytes(12, 0x33));
    // unloading leaves the caller's bitmap usable: draw into it and load it again
    ASSERT_EQ(tmUnload("label-2"), 0);
    // Writing into the bitmap after the unload shows the unload did not free it. The next load
    // must read the changed first byte.
    third->image[0][0] = 0x44;
    int again = tmLoadFromBitmap("label-2", third, TM_NEAREST);
    ASSERT_GT(again, 0);
    EXPECT_EQ(readBack(again, 2, 2, GL_RGB, 3)[0], 0x44);
    ASSERT_EQ(tmUnload("label-2"), 0);
    // The reload already released first, so only second and third are freed here.
    txFree(&second);
    txFree(&third);
}

TEST_F(TexMan, UnloadReleasesImagesItLoaded)
{
    std::string a = write("own.tga", fx::tga(8, 8, 32, true));
    // The live allocation count must return to its value before the load, showing tmUnload freed
    // everything tmLoad allocated for the file.
    const int before = SYS_MemBlocks();
    ASSERT_GT(tmLoad(a.c_str(), TM_LINEAR), 0);
    EXPECT_GT(SYS_MemBlocks(), before);
    ASSERT_EQ(tmUnload(a.c_str()), 0);
    EXPECT_EQ(SYS_MemBlocks(), before);
}

TEST_F(TexMan, DoneDeletesEverything)
{
    DbgLogCapture log("tm_done.log");
    std::string a = write("d.tga", fx::tga(2, 2, 24, true));
    int ta = tmLoad(a.c_str(), TM_NEAREST);
    // Nothing else holds this bitmap; tmDone is expected to release it along with its node.
    int tb = tmLoadFromBitmap("label-3", filled(2, 2, 1), TM_NEAREST);
    ASSERT_GT(ta, 0);
    ASSERT_GT(tb, 0);
    EXPECT_EQ(tmDone(), 0);
    // The node list is empty and both GL texture names are deleted.
    EXPECT_EQ(TM.TM_List, nullptr);
    EXPECT_FALSE(glIsTexture(GLuint(ta)));
    EXPECT_FALSE(glIsTexture(GLuint(tb)));
    std::string text = log.text();
    EXPECT_EQ(count(text, "] Delete all loaded textures:\n"), 1);
    EXPECT_EQ(count(text, "]  - '" + a + "'\n"), 1);
    EXPECT_EQ(count(text, "]  - 'label-3'\n"), 1);
}

TEST_F(TexMan, MissingOrBadFilesAreRefused)
{
    TM.TM_debug = 0;  // the loader's code is logged even without the switch
    DbgLogCapture log("tm_bad.log");
    struct Case {
        const char *name;
        Bytes bytes;
        bool exists;
    };
    // A missing file, 40 bytes of junk, and a 64x64 targa cut to 100 bytes, so its header is whole
    // but its pixels are not.
    const Case cases[] = {
        {"none.tga", {}, false},
        {"junk.tga", Bytes(40, 0xAB), true},
        {"short.tga", head(fx::tga(64, 64, 24, true), 100), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Restarting the log makes each case count only its own error line.
        log.restart();
        std::string f = c.exists ? write(c.name, c.bytes) : path(c.name);
        // A failed load returns -1, logs its message once and leaves no node behind.
        EXPECT_EQ(tmLoad(f.c_str(), TM_LINEAR), -1);
        EXPECT_EQ(errGetLastError(), TM_ERR_LOAD);
        EXPECT_EQ(count(log.text(), "]  ! texture loading error: "), 1);
        EXPECT_EQ(TM.TM_List, nullptr);
    }
}

TEST_F(TexMan, MissingNamesGiveNoItem)
{
    PXBITMAP bmp = filled(1, 1, 0);
    ASSERT_NE(bmp, nullptr);
    struct Case {
        const char *what;
        // Captureless lambdas convert to plain function pointers. Each returns true when its call
        // gives that call's failure value.
        bool (*refused)(PXBITMAP);
    };
    const Case cases[] = {
        {"tmUnload", [](PXBITMAP) { return tmUnload("nothing") == -1; }},
        {"tmReload", [](PXBITMAP) { return tmReload("nothing") == -1; }},
        {"tmReloadFromBitmap", [](PXBITMAP b) { return tmReloadFromBitmap("nothing", b) == -1; }},
        {"tmActivate", [](PXBITMAP) { return tmActivate("nothing") == -1; }},
        {"tmGetHandle", [](PXBITMAP) { return tmGetHandle("nothing") == -1; }},
        {"tmGetBitmap", [](PXBITMAP) { return tmGetBitmap("nothing") == nullptr; }},
        {"tmGetNode", [](PXBITMAP) { return tmGetNode("nothing") == nullptr; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        errClear();
        EXPECT_TRUE(c.refused(bmp));
        EXPECT_EQ(errGetLastError(), SYS_ERR_NOITEM);
    }
    txFree(&bmp);  // a refused reload does not take the bitmap
}

// Every call starts by clearing the last error: a success after a failed lookup reports nothing.
TEST_F(TexMan, SuccessAfterAFailureLeavesNoError)
{
    std::string file = write("ok.tga", fx::tga(2, 2, 24, true));
    const char *f = file.c_str();
    PXBITMAP own = filled(2, 2, 7);
    ASSERT_NE(own, nullptr);
    struct Case {
        const char *what;
        std::function<bool()> run;
    };
    // The cases run in order and share state: the cache case needs the load before it, and the
    // reload and lookups need the file's node. tmReloadFromBitmap passes the node's own image
    // back.
    const Case cases[] = {
        {"tmInit", [] { return tmInit() == 0; }},
        {"tmLoad of a new file", [f] { return tmLoad(f, TM_LINEAR) > 0; }},
        {"tmLoad from the cache", [f] { return tmLoad(f, TM_LINEAR) > 0; }},
        {"tmLoadFromBitmap", [own] { return tmLoadFromBitmap("own", own, TM_LINEAR) > 0; }},
        {"tmReloadFromBitmap", [own] { return tmReloadFromBitmap("own", own) == 0; }},
        {"tmReload", [f] { return tmReload(f) == 0; }},
        {"tmActivate", [f] { return tmActivate(f) == 0; }},
        {"tmGetNode", [f] { return tmGetNode(f) != nullptr; }},
        {"tmGetHandle", [f] { return tmGetHandle(f) > 0; }},
        {"tmGetBitmap", [f] { return tmGetBitmap(f) != nullptr; }},
        {"tmUnload", [f] { return tmUnload(f) == 0; }},
        {"tmDone", [] { return tmDone() == 0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // This failed lookup sets SYS_ERR_NOITEM before each step, so a zero afterwards proves the
        // step cleared it.
        EXPECT_EQ(tmGetHandle("nothing"), -1);
        EXPECT_TRUE(c.run());
        EXPECT_EQ(errGetLastError(), 0);
    }
    // tmDone has released the image with its node.
}

TEST_F(TexMan, PixelFormatFollowsTheBytesPresent)
{
    // a paletted file keeps one index byte per pixel: GL must read one byte, not four
    std::string p = write("map.tga", fx::tgaMapped(5, 3));
    int t = tmLoad(p.c_str(), TM_NEAREST);
    ASSERT_GT(t, 0);
    PXBITMAP b = tmGetBitmap(p.c_str());
    ASSERT_NE(b, nullptr);
    // The expected bytes come from the bitmap the manager kept, whatever byte count the loader
    // chose. Only the upload format's agreement with that count is checked.
    const int bytes = b->bpp / 8;
    Bytes want(b->image[0], b->image[0] + size_t(5) * 3 * bytes);
    // 1, 3 and 4 bytes per pixel map to luminance, RGB and RGBA.
    const GLenum fmt = bytes == 1 ? GL_LUMINANCE : bytes == 3 ? GL_RGB : GL_RGBA;
    EXPECT_EQ(readBack(t, 5, 3, fmt, bytes), want);

    // two bytes per pixel of no known layout: luminance and alpha
    PXBITMAP two = txCreateDummy(TXRGBA, 3, 1);
    ASSERT_NE(two, nullptr);
    // An RGBA dummy is relabelled as 16 bits of unknown subtype: 3 pixels of 2 bytes, so 6 bytes.
    two->subtype = TXUNKNOWN;
    two->bpp = 16;
    two->imagesize[0] = 6;
    for (int i = 0; i < 6; i++)
        two->image[0][i] = uint8_t(10 * i);
    int t2 = tmLoadFromBitmap("two", two, TM_NEAREST);
    ASSERT_GT(t2, 0);
    // The values 0 to 50 come back as luminance-alpha pairs, so the six bytes went up unchanged.
    EXPECT_EQ(readBack(t2, 3, 1, GL_LUMINANCE_ALPHA, 2), Bytes({0, 10, 20, 30, 40, 50}));

    // bits that are not whole bytes: refused, no texture
    PXBITMAP odd = filled(2, 2, 0);
    ASSERT_NE(odd, nullptr);
    // 12 bits is not a whole number of bytes.
    odd->bpp = 12;
    EXPECT_EQ(tmLoadFromBitmap("odd", odd, TM_NEAREST), -1);
    EXPECT_EQ(errGetLastError(), TM_ERR_LOAD);
    // Missing names answer -1, but the refused name answers 0 to both the handle lookup and
    // activation, so it stays registered without a texture.
    EXPECT_EQ(tmGetHandle("odd"), 0);
    EXPECT_EQ(tmActivate("odd"), 0);
    // This clears the nodes made here; TearDown's later tmDone then finds an empty list.
    tmDone();
}

TEST_F(TexMan, CompressedLevelsWithoutTheEntryPoint)
{
    // An 8x8 DXT1 file with four levels (8, 4, 2, 1), every block a solid 5:6:5 colour, and a
    // header count of 4.
    std::string d = write("c.dds", fx::dds(8, 8, "DXT1", 4, 4, [](int) { return fx::dxt1Solid(0xF800); }));
    txOptions(TXDXT1, 1);  // keep the blocks compressed
    // The entry point is swapped only around the load and restored at once, so a failing assertion
    // cannot leave it null for later tests.
    auto saved = glCompressedTexImage2DARB;
    ASSERT_NE(saved, nullptr);
    for (bool present : {true, false}) {
        SCOPED_TRACE(present);
        glCompressedTexImage2DARB = present ? saved : nullptr;
        int t = tmLoad(d.c_str(), TM_LINEAR);
        glCompressedTexImage2DARB = saved;
        ASSERT_GT(t, 0);
        EXPECT_EQ(tmGetBitmap(d.c_str())->type, TXCOMPRESSED);
        // Max level 3 follows the header's count of 4 in both passes. Without the entry point no
        // level gets data, so the widths read 0, yet the load still returns a handle.
        EXPECT_EQ(param(GL_TEXTURE_MAX_LEVEL), 3);
        EXPECT_EQ(levelWidth(t, 0), present ? 8 : 0);
        EXPECT_EQ(levelWidth(t, 3), present ? 1 : 0);
        ASSERT_EQ(tmUnload(d.c_str()), 0);
    }
}

}  // namespace
