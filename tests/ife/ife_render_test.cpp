// The overlay renderer and the show's overlays under an X server: GL state per blend mode, and
// snapshots of the loading bar, the flash and the closing card checked for coverage and colour.
#include <gtest/gtest.h>

#include <optional>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gl/gl.h"
#include "gl/gl_load.h"
#include "gl/glu.h"
#include "ife/ife.h"
#include "ife/ife_render.h"
#include "scratch_dir.h"
#include "base/mem.h"
#include "show/loop/loading.h"
#include "show/fw/window.h"
#include "tl/tx.h"
#include "tm/txman.h"
#include "wm/wm.h"

namespace {

// Window size and overlay coordinate space alike.
constexpr int W = 1280, H = 720;

struct Rgb {
    int r, g, b;
};

// Messages routed here by the TXMAN_SETFAIL and IFE_SETFAIL hooks; cleared in SetUp for each test.
std::vector<std::string> failures;
void record(const char *text)
{
    failures.push_back(text);
}

// A frame read back from the window: (x, y) with y up, as in overlay space.
struct Frame {
    std::vector<unsigned char> px;
    Rgb at(int x, int y) const
    {
        // glReadPixels writes the bottom row first, so y counts up, with three bytes per pixel and
        // no row padding because of GL_PACK_ALIGNMENT 1.
        const unsigned char *p = &px[(size_t(y) * W + x) * 3];
        return {p[0], p[1], p[2]};
    }
    // Pixels inside [x0, x1) x [y0, y1) for which pred holds.
    template <class P>
    int count(int x0, int y0, int x1, int y1, P pred) const
    {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                n += pred(at(x, y));
        return n;
    }
};

// True for any pixel that is not pure black.
bool lit(Rgb c)
{
    return c.r + c.g + c.b > 0;
}

void expectNear(Rgb got, Rgb want, int tol, const std::string &what)
{
    EXPECT_NEAR(got.r, want.r, tol) << what;
    EXPECT_NEAR(got.g, want.g, tol) << what;
    EXPECT_NEAR(got.b, want.b, tol) << what;
}

// One overlay with one layer and one key, built in memory.
struct OneLayer {
    ife_keys key{};
    ife_layer layer{};
    ife_interface scene{};
    // The members point into one another (layer.KEY at key, scene at layer), so a copied OneLayer
    // would still point into the original; each test builds it in place. The key takes time 0 and
    // curve 0.
    OneLayer(const char *texture, uint8_t blend, float x, float y, float w, float h, Rgb c, float a, float angle = 0)
    {
        // snprintf cuts a long name to the buffer and always terminates it.
        snprintf(layer.TEXTURENAME, sizeof layer.TEXTURENAME, "%s", texture);
        layer.BLEND = blend;
        layer.KEYS = 1;
        layer.KEY = &key;
        key = ife_keys{0, x, y, 0, angle, w, h, float(c.r), float(c.g), float(c.b), a};
        scene = ife_interface{1, 1, &layer};
    }
};

class IfeGl : public ::testing::Test {
public:
    static wmHANDLE win;
    static inline std::optional<ScratchDir> scratch;
    static std::filesystem::path tmp;

    // Order matters: GL and GLU are loaded, the window is created and shown, its context is made
    // current, and only then are extensions initialised.
    static void SetUpTestSuite()
    {
        ASSERT_EQ(wmInit(), 0);
        ASSERT_EQ(GLLOADLIB(GL_LIBRARY_NAME), 0);
        ASSERT_EQ(GLULOADLIB(GLU_LIBRARY_NAME), 0);
        win = wmCreateWindow(0, 0, W, H);
        ASSERT_NE(win, nullptr);
        ASSERT_EQ(wmShowWindow(win), 0);
        wmActiveGLPlane(win);
        GLINITEXT();
        // The scratch directory is made once for the suite, with a gfx folder used as a texture
        // path.
        scratch.emplace("orv_ife_gl_");
        tmp = scratch->dir;
        std::filesystem::create_directories(tmp / "gfx");
    }
    static void TearDownTestSuite()
    {
        scratch.reset();
        wmDestroyWindow(win);
        // GL stays loaded: the leak checker names system libraries only while they are mapped.
    }
    // Each test rebinds the context, selects BGR byte order for texture loading, starts a fresh
    // texture cache and routes both failure hooks to record.
    void SetUp() override
    {
        wmActiveGLPlane(win);
        txOptions(TXSETBYTEORDER, TXBGR);
        TXMAN_INIT();
        TXMAN_SETFAIL(record);
        IFE_SETFAIL(record);
        failures.clear();
        glViewport(0, 0, W, H);
        glDisable(GL_BLEND);
    }
    void TearDown() override { TXMAN_RELEASE_ALL(); }

