// What the effect objects draw, read back from a real GL context.
#include "gl_harness.h"

#include "gfx/blur.h"
#include "gfx/bokeh.h"
#include "gfx/convolution.h"
#include "gfx/dirty.h"
#include "gfx/fsquad.h"
#include "gfx/gfxio.h"
#include "gfx/glapi.h"
#include "gfx/glow.h"
#include "gfx/masseffect.h"
#include "gfx/particles.h"
#include "gfx/quality.h"
#include "gfx/r2t.h"
#include "gfx/renderscale.h"
#include "gfx/skybox.h"
#include "gfx/texture2d.h"
#include "gl/gl_load.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

std::vector<uint8_t> patternImage(int w, int h)
{
    std::vector<uint8_t> px;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            px.push_back(static_cast<uint8_t>(x * 7));
            px.push_back(static_cast<uint8_t>(y * 5));
            px.push_back(static_cast<uint8_t>((x * y) & 255));
            px.push_back(255);
        }
    return px;
}

const Rgba kBlack = {0, 0, 0, 255}, kWhite = {255, 255, 255, 255};

// Fills the bound target with BACKGROUND (and clears its depth) and the SIDE x SIDE square at
// (x, y) with DOT.
void drawSquare(int x, int y, int side, Rgba background, Rgba dot)
{
    glClearColor(background.r / 255.0f, background.g / 255.0f, background.b / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, side, side);
    glClearColor(dot.r / 255.0f, dot.g / 255.0f, dot.b / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
}

std::array<GLint, 4> viewport()
{
    std::array<GLint, 4> v{};
    glGetIntegerv(GL_VIEWPORT, v.data());
    return v;
}

GLint activeUnit()
{
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &unit);
    return unit;
}

bool textureOn(GLenum unit)
{
    GLint was = activeUnit();
    glActiveTextureARB(unit);
    bool on = glIsEnabled(GL_TEXTURE_2D);
    glActiveTextureARB(was);
    return on;
}

}  // namespace

class PixelTest : public GfxTest {};

TEST_F(PixelTest, FullScreenQuadCopiesTextureExactly)
{
    const int w = gltest::width(), h = gltest::height();
    std::vector<uint8_t> img = patternImage(w, h);
    GLuint tex = 0;
    glGenTextures(1, &tex);
    gltest::upload(tex, w, h, img);
    glBindTexture(GL_TEXTURE_2D, tex);
    // Linear filtering, as on the render targets: texel centres must still come out exact.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Whatever matrices are current must not move the quad.
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(0.3f, 0.2f, 0);
    glScalef(0.5f, 0.5f, 1);

    FSQuadObject quad{};
    ASSERT_TRUE(quad.CREATE(nullptr, ""));
    quad.RENDER();
    glBindTexture(GL_TEXTURE_2D, 0);

    std::vector<Rgba> out = gltest::readRect(0, 0, w, h);
    int wrong = 0;
    for (int i = 0; i < w * h; i++) {
        const uint8_t *p = &img[static_cast<size_t>(i) * 4];
        if (out[i].r != p[0] || out[i].g != p[1] || out[i].b != p[2])
            wrong++;
    }
    EXPECT_EQ(wrong, 0);
    quad.SHADER.DESTROY();
    glDeleteTextures(1, &tex);
}

TEST_F(PixelTest, RenderTargetRestoresLetterboxedViewport)
{
    glViewport(0, 30, 320, 180);
    R2TObject target{};
    ASSERT_TRUE(target.CREATE(nullptr, 1280, 720, false, false));
    target.BIND();
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 1280, 720}));
    GLint fbo = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING_EXT, &fbo);
    EXPECT_EQ(static_cast<uint32_t>(fbo), target.FBO);
    target.UNBIND();
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 30, 320, 180}));
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING_EXT, &fbo);
    EXPECT_EQ(fbo, 0);
}

TEST_F(PixelTest, RenderTargetTraceLine)
{
    GfxTrace trace;
    R2TObject target{};
    ASSERT_TRUE(target.CREATE(&trace, 800, 600, false, false));
    ASSERT_EQ(trace.lines.size(), 1u);
    EXPECT_EQ(trace.lines[0], "Create R2T 800x600 textureColor=" + std::to_string(target.TEXTURECOLOR) +
                                  " textureDepth=0 fbo=" + std::to_string(target.FBO) + " depth=0 OK");
}

TEST_F(PixelTest, DepthTextureTakesThePlaceOfTheRenderbuffer)
{
    R2TObject target{};
    ASSERT_TRUE(target.CREATE(nullptr, 64, 64, true, true));
    EXPECT_NE(target.DEPTH, 0u);
    EXPECT_NE(target.TEXTUREDEPTH, 0u);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target.FBO);
    GLint type = 0, name = 0;
    glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT,
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_EXT, &type);
    glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT,
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT, &name);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    EXPECT_EQ(type, GL_TEXTURE);
    EXPECT_EQ(static_cast<uint32_t>(name), target.TEXTUREDEPTH);
}

