// The render-target family and the screen-space effects built on it, read back from a real GL context.
#include "effect_scenes.h"
#include "gl_harness.h"

#include "gfx/dof.h"
#include "gfx/framebuffer.h"
#include "gfx/fsquad.h"
#include "gfx/glapi.h"
#include "gfx/gloweffect.h"
#include "gfx/mlog.h"
#include "gfx/rendertarget.h"
#include "gfx/ssao.h"
#include "gfx/volumetric.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

// Scans every captured log line for the text as a substring and stops at the first hit. With no
// captured lines the answer is false, so a missing log shows up as a failed expectation.
bool logMentions(const std::string &part)
{
    for (const auto &l : gltest::logLines())
        if (l.find(part) != std::string::npos)
            return true;
    return false;
}

// Integer mean of the three colour channels, truncated: (255, 51, 0) gives 306 / 3 = 102. Alpha is
// ignored, so the effect checks compare brightness only.
int grey(const Rgba &c)
{
    return (c.r + c.g + c.b) / 3;
}

// Every texel of a depth texture, rows bottom first.
std::vector<float> depthTexels(uint32_t texture, int w, int h)
{
    std::vector<float> out(static_cast<size_t>(w) * h);
    // Pack alignment 1 makes the driver write rows back to back, which matches the w * h buffer.
    // The 2D binding is cleared afterwards, so the readback leaves no texture bound.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, out.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return out;
}

// Mean absolute difference of horizontal neighbours over the columns [x0, x1) of row y.
double rowContrast(const std::vector<Rgba> &img, int w, int y, int x0, int x1)
{
    double sum = 0;
    // Pairs neighbouring pixels, so a span of n columns gives n - 1 differences: columns 20 to 140
    // give 119. Stripes that survive push the mean toward their contrast, and a washed-out span
    // pushes it toward 0.
    for (int x = x0; x + 1 < x1; x++)
        sum += std::abs(grey(img[y * w + x + 1]) - grey(img[y * w + x]));
    return sum / (x1 - x0 - 1);
}

}  // namespace

class TargetTest : public GfxTest {
protected:
    void TearDown() override
    {
        // Puts the matrix mode back to modelview before the shared teardown, so a test that
        // switched modes does not hand that mode on to the next test.
        glMatrixMode(GL_MODELVIEW);
        GfxTest::TearDown();
    }
};

TEST(ModernOpenGLLog, ConstantNamesAndIndentation)
{
    struct {
        int32_t value;
        const char *text;
    } cases[] = {{0x1401, "GL_UNSIGNED_BYTE"}, {0x1406, "GL_FLOAT"},           {0x1908, "GL_RGBA"},
                 {0x8058, "GL_RGBA8"},         {0x1902, "GL_DEPTH_COMPONENT"}, {0x81A6, "GL_DEPTH_COMPONENT24"},
                 {0x81A5, "-32347"},           {0x11401, "GL_UNSIGNED_BYTE"},  {7, "7"}};
    // Each value must print as the named constant. The last three expectations agree with reading
    // only the low 16 bits as a signed number: 0x11401 is named like 0x1401, 0x81A5 has no name
    // and prints as 33189 - 65536 = -32347, and a small unknown value prints as its digits.
    for (const auto &c : cases)
        EXPECT_EQ(MCONSTTOSTR(c.value), c.text) << c.value;
    // FILL gives an empty string for a count of zero or below, and the character repeated count
    // times otherwise.
    EXPECT_EQ(FILL('x', 0), "");
    EXPECT_EQ(FILL('x', -3), "");
    EXPECT_EQ(FILL('-', 3), "---");
    EXPECT_EQ(MBOOLTOSTR(true), "true");
}