    // Clears to the background, renders the overlay at time t, waits with glFinish and reads the
    // back buffer without swapping.
    static Frame draw(const ife_interface &s, float t, Rgb background = {0, 0, 0})
    {
        glClearColor(background.r / 255.f, background.g / 255.f, background.b / 255.f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        IFE_RENDER(s, t);
        glFinish();
        Frame f;
        f.px.resize(size_t(W) * H * 3);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, f.px.data());
        return f;
    }

    static std::string overlay(const char *name) { return std::string(ORV_OVERLAY_DIR) + "/" + name; }

    // A 32-bit TGA of w x h, top row first: the top half red, the bottom half blue.
    static void writeTga(const std::filesystem::path &p, int w, int h)
    {
        FILE *f = fopen(p.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // A standard uncompressed true-colour TGA header: type 2, 32 bits per pixel, descriptor
        // 0x28 for eight alpha bits and a top-left origin. Only the low byte of w and h is
        // written, so both must stay below 256.
        unsigned char head[18] = {0, 0,  2,   0, 0, 0, 0, 0, 0, 0, 0, 0, (unsigned char)w, 0, (unsigned char)h,
                                  0, 32, 0x28};
        fwrite(head, 1, 18, f);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                unsigned char bgra[4] = {0, 0, 0, 255};
                (y < h / 2 ? bgra[2] : bgra[0]) = 255;
                fwrite(bgra, 1, 4, f);
            }
        fclose(f);
    }
};
wmHANDLE IfeGl::win;
std::filesystem::path IfeGl::tmp;

TEST_F(IfeGl, EachBlendModeSetsItsState)
{
    struct {
        uint8_t mode;
        bool on;
        GLint src, dst;
    } cases[] = {
        {0, false, GL_DST_COLOR, GL_ZERO},
        {1, true, GL_ONE, GL_ONE},
        {2, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {3, true, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA},
        {4, true, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR},
        {5, true, GL_ZERO, GL_ONE_MINUS_SRC_COLOR},
        {6, true, GL_ZERO, GL_ONE_MINUS_SRC_COLOR},
        {7, true, GL_DST_COLOR, GL_ZERO},  // left as the caller set it
        {255, true, GL_DST_COLOR, GL_ZERO},
    };
    // Blending is enabled as DST_COLOR, ZERO before every draw, so the cases that expect those
    // factors, modes 7 and 255, show that the renderer left the state alone; mode 0 turns blending
    // off.
    for (auto &c : cases) {
        OneLayer o("white.tga", c.mode, 640, 360, 10, 10, {255, 255, 255}, 255);
        glEnable(GL_BLEND);
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
        draw(o.scene, 0);
        GLint src = -1, dst = -1;
        glGetIntegerv(GL_BLEND_SRC, &src);
        glGetIntegerv(GL_BLEND_DST, &dst);
        EXPECT_EQ(bool(glIsEnabled(GL_BLEND)), c.on) << int(c.mode);
        if (c.on) {
            EXPECT_EQ(src, c.src) << int(c.mode);
            EXPECT_EQ(dst, c.dst) << int(c.mode);
        }
    }
}

TEST_F(IfeGl, InvisibleOverlayStillLeavesTheStateBehind)
{
    // Every state the renderer must override is set wrong first. The layer has alpha 0 and blend
    // 2, so nothing is lit, yet the state must still be reset.
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_ALPHA_TEST);
    glEnable(GL_CULL_FACE);
    glMatrixMode(GL_TEXTURE);
    glTranslatef(1, 2, 3);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(1, 2, 3);
    OneLayer o("white.tga", 2, 320, 180, 1280, 720, {255, 255, 255}, 0, 90);
    Frame f = draw(o.scene, 0);
    EXPECT_EQ(f.count(0, 0, W, H, lit), 0);
    for (GLenum cap : {GL_LIGHTING, GL_DEPTH_TEST, GL_ALPHA_TEST, GL_CULL_FACE})
        EXPECT_FALSE(glIsEnabled(cap)) << cap;
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLfloat m[16];
    for (GLenum which : {GL_TEXTURE_MATRIX, GL_MODELVIEW_MATRIX}) {
        glGetFloatv(which, m);
        for (int i = 0; i < 16; i++)
            EXPECT_FLOAT_EQ(m[i], i % 5 == 0 ? 1 : 0) << which << " " << i;
    }
    // Orthographic 1280 x 720, moved to (320, 180) and turned a quarter.
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    // In column-major order, m[12] = 2 * 320 / 1280 - 1 = -0.5 and m[13] = 2 * 180 / 720 - 1 =
    // -0.5. After a 90 degree turn, x maps onto y scaled by 2 / 720, so m[0] is 0 and m[1] is 2 /
    // 720.
    EXPECT_NEAR(m[12], 2 * 320 / 1280.0 - 1, 1e-6);
    EXPECT_NEAR(m[13], 2 * 180 / 720.0 - 1, 1e-6);
    EXPECT_NEAR(m[0], 0, 1e-6);
    EXPECT_NEAR(m[1], 2 / 720.0, 1e-6);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

// Layers that cannot change a pixel are not rasterised (no sample passes), but only where the
// colour decides: under a texture environment that ignores it the same layer still draws.
TEST_F(IfeGl, LayersThatChangeNothingAreNotDrawn)
{
    struct Case {
        const char *what;
        const char *texture;
        uint8_t blend;
        float w;
        Rgb c;
        float a;
        GLint env;
        bool drawn;
    } cases[] = {
        {"alpha blend at alpha 0", "white.tga", 2, 200, {255, 255, 255}, 0, GL_MODULATE, false},
        {"alpha blend at alpha 1", "white.tga", 2, 200, {255, 255, 255}, 1, GL_MODULATE, true},
        {"additive black", "white.tga", 1, 200, {0, 0, 0}, 255, GL_MODULATE, false},
        {"additive dark red", "white.tga", 1, 200, {1, 0, 0}, 255, GL_MODULATE, true},
        {"darken by black", "white.tga", 5, 200, {0, 0, 0}, 255, GL_MODULATE, false},
        {"no width", "white.tga", 0, 0, {255, 255, 255}, 255, GL_MODULATE, false},
        {"inverse alpha at alpha 0", "white.tga", 3, 200, {255, 255, 255}, 0, GL_MODULATE, true},
        {"texture replaces the colour", "none.tga", 2, 200, {255, 255, 255}, 0, GL_REPLACE, true},
    };
    // An occlusion query counts the samples the layer rasterises. Against a white background a
    // layer that is skipped must leave every pixel white.
    GLuint query = 0;
    glGenQueries(1, &query);
    for (const Case &c : cases) {
        OneLayer o(c.texture, c.blend, 640, 360, c.w, 100, c.c, c.a);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, c.env);
        glBeginQuery(GL_SAMPLES_PASSED, query);
        Frame f = draw(o.scene, 0, {255, 255, 255});
        glEndQuery(GL_SAMPLES_PASSED);
        GLuint samples = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
        // The default environment is restored so the next case starts from GL_MODULATE.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        EXPECT_EQ(samples > 0, c.drawn) << c.what << ": " << samples << " samples";
        if (!c.drawn)
            EXPECT_EQ(f.count(0, 0, W, H, [](Rgb p) { return p.r + p.g + p.b != 3 * 255; }), 0) << c.what;
    }
    glDeleteQueries(1, &query);
}

TEST_F(IfeGl, ColoursBlendAndRectanglesTurn)
{
    // Half-strength red over white darkens towards red.
    OneLayer red("white.tga", 2, 640, 360, 1280, 720, {255, 0, 0}, 128);
    // Alpha 128 gives 255 * 128/255 + 255 * 127/255 = 255 for red, and 0 + 255 * 127/255 = 127 for
    // green and blue.
    expectNear(draw(red.scene, 0, {255, 255, 255}).at(100, 100), {255, 127, 127}, 2, "alpha");
    OneLayer add("white.tga", 1, 640, 360, 1280, 720, {40, 50, 60}, 0);
    // Blend 1 adds the colour without alpha: 100 + 40, 100 + 50, 100 + 60.
    expectNear(draw(add.scene, 0, {100, 100, 100}).at(100, 100), {140, 150, 160}, 2, "add ignores alpha");
    OneLayer dark("white.tga", 5, 640, 360, 1280, 720, {128, 0, 255}, 255);
    // Blend 5 scales the background by one minus the colour: 200 * (1 - 128/255) is about 100,
    // green keeps 200, and blue goes to 0.
    expectNear(draw(dark.scene, 0, {200, 200, 200}).at(100, 100), {100, 200, 0}, 2, "darken");

    // 200 x 100 turned by 90 degrees stands 200 tall and 100 wide.
    OneLayer turned("white.tga", 0, 640, 360, 200, 100, {255, 255, 255}, 255, 90);
    Frame f = draw(turned.scene, 0);
    // Turned, the rectangle spans 100 either side of y 360 but only 50 either side of x 640, so y
    // 450 is inside and x 700 is outside. The area stays 20000, give or take 400 for the edges.
    EXPECT_TRUE(lit(f.at(640, 360 + 90)));
    EXPECT_FALSE(lit(f.at(640 + 60, 360)));
    EXPECT_NEAR(f.count(0, 0, W, H, lit), 200 * 100, 400);
}

TEST_F(IfeGl, TexturesLoadUnderThePathUprightAndClamped)
{
    // The overlay has three layers: logo.tga under the gfx path, then BUF0.JPG and BUF1.JPG, both
    // with blend 7.
    writeTga(tmp / "gfx" / "logo.tga", 16, 16);
    std::filesystem::path file = tmp / "logo.ife";
    FILE *f = fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("3\n0\nlogo.tga\n-\nlogo\n1\n0\n0 640 360 0 0 200 200 255 255 255 255\n"
          "BUF0.JPG\n-\nbuf\n1\n7\n0 0 0 0 0 1 1 0 0 0 0\n"
          "BUF1.JPG\n-\nbuf\n1\n7\n0 0 0 0 0 1 1 0 0 0 0\n",
          f);
    fclose(f);
    IFE.IFE_BUFFERS[1] = 77;  // set before loading: taken; BUF0 stays 0
    ife_interface s{};
    ASSERT_EQ(IFE_LOAD(s, file.c_str(), (tmp / "gfx").c_str()), 0);
    IFE_Reset();
    EXPECT_TRUE(failures.empty()) << failures.front();
    ASSERT_EQ(s.NUMOFLAYERS, 3);
    ASSERT_NE(s.LAYERS[0].TEXTURE, 0);
    EXPECT_EQ(s.LAYERS[1].TEXTURE, 0);
    EXPECT_EQ(s.LAYERS[2].TEXTURE, 77);
    GLint wrap = 0;
    glBindTexture(GL_TEXTURE_2D, GLuint(s.LAYERS[0].TEXTURE));
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    // The image's top row is at the top of the rectangle.
    Frame fr = draw(s, 0);
    // The top of the 200 x 200 rectangle sits at y 460, so y 440 falls in the image's red top half
    // and y 280 in its blue bottom half.
    expectNear(fr.at(640, 360 + 80), {255, 0, 0}, 2, "top");
    expectNear(fr.at(640, 360 - 80), {0, 0, 255}, 2, "bottom");
    IFE_FREE(s);
    EXPECT_EQ(s.NUMOFLAYERS, 0);

    // Without the path the image is not found: the cache reports it, the layer has no texture.
    ASSERT_EQ(IFE_LOAD(s, file.c_str(), ""), 0);
    EXPECT_EQ(s.LAYERS[0].TEXTURE, 0);
    EXPECT_EQ(failures.size(), 1u);
    IFE_FREE(s);
}

TEST_F(IfeGl, DamagedOrMissingFilesAreRefusedByName)
{
    std::filesystem::path file = tmp / "bad.ife";
    FILE *f = fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // Two layers are declared, and the only key has ten fields, so the parse refuses the file.
    fputs("2\n0\nwhite.tga\n-\nl\n1\n2\n0 0 0 0 0 1 1 0 0 0\n", f);
    fclose(f);
    ife_interface s{};
    EXPECT_EQ(IFE_LOAD(s, file.c_str(), ""), -1);
    EXPECT_EQ(s.NUMOFLAYERS, 0);
    EXPECT_EQ(IFE_LOAD(s, "no such overlay.ife", ""), -1);
    ASSERT_EQ(failures.size(), 2u);
    // A damaged file and a missing one get the same message, each naming the path it was given.
    EXPECT_EQ(failures[0], "Unable to open " + file.string());
    EXPECT_EQ(failures[1], "Unable to open no such overlay.ife");
}

TEST_F(IfeGl, LoadingBarSnapshots)
{
    ife_interface bar{};
    ASSERT_EQ(IFE_LOAD(bar, overlay("loading.ife").c_str(), ""), 0);
    auto bright = [](Rgb c) { return c.r > 200; };
    struct {
        float t, fill;
    } cases[] = {{9.61f, 7.65f}, {500, 398}, {999.44f, 795.55f}};
    for (auto &c : cases) {
        Frame f = draw(bar, c.t);
        std::string at = "at " + std::to_string(c.t);
        // The fill: from x 242 along the bar's middle row, warm white with its halo.
        EXPECT_NEAR(f.count(0, 352, W, 353, bright), c.fill, 3) << at;
        expectNear(f.at(243, 352), {255, 248, 222}, 4, at);
        // The groove to the right of the fill (still fading in at the first redraw), and nothing
        // outside the bar.
        if (c.t < 10)
            expectNear(f.at(1030, 352), {14, 14, 17}, 3, at);
        else if (c.t < 999)
            expectNear(f.at(1030, 352), {38, 38, 46}, 3, at);
        // Every lit pixel must lie inside the bar's box from (236, 343) to (1046, 361), and more
        // than 6400 of them must be lit.
        EXPECT_EQ(f.count(0, 0, W, H, lit), f.count(236, 343, 1046, 361, lit)) << at;
        EXPECT_GT(f.count(236, 343, 1046, 361, lit), 800 * 8) << at;
    }
    IFE_FREE(bar);
}

TEST_F(IfeGl, FlashSnapshots)
{
    ife_interface flash{};
    ASSERT_EQ(IFE_LOAD(flash, overlay("flash.ife").c_str(), ""), 0);
    Frame start = draw(flash, 0);
    // At t 0 the whole window is the flash colour; at 1200 and later nothing is lit.
    EXPECT_EQ(start.count(0, 0, W, H,
                          [](Rgb c) { return c.r == 255 && std::abs(c.g - 250) <= 1 && std::abs(c.b - 240) <= 1; }),
              W * H);
    for (float t : {1200.f, 5000.f, 320000.f})
        EXPECT_EQ(draw(flash, t).count(0, 0, W, H, lit), 0) << t;
    IFE_FREE(flash);
}

TEST_F(IfeGl, ClosingCardSnapshots)
{
    // The card tool writes vegecard.tga into tmp; it is read as an 18-byte header followed by 512
    // x 128 BGRA texels.
    std::string cmd = std::string(ORV_IFECARD) + " " + tmp.string() + " " + ORV_CARDFONT;
    ASSERT_EQ(system(cmd.c_str()), 0);
    // Ink of the card as drawn: the texture's opaque texels.
    std::vector<unsigned char> tga(18 + 512 * 128 * 4);
    FILE *f = fopen((tmp / "vegecard.tga").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fread(tga.data(), 1, tga.size(), f), tga.size());
    fclose(f);
    int ink = 0;
    // Starting at 18 + 3 and stepping by 4 visits the alpha byte of each texel.
    for (size_t i = 18 + 3; i < tga.size(); i += 4)
        ink += tga[i] > 128;

    ife_interface card{};
    ASSERT_EQ(IFE_LOAD(card, overlay("vege.ife").c_str(), tmp.c_str()), 0);
    EXPECT_TRUE(failures.empty());
    ASSERT_NE(card.LAYERS[0].TEXTURE, 0);

    Frame mid = draw(card, 500);
    // The card at 500 is fully opaque and about 1.2 % larger than the texture.
    int drawn = mid.count(0, 310, W, H, [](Rgb c) { return c.g > 116 && c.r >= c.b; });
    // 1.2 % larger on each side is 1.012 squared, about 1.024 times the area, within 6 % of the
    // ink.
    EXPECT_NEAR(drawn, ink * 1.024, ink * 0.06);
    int warm =
        mid.count(380, 315, 900, 446, [](Rgb c) { return c.r >= 236 && c.g >= 226 && c.b >= 210 && c.b <= 220; });
    EXPECT_GT(warm, ink / 4);
    expectNear(mid.at(640, 300), {210, 180, 130}, 3, "rule");
    // Nothing is lit outside the card's box, and at t 0 and 1000 nothing is lit at all.
    EXPECT_EQ(mid.count(0, 0, W, H, lit), mid.count(370, 295, 910, 450, lit));
    for (float t : {0.f, 1000.f})
        EXPECT_EQ(draw(card, t).count(0, 0, W, H, lit), 0) << t;
    IFE_FREE(card);
}

// The show's loading screen: a 16:9 band in the middle of a 4:3 window, one overlay step a redraw.
TEST_F(IfeGl, LoadingDrawsInTheBandAndCounts)
{
    wmHANDLE small = wmCreateWindow(0, 0, 640, 480);
    ASSERT_NE(small, nullptr);
    ASSERT_EQ(wmShowWindow(small), 0);
    wmActiveGLPlane(small);
    WIN.WINDOW = small;
    std::filesystem::path cwd = std::filesystem::current_path();
    // The file is copied into tmp, which becomes the working directory, so the bare name read by
    // LOADFILE below resolves to it.
    std::filesystem::copy_file(overlay("loading.ife"), tmp / "loading.ife",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::current_path(tmp);
    IFE_SETFAIL(nullptr);
    LOADBAR_Load();
    ASSERT_EQ(LOOP.LOADBAR.NUMOFLAYERS, 4);
    LOOP.PERCENT = 0;
    for (int i = 0; i < 2; i++)
        LOADING();
    // Every whole-file read is followed by one redraw.
    uint32_t size = 0;
    void *block = LOADFILE("loading.ife", &size);
    EXPECT_GT(size, 0u);
    SYS_MemFree(&block);
    // Two LOADING calls and one LOADFILE read, counted from 0.
    EXPECT_EQ(LOOP.PERCENT, 3);
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[0], 0);
    // The 640 x 480 window holds a 16:9 band 640 wide and 640 * 9 / 16 = 360 tall, centred with
    // (480 - 360) / 2 = 60 rows below it.
    EXPECT_EQ(vp[1], 60);
    EXPECT_EQ(vp[2], 640);
    EXPECT_EQ(vp[3], 360);
    IFE_FREE(LOOP.LOADBAR);
    // The loading hook and window state are cleared before the small window is destroyed.
    LOADING_PROC = nullptr;
    std::filesystem::current_path(cwd);
    SHOW_WindowReset();
    wmDestroyWindow(small);
}

}  // namespace