// A one-pixel dot through the shipped filter with kernels whose result is known exactly.
TEST_F(PixelTest, ConvolutionWithKnownKernels)
{
    struct Case {
        const char *what;
        int mode;
        float sum, radius, iteration;
        Rgba background, dot;
        int dx, dy;  // pixel offset from the dot
        int expected;
    } cases[] = {
        {"mean centre", CONV_MEAN, 9, 1, 1, {0, 0, 0, 255}, {180, 180, 180, 255}, 0, 0, 20},
        {"mean corner", CONV_MEAN, 9, 1, 1, {0, 0, 0, 255}, {180, 180, 180, 255}, 1, -1, 20},
        {"mean outside", CONV_MEAN, 9, 1, 1, {0, 0, 0, 255}, {180, 180, 180, 255}, 2, 0, 0},
        {"mean radius 2 reaches 2", CONV_MEAN, 9, 2, 1, {0, 0, 0, 255}, {180, 180, 180, 255}, 2, 0, 20},
        {"mean radius 2 skips 1", CONV_MEAN, 9, 2, 1, {0, 0, 0, 255}, {180, 180, 180, 255}, 1, 0, 0},
        {"mean twice edge", CONV_MEAN, 9, 1, 2, {0, 0, 0, 255}, {180, 180, 180, 255}, 1, 0, 13},
        {"mean twice reaches 2", CONV_MEAN, 9, 1, 2, {0, 0, 0, 255}, {180, 180, 180, 255}, 2, 2, 2},
        {"no pass", CONV_MEAN, 9, 1, 0, {0, 0, 0, 255}, {180, 180, 180, 255}, 0, 0, 180},
        {"sharpen centre", CONV_SHARPEN, 1, 1, 1, {50, 50, 50, 255}, {60, 60, 60, 255}, 0, 0, 140},
        {"sharpen ring", CONV_SHARPEN, 1, 1, 1, {50, 50, 50, 255}, {60, 60, 60, 255}, -1, 1, 40},
        {"sharpen flat", CONV_SHARPEN, 1, 1, 1, {50, 50, 50, 255}, {60, 60, 60, 255}, 5, 5, 50},
        {"sharpen radius 0", CONV_SHARPEN, 1, 0, 2, {50, 50, 50, 255}, {60, 60, 60, 255}, 0, 0, 60},
    };
    static ConvolutionObject conv{};
    ASSERT_TRUE(conv.CREATE(nullptr, "", 32, 32, CONV_MEAN));
    for (const Case &c : cases) {
        conv.MODE = static_cast<float>(c.mode);
        conv.SUM = c.sum;
        conv.RADIUS = c.radius;
        conv.ITERATION = c.iteration;
        conv.BIND();
        drawSquare(16, 16, 1, c.background, c.dot);
        conv.UNBIND();
        glViewport(0, 0, 32, 32);
        glClear(GL_COLOR_BUFFER_BIT);
        conv.RENDER();
        Rgba p = gltest::pixel(16 + c.dx, 16 + c.dy);
        EXPECT_NEAR(p.g, c.expected, 1) << c.what;
    }
}

TEST_F(PixelTest, ConvolutionModeChangeKeepsSumAndRadius)
{
    static ConvolutionObject conv{};
    ASSERT_TRUE(conv.CREATE(nullptr, "", 16, 16, CONV_SHARPEN));
    EXPECT_FLOAT_EQ(conv.SUM, 1.656f);
    EXPECT_FLOAT_EQ(conv.RADIUS, 1.24f);
    conv.SUM = 1;
    conv.RADIUS = 2;
    conv.MODE = CONV_MASSLEFT;
    conv.BIND();
    conv.UNBIND();
    EXPECT_FLOAT_EQ(conv.KERNEL[0], 0.23566446f);
    EXPECT_FLOAT_EQ(conv.OFFSET[8][0], 8);
    conv.MODE = CONV_GAUSSIAN;
    conv.BIND();
    conv.UNBIND();
    EXPECT_FLOAT_EQ(conv.KERNEL[4], 4);
    EXPECT_FLOAT_EQ(conv.OFFSET[8][0], 8);  // stays to the right until a full INIT
    EXPECT_FLOAT_EQ(conv.SUM, 1);
    EXPECT_FLOAT_EQ(conv.RADIUS, 2);
    conv.INIT(true);
    EXPECT_FLOAT_EQ(conv.OFFSET[8][0], 1);
    EXPECT_FLOAT_EQ(conv.SUM, 9);
}

namespace {

// Waves over a slope, smooth enough that reading them through a target of half the size and back
// changes little, and enough curvature that the sharpening changes them.
std::vector<uint8_t> smoothImage(int side)
{
    std::vector<uint8_t> px;
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++) {
            const double v = 60 + 1.5 * x + 0.8 * y + 30 * std::sin(x / 6.0) * std::cos(y / 9.0);
            const uint8_t c = static_cast<uint8_t>(v), d = static_cast<uint8_t>(255 - v);
            px.insert(px.end(), {c, d, static_cast<uint8_t>((c + d) / 2), 255});
        }
    return px;
}

// TEXTURE over the bound viewport through the fixed pipeline, linearly filtered.
void drawTexture(GLuint texture)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    RENDERFULLSCREENQUAD();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}

// The sharpening's result over a SIDE x SIDE viewport of the window, its last pass drawn by LAST.
std::vector<Rgba> sharpened(ConvolutionObject &conv, GLuint picture, int side, void (ConvolutionObject::*last)())
{
    conv.BIND();
    drawTexture(picture);
    conv.UNBIND();
    glViewport(0, 0, side, side);
    glClear(GL_COLOR_BUFFER_BIT);
    (conv.*last)();
    return gltest::readRect(0, 0, side, side);
}

// Mean absolute difference of A and B over every channel, the outermost two pixels left out: there
// both ways of drawing read the targets a little beyond their scaled part.
double innerDifference(const std::vector<Rgba> &a, const std::vector<Rgba> &b, int side)
{
    double sum = 0;
    int n = 0;
    for (int y = 2; y < side - 2; y++)
        for (int x = 2; x < side - 2; x++) {
            const Rgba &p = a[y * side + x], &q = b[y * side + x];
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
            n += 3;
        }
    return sum / n;
}

}  // namespace