TEST_F(TargetTest, RenderBufferLogLine)
{
    RenderBufferObject rb{};
    // Creation logs one line with the new id and the arguments. The test rebuilds that line from
    // rb.ID because the id is only known after creation.
    ASSERT_TRUE(rb.CREATE(0, GL_DEPTH_COMPONENT, 640, 480));
    EXPECT_TRUE(logMentions("[ModernOpenGL] RenderBufferObject.Create id=" + std::to_string(rb.ID) +
                            ",samples=0,format=GL_DEPTH_COMPONENT,width=640,height=480,samples=0"));
    // DESTROY must zero the id, so the object reads as released.
    rb.DESTROY();
    EXPECT_EQ(rb.ID, 0u);
}

// Rendering between BIND and UNBIND ends up in the target's textures, resolved when multisampled;
// only the multisampled edge has pixels between the two colours.
TEST_F(TargetTest, MultisampledEdgeIsSmootherAfterResolve)
{
    const int w = 128, h = 96;
    RenderTargetObject rt{};
    ASSERT_TRUE(rt.CREATE(w, h));
    // steps[0] counts in-between texels of the single-sample pass and steps[1] those of the
    // 4-sample pass. A texel is in-between when its red lies strictly between 20 and 235.
    int steps[2] = {0, 0};
    for (int16_t samples : {int16_t(0), int16_t(4)}) {
        FrameBufferObject fbo{};
        ASSERT_TRUE(fbo.CREATE(w, h, samples));
        // Only a multisampled framebuffer gets a separate resolve framebuffer.
        EXPECT_EQ(fbo.RESOLVEFRAMEBUFFERID != 0, samples > 0);
        fbo.BIND(rt);
        glEnable(GL_DEPTH_TEST);
        glColor3f(1, 1, 1);
        glBegin(GL_TRIANGLES);
        glVertex3f(-0.9f, -0.9f, 0.5f);
        glVertex3f(0.9f, -0.6f, 0.5f);
        glVertex3f(-0.7f, 0.9f, 0.5f);
        glEnd();
        glDisable(GL_DEPTH_TEST);
        fbo.UNBIND(rt);
        // UNBIND must leave the window's framebuffer, id 0, bound again. Starting from -1 means a
        // query that writes nothing fails as well.
        GLint bound = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
        EXPECT_EQ(bound, 0);
        std::vector<Rgba> img = gltest::texels(rt.COLOR.ID, w, h);
        for (const Rgba &c : img)
            if (c.r > 20 && c.r < 235)
                steps[samples > 0]++;
        // Column 42, row 32 of the 128 x 96 target lies well inside the triangle, and the texel
        // four in from the far corner lies outside it, in both passes.
        EXPECT_GT(img[(h / 3) * w + w / 3].r, 235) << "inside the triangle, samples " << samples;
        EXPECT_LT(img[(h - 4) * w + w - 4].r, 20) << "outside, samples " << samples;
        fbo.DESTROY();
    }
    // Without samples the edge is hard, so no texel is in-between. The 4-sample resolve must blend
    // more than 40 texels along the triangle's edges.
    EXPECT_EQ(steps[0], 0);
    EXPECT_GT(steps[1], 40);
    rt.DESTROY();
}

// The depth drawn between BIND and UNBIND ends up in the target's depth texture, resolved without a
// GL error when multisampled: the effects that read depth see the scene, not the cleared buffer.
TEST_F(TargetTest, DepthIsResolvedIntoTheTarget)
{
    const int w = 64, h = 48;
    RenderTargetObject rt{};
    ASSERT_TRUE(rt.CREATE(w, h));
    for (int16_t samples : {int16_t(0), int16_t(4)}) {
        FrameBufferObject fbo{};
        ASSERT_TRUE(fbo.CREATE(w, h, samples));
        // The multisampled pass only proves the depth resolve if the driver really granted 4
        // samples, so a fallback to 0 stops the test here.
        ASSERT_EQ(fbo.SAMPLES, samples);
        fbo.BIND(rt);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
        // The left third at window depth 0.25, the middle third at 0.75, the right third left clear.
        glBegin(GL_QUADS);
        for (float z : {-0.5f, 0.5f}) {
            // z = -0.5 fills x from -1 to -1/3, and z = 0.5 fills x from -1/3 to 1/3. The two
            // quads never overlap, so GL_LESS passes both against the cleared depth.
            float x0 = z < 0 ? -1.0f : -1.0f / 3, x1 = x0 + 2.0f / 3;
            glVertex3f(x0, -1, z);
            glVertex3f(x1, -1, z);
            glVertex3f(x1, 1, z);
            glVertex3f(x0, 1, z);
        }
        glEnd();
        glDisable(GL_DEPTH_TEST);
        fbo.UNBIND(rt);
        // Nothing between UNBIND and this call reads the error state, so any error raised by the
        // resolve is still pending here.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "samples " << samples;
        std::vector<float> depth = depthTexels(rt.DEPTH.ID, w, h);
        // Row h / 2 = 24. Columns w / 6 = 10, w / 2 = 32 and 5w / 6 = 53 sit in the middle of the
        // three thirds, away from the quad edges.
        const float *row = &depth[static_cast<size_t>(h / 2) * w];
        EXPECT_NEAR(row[w / 6], 0.25f, 1e-3f) << "samples " << samples;
        EXPECT_NEAR(row[w / 2], 0.75f, 1e-3f) << "samples " << samples;
        // Exact equality: texels no quad touched must keep the cleared depth of 1.
        EXPECT_EQ(row[5 * w / 6], 1.0f) << "samples " << samples;
        fbo.DESTROY();
    }
    rt.DESTROY();
}

// A driver without multisampling gets single-sample buffers and a log line, not a failed start.
TEST_F(TargetTest, MultisamplingFallsBackToOneSample)
{
    // Hiding the multisample storage entry point makes CREATE see a driver without multisampling.
    // The pointer is restored before any ASSERT, because a failing ASSERT returns from the test
    // and would leave it null for the tests that follow.
    auto saved = orv_glRenderbufferStorageMultisampleEXT;
    orv_glRenderbufferStorageMultisampleEXT = nullptr;
    FrameBufferObject fbo{};
    bool created = fbo.CREATE(64, 64, 4);
    orv_glRenderbufferStorageMultisampleEXT = saved;
    ASSERT_TRUE(created);
    EXPECT_EQ(fbo.SAMPLES, 0);
    EXPECT_EQ(fbo.RESOLVEFRAMEBUFFERID, 0u);
    EXPECT_TRUE(logMentions("no multisampling, using one sample"));
    fbo.DESTROY();
}

// Creates a zeroed T with CREATE_ and releases it again; the creation's result.
template <class T, class F>
bool attempt(F create_)
{
    // DESTROY runs whether or not creation succeeded, so each failure case also checks that
    // releasing a half-built object raises no GL error. Starting from a zeroed object means fields
    // that CREATE never set read as 0.
    T object{};
    bool ok = create_(object);
    object.DESTROY();
    return ok;
}

// Declares every uniform the depth-of-field shader reads except focus, and folds each one into the
// output so the compiler keeps it active. Only the focus lookup can then fail.
const char *kNoFocusDof = "#version 120\nuniform sampler2D textureSharp, textureBlur, textureDepth;\n"
                          "uniform float znear, zfar, range;\nvarying vec2 uv;\n"
                          "void main() { gl_FragColor = texture2D(textureSharp, uv) + texture2D(textureBlur, uv)"
                          " + texture2D(textureDepth, uv) * znear * zfar * range; }\n";