// The last pass at the render scale, spread by a copy, against the same pass drawn at window size:
// the same pixels with whole targets or no pass, and at half scale as near to the picture sharpened
// with whole targets (neither is that picture: the taps then fall between texels).
TEST_F(PixelTest, ScaledSharpeningSpreadsLikeTheWindowSizedOne)
{
    struct Case {
        const char *what;
        float scale, radius, iteration;
    } cases[] = {
        {"whole targets", 1, 1, 2},
        {"no pass", 0.5f, 0, 2},
        {"half scale, two passes", 0.5f, 1, 2},
        {"half scale, one pass", 0.5f, 1.5f, 1},
    };
    const int side = 64;
    static ConvolutionObject conv{};
    ASSERT_TRUE(conv.CREATE(nullptr, "", side, side, CONV_SHARPEN));
    GLuint picture = 0;
    glGenTextures(1, &picture);
    gltest::upload(picture, side, side, smoothImage(side));
    for (const Case &c : cases) {
        conv.SUM = 1;
        conv.RADIUS = c.radius;
        conv.ITERATION = c.iteration;
        gfxSetRenderScale(1);
        const std::vector<Rgba> whole = sharpened(conv, picture, side, &ConvolutionObject::RENDER);
        gfxSetRenderScale(c.scale);
        const std::vector<Rgba> window = sharpened(conv, picture, side, &ConvolutionObject::RENDER);
        const std::vector<Rgba> scaled = sharpened(conv, picture, side, &ConvolutionObject::RENDERSCALED);
        GLint bound = -1;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING_EXT, &bound);
        EXPECT_EQ(bound, 0) << c.what;
        EXPECT_EQ(viewport()[2], side) << c.what;
        if (c.scale == 1 || c.radius == 0)
            EXPECT_EQ(innerDifference(window, scaled, side), 0) << c.what;
        else
            EXPECT_LE(innerDifference(whole, scaled, side), 1.25 * innerDifference(whole, window, side) + 1) << c.what;
    }
    gfxSetRenderScale(1);
    glDeleteTextures(1, &picture);
}

TEST_F(PixelTest, BlurSpreadsADotSymmetrically)
{
    static BlurObject blur{};
    ASSERT_TRUE(blur.CREATE(nullptr, "", 64, 64, false, false));
    blur.ITERATION = 2;
    blur.BIND();
    drawSquare(32, 32, 1, kBlack, kWhite);
    blur.UNBIND();
    auto at = [&](int x, int y) { return gltest::texel(blur.R2T[0].TEXTURECOLOR, 64, 64, x, y).r; };
    int centre = at(32, 32);
    EXPECT_LT(centre, 255);
    EXPECT_GT(centre, 0);
    for (int d = 1; d <= 3; d++) {
        EXPECT_GT(at(32 + d, 32), 0) << d;
        EXPECT_NEAR(at(32 + d, 32), at(32 - d, 32), 1) << d;
        EXPECT_NEAR(at(32, 32 + d), at(32, 32 - d), 1) << d;
        EXPECT_NEAR(at(32 + d, 32), at(32, 32 + d), 1) << d;
        EXPECT_NEAR(at(32 + d, 32 + d), at(32 - d, 32 - d), 1) << d;
        EXPECT_LE(at(32 + d, 32), at(32 + d - 1, 32)) << d;
    }
    EXPECT_EQ(at(32 + 12, 32), 0);

    blur.ITERATION = 0;
    blur.BIND();
    drawSquare(32, 32, 1, kBlack, kWhite);
    blur.UNBIND();
    EXPECT_EQ(at(32, 32), 255);
    EXPECT_EQ(at(33, 32), 0);
}

// The full passes are drawn only where light can reach, after a read-back of the picture: the same
// pixels as passes over the whole target (as on a GPU), whatever the target held before, wherever the
// light is.
TEST_F(PixelTest, FullBlurWithinTheLitBoxEqualsTheWholeTarget)
{
    const int w = 160, h = 90;
    static BlurObject blur{};
    ASSERT_TRUE(blur.CREATE(nullptr, "", w, h, false, false));
    EXPECT_TRUE(blur.LITBOX) << "chosen for software rasterisers, as the tests' is";
    struct Case {
        const char *what;
        int x, y, side;
    } pictures[] = {{"black", 0, 0, 0},        {"middle", 70, 40, 3},         {"bottom left", 0, 0, 2},
                    {"top right", 157, 87, 3}, {"near the bottom", 80, 4, 1}, {"everywhere", 0, 0, 160}};
    struct Settings {
        float sizeVert, sizeHoriz, iteration;
    } settings[] = {{6.711f, 0.45f, 22}, {1, 1, 4}};
    for (const Settings &st : settings)
        for (const Case &c : pictures) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string((int)st.iteration) + " iterations");
            blur.SIZEVERT = st.sizeVert;
            blur.SIZEHORIZ = st.sizeHoriz;
            blur.ITERATION = st.iteration;
            std::vector<Rgba> want;
            for (bool litBox : {false, true}) {
                blur.R2T[1].BIND();
                drawSquare(0, 0, 0, Rgba{90, 40, 200, 255}, kBlack);  // left over from before
                blur.R2T[1].UNBIND();
                blur.LITBOX = litBox;
                blur.UNCHECKED = 0;
                blur.BIND();
                drawSquare(c.x, c.y, c.side, kBlack, kWhite);
                blur.UNBIND();
                std::vector<Rgba> got = gltest::texels(blur.R2T[0].TEXTURECOLOR, w, h);
                if (!litBox) {
                    want = got;
                    continue;
                }
                ASSERT_EQ(got.size(), want.size());
                for (size_t i = 0; i < got.size(); i++)
                    ASSERT_TRUE(got[i].r == want[i].r && got[i].g == want[i].g && got[i].b == want[i].b &&
                                got[i].a == want[i].a)
                        << "pixel " << i % w << ", " << i / w;
                EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
            }
        }
}