TEST_F(TargetTest, CreationFailuresAreCleanAndLogged)
{
    // Each case has an optional setup and a creation that must fail. It must also leave either a
    // log text or a single fatal text.
    struct Case {
        const char *what;
        std::function<void()> prepare;
        std::function<bool()> create;
        const char *log;    // expected in the log, or null
        const char *fatal;  // expected fatal text, or null
    } cases[] = {
        {"empty target", nullptr, [] { return attempt<RenderTargetObject>([](auto &o) { return o.CREATE(0, 16); }); },
         "RenderTarget Create Error! Size 0x16", nullptr},
        {"huge target", nullptr,
         [] { return attempt<RenderTargetObject>([](auto &o) { return o.CREATE(1 << 20, 16); }); },
         "RenderTarget Create Error! Size 1048576x16", nullptr},
        {"huge framebuffer", nullptr,
         [] { return attempt<FrameBufferObject>([](auto &o) { return o.CREATE(1 << 20, 16, 0); }); },
         "FBO Create Error!", nullptr},
        {"negative multisampled framebuffer", nullptr,
         [] { return attempt<FrameBufferObject>([](auto &o) { return o.CREATE(-4, 16, 4); }); }, "FBO Create Error!",
         nullptr},
        {"glow downsample 0", nullptr,
         [] { return attempt<GlowEffectObject>([](auto &o) { return o.CREATE(64, 64, 0); }); },
         "GlowEffectObject.Create Error! Downsample 0", nullptr},
        {"glow downsample -2", nullptr,
         [] { return attempt<GlowEffectObject>([](auto &o) { return o.CREATE(64, 64, -2); }); },
         "GlowEffectObject.Create Error! Downsample -2", nullptr},
        {"occlusion of no size", scenes::provideNoise,
         [] { return attempt<SSAOEffectObject>([](auto &o) { return o.CREATE(1, 100, 0, 0); }); },
         "RenderTarget Create Error! Size 0x0", nullptr},
        {"occlusion without its noise image", [] { gltest::forgetImage("noise.png"); },
         [] { return attempt<SSAOEffectObject>([](auto &o) { return o.CREATE(1, 100, 32, 32); }); },
         "SSAOEffectObject.Create Error! noise.png", nullptr},
        {"missing shader",
         [] {
             // The noise image is provided so creation gets past it and fails at the blur shader.
             scenes::provideNoise();
             gltest::hideSource("SSAOBlur.frag");
         },
         [] { return attempt<SSAOEffectObject>([](auto &o) { return o.CREATE(1, 100, 32, 32); }); }, nullptr,
         "Unable to open SSAOBlur.frag"},
        {"missing uniform", [] { gltest::setSource("DOF.frag", kNoFocusDof); },
         [] { return attempt<DOFEffectObject>([](auto &o) { return o.CREATE(1, 100, 32, 32); }); }, nullptr,
         "focus location not found"},
        {"radial blur without its shader", [] { gltest::hideSource("radialBlur.vert"); },
         [] { return attempt<VolumetricEffectObject>([](auto &o) { return o.CREATE(); }); }, nullptr,
         "Unable to open radialBlur.vert"},
    };
    for (auto &c : cases) {
        // Reports and shader overrides are cleared for each case, so a log line or hidden source
        // from an earlier case cannot satisfy or break a later one.
        gltest::clearReports();
        gltest::clearSources();
        if (c.prepare)
            c.prepare();
        EXPECT_FALSE(c.create()) << c.what;
        if (c.log) {
            EXPECT_TRUE(logMentions(c.log)) << c.what;
        }
        if (c.fatal) {
            // The fatal list must hold exactly this one text, so a second fatal report fails the
            // case too.
            EXPECT_EQ(gltest::fatalTexts(), std::vector<std::string>{c.fatal}) << c.what;
        } else {
            EXPECT_TRUE(gltest::fatalTexts().empty()) << c.what;
        }
        // A failed creation followed by DESTROY must leave no GL error pending.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.what;
    }
}

TEST_F(TargetTest, ReducedGlowRendersItsBrightPassSmaller)
{
    GlowEffectObject glow{};
    ASSERT_TRUE(glow.CREATE(1280, 720, 4));
    // Downsample 4 shrinks the bright-pass target to 1280 / 4 = 320 by 720 / 4 = 180. RT0 and RT1
    // keep the full size.
    EXPECT_EQ(glow.RT.WIDTH, 320);
    EXPECT_EQ(glow.RT.HEIGHT, 180);
    EXPECT_EQ(glow.RT0.WIDTH, 1280);
    EXPECT_EQ(glow.RT1.HEIGHT, 720);
    glow.DESTROY();
}