// Two stripe patterns: the near one in focus, the far one beyond the far focus distance.
TEST_F(PixelTest, BokehKeepsFocusSharpAndBlursFarDepth)
{
    const int size = 64;
    std::vector<uint8_t> stripes;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size / 2; x++) {
            uint8_t v = (x / 2) % 2 ? 160 : 0;
            stripes.insert(stripes.end(), {v, v, v, 255});
        }
    static BokehObject bokeh{};
    ASSERT_TRUE(bokeh.CREATE(nullptr, "", size, size));
    GLuint tex = 0;
    glGenTextures(1, &tex);
    gltest::upload(tex, size / 2, size, stripes);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    bokeh.RINGS = 8;
    bokeh.VIGNETTING = 0;
    bokeh.NOISE = 0;
    const float znear = 0.5f, zfar = 200;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-znear, znear, -znear, znear, znear, zfar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    bokeh.BIND();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    // At eye distance d the frustum spans x and y in [-d, d]: left half near, right half far.
    for (float d : {2.0f, 150.0f}) {
        float x0 = d == 2.0f ? -d : 0, x1 = d == 2.0f ? 0 : d;
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex3f(x0, -d, -d);
        glTexCoord2f(1, 0);
        glVertex3f(x1, -d, -d);
        glTexCoord2f(1, 1);
        glVertex3f(x1, d, -d);
        glTexCoord2f(0, 1);
        glVertex3f(x0, d, -d);
        glEnd();
    }
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    bokeh.UNBIND();
    glBindTexture(GL_TEXTURE_2D, 0);

    glViewport(0, 0, size, size);
    auto render = [&] {
        bokeh.RENDER(znear, zfar);
        return gltest::readRect(0, size / 2, size, 1);
    };
    std::vector<Rgba> row = render();
    int nearMin = 255, nearMax = 0, farMin = 255, farMax = 0;
    for (int x = 4; x < size / 2 - 4; x++) {
        nearMin = std::min(nearMin, row[x].g);
        nearMax = std::max(nearMax, row[x].g);
    }
    for (int x = size / 2 + 4; x < size - 4; x++) {
        farMin = std::min(farMin, row[x].g);
        farMax = std::max(farMax, row[x].g);
    }
    EXPECT_EQ(nearMin, 0);
    EXPECT_EQ(nearMax, 160);
    EXPECT_LT(farMax - farMin, 80) << farMin << " .. " << farMax;
    EXPECT_GT(farMin, 20);

    // The pentagon's weights come with a program of their own, built on the first frame that asks
    // for them; they change the blurred half only, and the round aperture comes back unchanged.
    EXPECT_EQ(bokeh.PROGPENTAGON.ID, 0u);
    bokeh.PENTAGON = 1;
    bokeh.FEATHER = 0.05f;
    std::vector<Rgba> pentagon = render();
    EXPECT_NE(bokeh.PROGPENTAGON.ID, 0u);
    EXPECT_EQ(gltest::fatalTexts(), std::vector<std::string>{});
    int changedNear = 0, changedFar = 0;
    for (int x = 4; x < size - 4; x++)
        (x < size / 2 ? changedNear : changedFar) += pentagon[x].g != row[x].g;
    EXPECT_EQ(changedNear, 0);
    EXPECT_GT(changedFar, 0);
    bokeh.PENTAGON = 0;
    std::vector<Rgba> round = render();
    for (int x = 0; x < size; x++)
        EXPECT_EQ(round[x].g, row[x].g) << x;

    // The render leaves texturing off on both units, no depth test, unit 0 active.
    EXPECT_FALSE(textureOn(GL_TEXTURE0_ARB));
    EXPECT_FALSE(textureOn(GL_TEXTURE1_ARB));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(activeUnit(), GL_TEXTURE0_ARB);
    glDeleteTextures(1, &tex);
}

TEST_F(PixelTest, SkyBoxShowsTheRightFaceInEachDirection)
{
    struct Face {
        const char *name;
        Rgba colour;
    } faces[] = {{"posx", {255, 0, 0, 255}},   {"posy", {0, 255, 0, 255}},   {"posz", {0, 0, 255, 255}},
                 {"negx", {255, 255, 0, 255}}, {"negy", {0, 255, 255, 255}}, {"negz", {255, 0, 255, 255}}};
    for (const Face &f : faces)
        gltest::setSolidImage(std::string("sky") + f.name + ".tga", 8, 8, f.colour);
    SkyBoxObject sky{};
    ASSERT_TRUE(sky.CREATE(nullptr, "sky", "tga"));
    EXPECT_EQ(gltest::loadedNames(), (std::vector<std::string>{"skyposx.tga", "skyposy.tga", "skyposz.tga",
                                                               "skynegx.tga", "skynegy.tga", "skynegz.tga"}));
    // Looking along each axis from the centre; the box's own face table puts "posz" at z = -h.
    struct View {
        const char *looking;
        float angle, ax, ay;
        const char *face;
    } views[] = {{"-z", 0, 0, 1, "posz"},   {"+z", 180, 0, 1, "negz"}, {"+x", 90, 0, 1, "posx"},
                 {"-x", -90, 0, 1, "negx"}, {"+y", -90, 1, 0, "posy"}, {"-y", 90, 1, 0, "negy"}};
    for (const View &v : views) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-0.1, 0.1, -0.1, 0.1, 0.1, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotatef(v.angle, v.ax, v.ay, 0);
        glEnable(GL_LIGHTING);
        glClear(GL_COLOR_BUFFER_BIT);
        sky.RENDER(2);
        Rgba expect{};
        for (const Face &f : faces)
            if (std::string(f.name) == v.face)
                expect = f.colour;
        Rgba p = gltest::pixel(gltest::width() / 2, gltest::height() / 2);
        EXPECT_EQ(p.r, expect.r) << v.looking;
        EXPECT_EQ(p.g, expect.g) << v.looking;
        EXPECT_EQ(p.b, expect.b) << v.looking;
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
        EXPECT_FALSE(textureOn(GL_TEXTURE0_ARB));
    }
}