// The effects' framebuffer with the samples of the parameter, and its target, as the effects' source.
class EffectTest : public TargetTest, public ::testing::WithParamInterface<int16_t> {
protected:
    static constexpr int W = 320, H = 180;
    FrameBufferObject fbo{};
    RenderTargetObject src{};

    void SetUp() override
    {
        TargetTest::SetUp();
        ASSERT_TRUE(fbo.CREATE(W, H, GetParam()));
        // If the driver quietly falls back to fewer samples, the multisampled instance would only
        // repeat the single-sample one, so that case stops the test.
        ASSERT_EQ(fbo.SAMPLES, GetParam()) << "the driver does not offer the samples";
        ASSERT_TRUE(src.CREATE(W, H));
    }
    void TearDown() override
    {
        // Targets are released in the reverse order of SetUp, before the shared teardown.
        src.DESTROY();
        fbo.DESTROY();
        TargetTest::TearDown();
    }
};

TEST_P(EffectTest, OcclusionDarkensTheInnerCornerAndLeavesAFlatWall)
{
    // SSAO creation fails without the noise image, as the creation-failure cases show.
    scenes::provideNoise();
    fbo.BIND(src);
    scenes::roomProjection(W, H);
    scenes::drawRoom();
    fbo.UNBIND(src);
    SSAOEffectObject ssao{};
    ASSERT_TRUE(ssao.CREATE(scenes::kNear, scenes::kFar, W, H));
    ssao.RENDER(fbo, src);
    std::vector<Rgba> before = gltest::texels(src.COLOR.ID, W, H);
    std::vector<Rgba> after = gltest::texels(ssao.RT.COLOR.ID, W, H);
    // Brightness kept, per mille, at a point of the room.
    auto kept = [&](float x, float y, float z) {
        int px = 0, py = 0;
        scenes::roomPixel(x, y, z, W, H, &px, &py);
        size_t i = static_cast<size_t>(py) * W + px;
        // Per mille of the brightness before the effect: 200 before and 150 after gives 750. The
        // divisor is at least 1, so a black texel cannot divide by zero.
        return 1000 * grey(after[i]) / std::max(grey(before[i]), 1);
    };
    // Corners where two surfaces meet must lose more than 15 to 20 percent of their brightness.
    // Open surfaces must keep over 97 percent.
    EXPECT_LT(kept(4.85f, 0.5f, -12), 800) << "back wall beside the right wall";
    EXPECT_LT(kept(-1, -2.9f, -12), 850) << "back wall just above the floor";
    EXPECT_GT(kept(-2.5f, 1.0f, -12), 970) << "open back wall";
    EXPECT_GT(kept(-2, -3, -9), 970) << "open floor";
    ssao.DESTROY();
}

TEST_P(EffectTest, DepthOfFieldIsSharpAtTheFocusAndBlurredFarFromIt)
{
    // Stripes in the left half at the focus depth, in the right half far behind it.
    const float nearZ = -10, farZ = -90;
    fbo.BIND(src);
    scenes::drawStripes(0, W / 2, W, nearZ, 3);
    scenes::drawStripes(W / 2, W, W, farZ, 3);
    fbo.UNBIND(src);
    DOFEffectObject dof{};
    ASSERT_TRUE(dof.CREATE(scenes::kNear, scenes::kFar, W, H));
    // The focus is the near stripes' distance, 10, placed linearly between the near and far planes
    // on a 0 to 1 scale.
    dof.SETFOCUS((-nearZ - scenes::kNear) / (scenes::kFar - scenes::kNear));
    // Blur widths that wash out the stripes at this size.
    dof.SETSIZE0(0.01f);
    dof.SETSIZE1(0.01f);
    dof.RENDER(fbo, src);
    std::vector<Rgba> out = gltest::texels(dof.RT.COLOR.ID, W, H);
    // Columns 20 to 140 and 180 to 300 of row 90 stay 20 pixels clear of the seam at 160 and of
    // the edges, which gives 119 neighbour pairs each.
    EXPECT_GT(rowContrast(out, W, H / 2, 20, W / 2 - 20), 60) << "in focus";
    EXPECT_LT(rowContrast(out, W, H / 2, W / 2 + 20, W - 20), 10) << "far from the focus";
    // Blurred, not blacked out.
    int farGrey = grey(out[(H / 2) * W + 3 * W / 4]);
    EXPECT_GT(farGrey, 90);
    EXPECT_LT(farGrey, 170);
    dof.DESTROY();
}

TEST_P(EffectTest, GlowSpreadsABrightDotAndLeavesDarkAreasDark)
{
    fbo.BIND(src);
    // A 10-pixel square around the centre, spanning 155 to 165 across and 85 to 95 up.
    scenes::drawSquare(W / 2 - 5, H / 2 - 5, 10);
    fbo.UNBIND(src);
    GlowEffectObject glow{};
    ASSERT_TRUE(glow.CREATE(W, H, 2));
    // The result is read back with gltest::pixel, so the viewport is set to the W x H area those
    // reads sample.
    glViewport(0, 0, W, H);
    glow.RENDER(fbo, src.COLOR);
    EXPECT_GT(grey(gltest::pixel(W / 2, H / 2)), 240) << "the dot itself";
    // 9 pixels from the centre is 4 beyond the square's edge, so any light there was spread by the
    // glow.
    EXPECT_GT(grey(gltest::pixel(W / 2 + 9, H / 2)), 8) << "beside the dot";
    EXPECT_GT(grey(gltest::pixel(W / 2, H / 2 + 9)), 8) << "above the dot";
    EXPECT_LE(grey(gltest::pixel(10, 10)), 1) << "dark corner";
    EXPECT_LE(grey(gltest::pixel(W - 10, H / 2)), 1) << "far from the dot";
    glow.DESTROY();
}

TEST_P(EffectTest, RadialBlurStreaksAwayFromItsCentre)
{
    fbo.BIND(src);
    // A 6-pixel dot centred at (240, 90), right of the middle of the 320 x 180 area.
    scenes::drawSquare(3 * W / 4 - 3, H / 2 - 3, 6);
    fbo.UNBIND(src);
    VolumetricEffectObject rays{};
    ASSERT_TRUE(rays.CREATE());
    glViewport(0, 0, W, H);
    rays.SETOFFSET(0.5f, 0.5f);
    rays.RENDER(src);
    // Checks 25 pixels out along the ray (265), 25 pixels back toward the centre (215) and 25
    // pixels across the ray.
    EXPECT_GT(grey(gltest::pixel(3 * W / 4 + 25, H / 2)), 10) << "outward of the dot";
    EXPECT_LE(grey(gltest::pixel(3 * W / 4 - 25, H / 2)), 1) << "between the dot and the centre";
    EXPECT_LE(grey(gltest::pixel(3 * W / 4, H / 2 + 25)), 1) << "across the ray";
    GLfloat offset[2] = {0, 0};
    rays.SETOFFSET(0.2f, 0.7f);
    rays.RENDER(src);
    // Reading the uniform back from the program shows that the second SETOFFSET reached the shader
    // through RENDER, and not only the first.
    glGetUniformfvARB(rays.RADIALBLUR.ID, rays.OFFSETLOCATION, offset);
    EXPECT_FLOAT_EQ(offset[0], 0.2f);
    EXPECT_FLOAT_EQ(offset[1], 0.7f);
    rays.DESTROY();
}

// Every effect on a single-sample and on a multisampled framebuffer (resolved into the targets).
INSTANTIATE_TEST_SUITE_P(Samples, EffectTest, ::testing::Values(int16_t(0), int16_t(4)),
                         [](const ::testing::TestParamInfo<int16_t> &p) {
                             // Names the two instances by sample count, so a failure reads
                             // SingleSample or Multisampled instead of an index.
                             return p.param ? "Multisampled" : "SingleSample";
                         });