namespace {

// 16 x 16 white sprite, opaque inside a disc of radius 5 texels, transparent outside.
void makeSprite(const char *name)
{
    std::vector<uint8_t> px;
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
            float dx = x + 0.5f - 8, dy = y + 0.5f - 8;
            uint8_t a = dx * dx + dy * dy <= 25 ? 255 : 0;
            px.insert(px.end(), {255, 255, 255, a});
        }
    gltest::setImage(name, 16, 16, px);
}

void particleCamera()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.1, 0.1, -0.1, 0.1, 0.1, 100);  // projection [1][1] = 1
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

int litSpan(int y, int x0, int x1)
{
    int n = 0;
    for (const Rgba &p : gltest::readRect(x0, y, x1 - x0, 1))
        n += p.r > 0;
    return n;
}

}  // namespace

TEST_F(PixelTest, TexturedParticlesLandWithSizeColourAndCutOut)
{
    makeSprite("spark.tga");
    static ParticlesObject parts{};
    ASSERT_TRUE(parts.CREATE(3, "spark.tga"));
    EXPECT_EQ(parts.COUNT, 2u);
    EXPECT_TRUE(parts.TEXTUREMODE);
    // At eye distance 5 a point of SIZE s is s * 225 / 5 pixels wide: 0.64 gives 28.8.
    parts.LIST[0] = {0, 0, -5, 0.64f, 1, 0.5f, 0.25f, 1};
    parts.LIST[1] = {1, 1, -5, 0.2f, 0, 1, 0, 1};
    particleCamera();
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.9f);
    parts.RENDER(-1);
    glDisable(GL_ALPHA_TEST);

    const int cx = gltest::width() / 2, cy = gltest::height() / 2;
    Rgba centre = gltest::pixel(cx, cy);
    EXPECT_EQ(centre.r, 255);
    EXPECT_NEAR(centre.g, 128, 1);
    EXPECT_NEAR(centre.b, 64, 1);
    // The disc covers 10 of 16 texels of a 28.8-pixel sprite: about 18 pixels across; the square
    // corners of the sprite are cut away by the alpha test.
    EXPECT_NEAR(litSpan(cy, cx - 20, cx + 20), 18, 2);
    EXPECT_EQ(gltest::pixel(cx + 11, cy + 11).r, 0);
    // (1, 1, -5) projects to normalised (0.2, 0.2).
    int px = static_cast<int>((0.2f + 1) / 2 * gltest::width());
    int py = static_cast<int>((0.2f + 1) / 2 * gltest::height());
    Rgba second = gltest::pixel(px, py);
    EXPECT_EQ(second.g, 255);
    EXPECT_EQ(second.r, 0);

    EXPECT_FALSE(glIsEnabled(GL_POINT_SPRITE_ARB));
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_PROGRAM_POINT_SIZE_ARB));
    EXPECT_FALSE(textureOn(GL_TEXTURE0_ARB));
}

// The vertex program clamps the size to the range RENDER hands GL as the point-size limits.
TEST_F(PixelTest, ParticleSizeIsClampedToThePointSizeRange)
{
    makeSprite("spark.tga");
    static ParticlesObject parts{};
    ASSERT_TRUE(parts.CREATE(1, "spark.tga"));
    EXPECT_GE(parts.ALIASEDPOINTSIZERANGE[1], 32);
    parts.LIST[0] = {0, 0, -5, 10, 1, 1, 1, 1};  // 450 pixels unclamped
    parts.ALIASEDPOINTSIZERANGE[1] = 32;
    particleCamera();
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.9f);
    parts.RENDER(-1);
    glDisable(GL_ALPHA_TEST);
    const int cx = gltest::width() / 2, cy = gltest::height() / 2;
    EXPECT_NEAR(litSpan(cy, cx - 40, cx + 40), 20, 2);  // 10 of 16 texels of 32 pixels
}

TEST_F(PixelTest, ParticleCountsAreClampedToTheList)
{
    makeSprite("spark.tga");
    static ParticlesObject parts{};
    ASSERT_TRUE(parts.CREATE(2, "spark.tga"));
    parts.LIST[0] = {0, 0, -5, 0.3f, 1, 1, 1, 1};
    parts.LIST[1] = {1, 1, -5, 0.3f, 1, 1, 1, 1};
    particleCamera();
    const int cx = gltest::width() / 2, cy = gltest::height() / 2;
    parts.RENDER(0);
    EXPECT_EQ(gltest::pixel(cx, cy).r, 0);
    parts.RENDER(1);
    EXPECT_EQ(gltest::pixel(cx, cy).r, 255);
    parts.RENDER(1000000);  // more than the list holds: draws the two it has
    int px = static_cast<int>(0.6f * gltest::width()), py = static_cast<int>(0.6f * gltest::height());
    EXPECT_EQ(gltest::pixel(px, py).r, 255);
}

// Fragment-shader invocations of DRAW, or -1 when the driver cannot count them.
static long fragmentsOf(const std::function<void()> &draw)
{
    if (!GLHASEXTENSION("GL_ARB_pipeline_statistics_query"))
        return -1;
    GLuint q = 0;
    glGenQueries(1, &q);
    glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, q);
    draw();
    glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
    GLuint n = 0;
    glGetQueryObjectuiv(q, GL_QUERY_RESULT, &n);
    glDeleteQueries(1, &q);
    return (long)n;
}

// The fast quality cuts an alpha-tested sprite to the part of its image the test can keep: the same
// disc at the same place from fewer fragments; an image the test keeps whole is not cut.
TEST_F(PixelTest, FastSpritesAreCutToWhatTheAlphaTestKeeps)
{
    makeSprite("spark.tga");
    gltest::setSolidImage("block.tga", 16, 16, {255, 255, 255, 255});
    static ParticlesObject disc{}, block{};
    ASSERT_TRUE(disc.CREATE(1, "spark.tga"));
    ASSERT_TRUE(block.CREATE(1, "block.tga"));
    // Texel centres up to 4.5 from the middle pass, and filtering reaches one texel further: 5.5 of 8.
    EXPECT_FLOAT_EQ(disc.SPRITEFILL(0.9f), 5.5f / 8);
    EXPECT_FLOAT_EQ(block.SPRITEFILL(0.9f), 1);
    const int cx = gltest::width() / 2, cy = gltest::height() / 2;
    for (float size : {0.64f, 0.1f}) {  // 28.8 and 4.5 pixels across
        SCOPED_TRACE("size " + std::to_string(size));
        disc.LIST[0] = {0, 0, -5, size, 1, 1, 1, 1};
        int span[2][2];
        long fragments[2];
        for (GfxQuality q : {GFX_QUALITY_FULL, GFX_QUALITY_FAST}) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            particleCamera();
            glEnable(GL_ALPHA_TEST);
            glAlphaFunc(GL_GREATER, 0.9f);
            disc.QUALITY = q;
            fragments[q] = fragmentsOf([&] { disc.RENDER(-1); });
            glDisable(GL_ALPHA_TEST);
            span[q][0] = litSpan(cy, cx - 20, cx + 20);
            int column = 0;
            for (const Rgba &p : gltest::readRect(cx, cy - 20, 1, 40))
                column += p.r > 0;
            span[q][1] = column;
            EXPECT_EQ(gltest::pixel(cx, cy).r, 255);
        }
        EXPECT_NEAR(span[GFX_QUALITY_FAST][0], span[GFX_QUALITY_FULL][0], 1);
        EXPECT_NEAR(span[GFX_QUALITY_FAST][1], span[GFX_QUALITY_FULL][1], 1);
        if (fragments[0] >= 0 && size > 0.5f)
            EXPECT_LT(fragments[GFX_QUALITY_FAST], fragments[GFX_QUALITY_FULL] * 6 / 10);
    }
}

TEST_F(PixelTest, SphereParticlesAreShadedDiscs)
{
    static ParticlesObject parts{};
    ASSERT_TRUE(parts.CREATE(1, ""));
    EXPECT_FALSE(parts.TEXTUREMODE);
    parts.LIST[0] = {0, 0, -5, 0.64f, 1, 1, 1, 1};
    particleCamera();
    parts.RENDER(-1);
    const int cx = gltest::width() / 2, cy = gltest::height() / 2;
    int centre = gltest::pixel(cx, cy).r;
    int rim = gltest::pixel(cx + 13, cy).r;
    EXPECT_GT(centre, 240);
    EXPECT_LT(rim, centre);
    EXPECT_EQ(gltest::pixel(cx + 13, cy + 13).r, 0);  // outside the disc
    EXPECT_EQ(gltest::fatalTexts().size(), 0u);
}

TEST_F(PixelTest, TextureUnbindLeavesItsUnitActive)
{
    gltest::setSolidImage("a.tga", 4, 4, {1, 2, 3, 255});
    Texture2DObject a{}, b{};
    ASSERT_TRUE(a.LOAD("a.tga"));
    ASSERT_TRUE(b.LOAD("a.tga"));
    EXPECT_EQ(a.ID, b.ID);
    EXPECT_EQ(a.WIDTH, 4);
    a.BIND(GL_TEXTURE2_ARB);
    EXPECT_TRUE(textureOn(GL_TEXTURE2_ARB));
    a.UNBIND();
    EXPECT_EQ(activeUnit(), GL_TEXTURE2_ARB);
    EXPECT_FALSE(textureOn(GL_TEXTURE2_ARB));
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    glActiveTextureARB(GL_TEXTURE0_ARB);

    Texture2DObject missing{};
    EXPECT_FALSE(missing.LOAD("none.tga"));
}

TEST_F(PixelTest, TextureRenderBlendsAndRestoresState)
{
    gltest::setSolidImage("half.tga", 4, 4, {200, 100, 0, 128});
    Texture2DObject t{};
    ASSERT_TRUE(t.LOAD("half.tga"));
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    t.RENDER(GL_TEXTURE0_ARB, 1);  // source alpha over what is there
    Rgba p = gltest::pixel(10, 10);
    EXPECT_NEAR(p.r, 100, 2);
    EXPECT_NEAR(p.b, 127, 2);
    EXPECT_EQ(activeUnit(), GL_TEXTURE1_ARB);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(textureOn(GL_TEXTURE0_ARB));
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

// A bright square on black: each stage of the lens-dirt effect shows what it should.
TEST_F(PixelTest, DirtStagesAndComposite)
{
    gltest::setSolidImage("dirt4.png", 8, 8, {255, 255, 255, 255});
    static DirtyObject dirty{};
    ASSERT_TRUE(dirty.CREATE(nullptr, "", 64, 64));
    auto drawScene = [&] {
        dirty.BIND();
        drawSquare(28, 28, 8, kBlack, kWhite);
        dirty.UNBIND();
        glViewport(0, 0, 64, 64);
        glClear(GL_COLOR_BUFFER_BIT);
        dirty.RENDER();
    };
    struct Case {
        float pass;
        bool glowOutside;  // light beyond the square's edge
    } cases[] = {{1, false}, {1.5f, true}, {3, true}};
    for (const Case &c : cases) {
        dirty.PASS = c.pass;
        drawScene();
        EXPECT_GT(gltest::pixel(32, 32).r, 150) << c.pass;
        EXPECT_EQ(gltest::pixel(38, 32).r > 0, c.glowOutside) << c.pass;
        EXPECT_EQ(gltest::pixel(60, 60).r, 0) << c.pass;
    }
    EXPECT_FALSE(textureOn(GL_TEXTURE0_ARB));
    EXPECT_FALSE(textureOn(GL_TEXTURE1_ARB));
    EXPECT_FALSE(textureOn(GL_TEXTURE2_ARB));
    EXPECT_EQ(activeUnit(), GL_TEXTURE0_ARB);
}

TEST_F(PixelTest, MassGlowStreaksSideways)
{
    static MassEffectObject mass{};
    ASSERT_TRUE(mass.CREATE(nullptr, "", 128, 128));
    mass.BIND();
    drawSquare(30, 30, 4, kBlack, kWhite);
    mass.UNBIND();
    glViewport(0, 0, 128, 128);
    glClear(GL_COLOR_BUFFER_BIT);
    mass.RENDER();
    // The scene is kept; the long vertical blur makes a blue streak above the square, and the
    // composite repeats it one radius (36.7 pixels) to the side.
    EXPECT_EQ(gltest::pixel(31, 31).r, 255);
    for (auto [x, y] : {std::pair{31, 50}, std::pair{31 + 37, 31}}) {
        Rgba p = gltest::pixel(x, y);
        EXPECT_GT(p.b, 0) << x << "," << y;
        EXPECT_GT(p.b, p.r) << x << "," << y;
    }
    EXPECT_EQ(gltest::pixel(31 + 18, 31).b, 0);
    EXPECT_FALSE(textureOn(GL_TEXTURE0_ARB));
    EXPECT_FALSE(textureOn(GL_TEXTURE1_ARB));
    EXPECT_EQ(activeUnit(), GL_TEXTURE0_ARB);
}

namespace {

// A bright bar through a linear bright pass and a blur of one quality, read back at window size:
// the spread (variance in pixels squared) of the light across the bar, and the light it holds.
struct Spread {
    double variance, mass;
};

Spread blurredBar(GfxQuality quality, const BlurObject &settings, bool vertical)
{
    const int w = 384, h = 216, bar = 17;
    gfxSetQuality(quality);
    static ExposureObject exposure{};
    static BlurObject blur{};
    static R2TObject out{};
    EXPECT_TRUE(exposure.CREATE(nullptr, "", w, h, true));
    EXPECT_TRUE(blur.CREATE(nullptr, "", w, h, false, false));
    EXPECT_TRUE(out.CREATE(nullptr, w, h, false, false));
    gfxSetQuality(GFX_QUALITY_FULL);
    exposure.POWER = 1;
    exposure.EXPOSURE = 1;
    exposure.DOWNSAMPLE = 0;
    blur.SIZEVERT = settings.SIZEVERT;
    blur.SIZEHORIZ = settings.SIZEHORIZ;
    blur.ITERATION = settings.ITERATION;

    exposure.BIND();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    if (vertical)
        glScissor(0, h / 2 - bar / 2, w, bar);
    else
        glScissor(w / 2 - bar / 2, 0, bar, h);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    gfxGlowUnbind(exposure, blur, 2);
    out.BIND();
    blur.RENDER();
    out.UNBIND();

    std::vector<Rgba> px = gltest::texels(out.TEXTURECOLOR, w, h);
    const int n = vertical ? h : w;
    const double centre = vertical ? h / 2 : w / 2;
    double mass = 0, moment = 0;
    for (int i = 0; i < n; i++) {
        const double v = vertical ? px[(size_t)i * w + w / 2].r : px[(size_t)(h / 2) * w + i].r;
        mass += v;
        moment += v * (i - centre) * (i - centre);
    }
    const double barVariance = (bar * bar - 1) / 12.0;
    return {moment / mass - barVariance, mass / (255.0 * bar)};
}

}  // namespace

// The fast quality blurs at reduced size with one Gaussian per axis: the light spreads as far as
// under the full quality (and as far as the passes' arithmetic says), and none is lost. The glow
// and the lens dirt, each axis.
TEST_F(PixelTest, FastBlurSpreadsLikeTheFullOne)
{
    struct Case {
        const char *what;
        float sizeVert, sizeHoriz, iteration;
    } cases[] = {{"glow", 6.711f, 0.45f, 22}, {"dirt", 1, 1, 4}, {"none", 1, 1, 0}};
    for (const Case &c : cases)
        for (bool vertical : {true, false}) {
            BlurObject settings{};
            settings.SIZEVERT = c.sizeVert;
            settings.SIZEHORIZ = c.sizeHoriz;
            settings.ITERATION = c.iteration;
            const Spread full = blurredBar(GFX_QUALITY_FULL, settings, vertical);
            const Spread fast = blurredBar(GFX_QUALITY_FAST, settings, vertical);
            settings.FULLWIDTH = 384;
            settings.FULLHEIGHT = 216;
            // The bright pass's tent adds half a pixel squared.
            const double want = 0.5 + (vertical ? settings.VARIANCEVERT() : settings.VARIANCEHORIZ());
            const std::string what = std::string(c.what) + (vertical ? " vertical" : " horizontal");
            EXPECT_NEAR(full.variance, want, 0.1 * want + 0.3) << what;
            EXPECT_NEAR(fast.variance, want, 0.1 * want + 0.3) << what;
            EXPECT_NEAR(fast.mass, full.mass, 0.03) << what;
            EXPECT_NEAR(full.mass, 1, 0.05) << what;
        }
}

// The stages of both composites under the fast quality: the same picture as the full quality's
// within a few grey levels, and the same state left behind. The full glow's vertical taps lie 4.5
// pixels apart and leave a ripple of about 7 % in its blur that the Gaussian has not; the glow's
// strength of 3.35 magnifies it in the composite of this bright square. The dirt's light vertical
// blur (1.3 pixels) runs at half size too, a few levels off along the square's sharp edges.
TEST_F(PixelTest, FastCompositesMatchTheFullOnes)
{
    gltest::setSolidImage("dirt4.png", 8, 8, {255, 255, 255, 255});
    auto run = [](GfxQuality q, bool mass, float pass) {
        gfxSetQuality(q);
        static DirtyObject dirty{};
        static MassEffectObject glow{};
        EXPECT_TRUE(mass ? glow.CREATE(nullptr, "", 256, 144) : dirty.CREATE(nullptr, "", 256, 144));
        gfxSetQuality(GFX_QUALITY_FULL);
        dirty.PASS = glow.PASS = pass;
        mass ? glow.BIND() : dirty.BIND();
        drawSquare(120, 64, 16, kBlack, kWhite);
        mass ? glow.UNBIND() : dirty.UNBIND();
        glViewport(0, 0, 256, 144);
        glClear(GL_COLOR_BUFFER_BIT);
        mass ? glow.RENDER() : dirty.RENDER();
        if (pass > 2) {
            EXPECT_FALSE(textureOn(GL_TEXTURE0_ARB));
            EXPECT_FALSE(textureOn(GL_TEXTURE1_ARB));
            EXPECT_EQ(activeUnit(), GL_TEXTURE0_ARB);
        }
        return gltest::readRect(0, 0, 256, 144);
    };
    struct Case {
        bool mass;
        float pass;
        int worst;
        double mean;
    } cases[] = {{false, 1, 0, 0}, {false, 1.5f, 8, 0.5}, {false, 3, 8, 0.5},
                 {true, 1, 0, 0},  {true, 1.5f, 6, 0.5},  {true, 3, 16, 1.5}};
    for (const Case &c : cases) {
        std::vector<Rgba> full = run(GFX_QUALITY_FULL, c.mass, c.pass), fast = run(GFX_QUALITY_FAST, c.mass, c.pass);
        int worst = 0;
        double sum = 0;
        for (size_t i = 0; i < full.size(); i++) {
            int d = std::max(
                {std::abs(full[i].r - fast[i].r), std::abs(full[i].g - fast[i].g), std::abs(full[i].b - fast[i].b)});
            worst = std::max(worst, d);
            sum += d;
        }
        const char *what = c.mass ? "glow" : "dirt";
        EXPECT_LE(worst, c.worst) << what << " pass " << c.pass;
        EXPECT_LE(sum / (double)full.size(), c.mean) << what << " pass " << c.pass;
    }
}

// The fast lens dirt draws the sharpening's last pass itself, in its bright pass and composite: the
// picture of the pass drawn into the dirt's target, within the rounding of the target left out and
// the bright pass without its tent. It falls back (drawing nothing) where it cannot, and when the
// sharpening has no pass left to draw.
TEST_F(PixelTest, FastDirtDrawsTheSharpeningsLastPass)
{
    gltest::setSolidImage("dirt4.png", 8, 8, {255, 255, 255, 255});
    static ConvolutionObject conv{};
    ASSERT_TRUE(conv.CREATE(nullptr, "", 96, 64, CONV_SHARPEN));
    static DirtyObject dirty[2]{};  // full, fast
    for (GfxQuality q : {GFX_QUALITY_FULL, GFX_QUALITY_FAST}) {
        gfxSetQuality(q);
        ASSERT_TRUE(dirty[q].CREATE(nullptr, "", 96, 64));
    }
    gfxSetQuality(GFX_QUALITY_FULL);
    // A dim patterned square on grey: the sharpening clamps along its edges.
    auto sharpen = [&](float radius) {
        conv.SUM = 1;
        conv.RADIUS = radius;
        conv.ITERATION = 2;
        conv.BIND();
        drawSquare(40, 24, 16, {90, 90, 90, 255}, {200, 150, 60, 255});
        conv.UNBIND();
        glViewport(0, 0, 96, 64);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    DirtyObject &fast = dirty[GFX_QUALITY_FAST];
    sharpen(1.5f);
    fast.BIND();
    conv.RENDER();
    fast.UNBIND();
    fast.RENDER();
    const std::vector<Rgba> drawn = gltest::readRect(0, 0, 96, 64);

    sharpen(1.5f);
    ConvolutionTaps taps{};
    ASSERT_TRUE(conv.LASTTAPS(&taps));
    EXPECT_FALSE(dirty[GFX_QUALITY_FULL].RENDERSHARPENED(taps));
    fast.PASS = 2;
    EXPECT_FALSE(fast.RENDERSHARPENED(taps));
    fast.PASS = 3;
    gfxSetRenderScale(0.5f);  // the composite would sharpen the whole window, not the drawn share
    EXPECT_FALSE(fast.RENDERSHARPENED(taps));
    gfxSetRenderScale(1);
    EXPECT_EQ(gltest::pixel(48, 32).r, 0);  // nothing drawn by the refusals
    ASSERT_TRUE(fast.RENDERSHARPENED(taps));
    const std::vector<Rgba> folded = gltest::readRect(0, 0, 96, 64);
    int worst = 0;
    double sum = 0;
    for (size_t i = 0; i < drawn.size(); i++) {
        const int d = std::max({std::abs(drawn[i].r - folded[i].r), std::abs(drawn[i].g - folded[i].g),
                                std::abs(drawn[i].b - folded[i].b)});
        worst = std::max(worst, d);
        sum += d;
    }
    EXPECT_LE(worst, 12);  // along the square's clamped edges, where the tent would have spread the bright pass
    EXPECT_LE(sum / (double)drawn.size(), 1.0) << "worst " << worst;
    EXPECT_GT(gltest::pixel(48, 32).r, 200);  // the square, sharpened and bloomed
    EXPECT_FALSE(textureOn(GL_TEXTURE0_ARB));
    EXPECT_FALSE(textureOn(GL_TEXTURE1_ARB));
    EXPECT_FALSE(textureOn(GL_TEXTURE2_ARB));
    EXPECT_EQ(activeUnit(), GL_TEXTURE0_ARB);

    sharpen(0);
    EXPECT_FALSE(conv.LASTTAPS(&taps));  // an identity runs no pass
}
