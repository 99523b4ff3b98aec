// Pictures of a cube over a floor under one light: the shadow falls where the light casts it, and
// only there; receivers, casters and the level of detail decide what is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "gl_window.h"
#include "gl/gl.h"
#include "scene/scene_build.h"
#include "scene/scene_render.h"
#include "scene/scene_target.h"

namespace {

constexpr int W = 320, H = 240;

struct Rgb {
    int r, g, b;
    int sum() const { return r + g + b; }
};

class SceneRender : public ::testing::Test {
protected:
    static SceneTargetObject target;
    static bool ready;
    _SNV_SCENE s{};
    std::vector<uint8_t> rgb;
    float mv[16], pr[16];

    static void SetUpTestSuite() { ready = glwin::open(W, H) && target.CREATE(W, H); }
    static void TearDownTestSuite()
    {
        // The window stays to the end, as in the effect tests: the driver keeps blocks of its own.
        if (ready)
            target.DESTROY();
    }

    // Floor of 20 x 20 at z = 0, a cube of side 1 centred at (0, 0, 1.5), one white light at
    // (-3, 0, 4), the camera in front and above.
    void SetUp() override
    {
        ASSERT_TRUE(ready) << "no GL window with a stencil target (is DISPLAY set?)";
        ASSERT_TRUE(SNVB_Begin(s, "cube", 10, 2, 2));
        SNVB_MATERIAL(s, 0, "floor").DIFFUSE = {0.9f, 0.9f, 0.9f};
        SNVB_MATERIAL(s, 1, "cube").DIFFUSE = {0.9f, 0.3f, 0.2f};
        SNVB_OBJECT(s, 0, "floor", 0, SNVB_Grid(-10, -10, 10, 10, 0, 8));
        SNVB_OBJECT(s, 1, "cube", 1, SNVB_Box(0, 0, 1.5f, 0.5f, 0.5f, 0.5f)).CASTSHADOW = true;
        SNVB_Light(s, 0, "sun", {-3, 0, 4, 0}, {1, 1, 1}, {0, 0, 0});
        SNVB_Camera(s, {{0, 0, -9, 7}}, {{0, 0.5f, 0, 0}});
        s.CAMFOV = 1.0f;
        s.SHADOWVALUE = 0.5f;
        ASSERT_EQ(SNV_Derive(s), 0);
        SNV_Upload(s);
        SNV._SNV_ASPECT = float(W) / H;
    }
    void TearDown() override
    {
        SNV_ReleaseGpu(s);
        SNV_Free(s);
        SNV_RenderReset();
    }

    void draw(bool shadows)
    {
        SNV._SNV_RENDERED_OBJ = 0;
        target.BIND();
        SNV_DrawFrame(s, 0, shadows);
        glGetFloatv(GL_MODELVIEW_MATRIX, mv);
        glGetFloatv(GL_PROJECTION_MATRIX, pr);
        target.UNBIND();
        rgb.assign(size_t(W) * H * 3, 0);
        target.READ(rgb.data());
    }
    // The colour where the world point (x, y, z) lands in the last picture.
    Rgb at(float x, float y, float z) const
    {
        float e[4], c[4];
        for (int i = 0; i < 4; i++)
            e[i] = mv[i] * x + mv[4 + i] * y + mv[8 + i] * z + mv[12 + i];
        for (int i = 0; i < 4; i++)
            c[i] = pr[i] * e[0] + pr[4 + i] * e[1] + pr[8 + i] * e[2] + pr[12 + i] * e[3];
        int px = int((c[0] / c[3] * 0.5f + 0.5f) * W), py = int((1 - (c[1] / c[3] * 0.5f + 0.5f)) * H);
        EXPECT_TRUE(px >= 0 && px < W && py >= 0 && py < H) << x << "," << y << "," << z;
        px = std::clamp(px, 0, W - 1);
        py = std::clamp(py, 0, H - 1);
        const uint8_t *p = &rgb[(size_t(py) * W + px) * 3];
        return {p[0], p[1], p[2]};
    }
};

SceneTargetObject SceneRender::target{};
bool SceneRender::ready = false;

// Floor points: in the cube's shadow (the light is at x = -3, the shadow runs to about x = 4), lit
// beside it, and on the far side of the light, where no shadow can fall.
struct Probe {
    float x, y;
    bool shaded;
};
const Probe probes[] = {{2.5f, 0, true}, {1.2f, 0.2f, true}, {2.5f, 3, false}, {-5, 0, false}, {6, 0, false}};

TEST_F(SceneRender, ShadowFallsWhereTheLightCastsIt)
{
    draw(false);
    std::vector<Rgb> plain;
    for (const Probe &p : probes)
        plain.push_back(at(p.x, p.y, 0));
    draw(true);
    for (size_t i = 0; i < std::size(probes); i++) {
        const Probe &p = probes[i];
        Rgb lit = plain[i], now = at(p.x, p.y, 0);
        ASSERT_GT(lit.sum(), 60) << "floor not lit at " << p.x << "," << p.y;
        if (p.shaded)
            EXPECT_NEAR(now.sum(), lit.sum() * s.SHADOWVALUE, 6) << "no shadow at " << p.x << "," << p.y;
        else
            EXPECT_EQ(now.sum(), lit.sum()) << "shadow at " << p.x << "," << p.y;
    }
}

TEST_F(SceneRender, NoShadowWithoutCasterReceiverOrLight)
{
    const struct {
        const char *what;
        void (*change)(_SNV_SCENE &);
    } cases[] = {
        {"floor does not receive", [](_SNV_SCENE &sc) { sc.OBJ[0].RECEIVESHADOW = false; }},
        {"cube does not cast", [](_SNV_SCENE &sc) { sc.OBJ[1].CASTSHADOW = false; }},
        {"cube hidden", [](_SNV_SCENE &sc) { sc.OBJ[1].VISIBLE = false; }},
        {"shadow value 1", [](_SNV_SCENE &sc) { sc.SHADOWVALUE = 1; }},
    };
    for (const auto &c : cases) {
        _SNV_SCENE kept = s;
        c.change(s);
        draw(false);
        Rgb plain = at(2.5f, 0, 0);
        draw(true);
        EXPECT_EQ(at(2.5f, 0, 0).sum(), plain.sum()) << c.what;
        s = kept;
    }
}

TEST_F(SceneRender, MovedCasterMovesItsShadow)
{
    // The tracks put the cube and the light 6 units along +y: the old shadow is gone, the new one
    // is there.
    SNVB_ObjectKeys(s.OBJ[1], {{0, 0, 6, 0}});
    SNVB_LightKeys(s.LIGHT[0], {{0, -3, 6, 4}});
    draw(false);
    Rgb oldPlace = at(2.5f, 0, 0), newPlace = at(2.5f, 6, 0);
    draw(true);
    EXPECT_EQ(at(2.5f, 0, 0).sum(), oldPlace.sum());
    EXPECT_NEAR(at(2.5f, 6, 0).sum(), newPlace.sum() * s.SHADOWVALUE, 6);
}

TEST_F(SceneRender, MaterialStateDecidesHowTheCubeCoversTheFloor)
{
    // The cube unlit in pure red: its top face over the floor behind it, for each way of drawing.
    _SNV_MATERIAL &m = s.MATERIAL[1];
    m.RECEIVELIGHT = false;
    m.AMBIENT = {1, 0, 0};
    s.OBJ[1].VISIBLE = false;
    draw(false);
    const Rgb floor = at(0, 0, 2);
    s.OBJ[1].VISIBLE = true;
    auto mix = [&](float a) {
        return Rgb{int(std::lround(255 * a + floor.r * (1 - a))), int(std::lround(floor.g * (1 - a))),
                   int(std::lround(floor.b * (1 - a)))};
    };
    const struct {
        const char *what;
        uint8_t blend;
        float alpha, alphaTest;
        bool fog;
        Rgb want;
    } cases[] = {
        {"opaque", 0, 1, 0, false, {255, 0, 0}},
        {"added", 1, 1, 0, false, {255, floor.g, floor.b}},
        {"half alpha", 2, 0.5f, 0, false, mix(0.5f)},
        {"alpha below the test", 0, 0.5f, 0.6f, false, floor},
        {"alpha above the test", 0, 0.5f, 0.4f, false, {255, 0, 0}},
        {"in thick fog", 0, 1, 0, true, {0, 255, 0}},
    };
    for (const auto &c : cases) {
        m.BLEND = c.blend;
        m.CONSTANTALPHA = c.alpha;
        m.ALPHATEST = c.alphaTest;
        _SNV_OBJECT &o = s.OBJ[1];
        o.USEFOG = c.fog;
        o.FOGMODE = 0;
        o.FOGPARAM = {0, 0, 1};
        o.FOGCOLOR = {0, 1, 0, 1};
        draw(false);
        Rgb got = at(0, 0, 2);
        EXPECT_NEAR(got.r, c.want.r, 3) << c.what;
        EXPECT_NEAR(got.g, c.want.g, 3) << c.what;
        EXPECT_NEAR(got.b, c.want.b, 3) << c.what;
    }
}

TEST_F(SceneRender, LevelOfDetailDecidesWhatIsDrawn)
{
    const struct {
        uint8_t lod;
        float distance;
        int drawn;
    } cases[] = {{0, 1, 2}, {1, 1000, 2}, {1, 5, 1}, {2, 1000, 1}};
    for (const auto &c : cases) {
        s.OBJ[1].LOD = c.lod;
        s.DRAWDISTANCE = c.distance;
        draw(true);
        EXPECT_EQ(SNV._SNV_RENDERED_OBJ, c.drawn) << "lod " << int(c.lod) << " distance " << c.distance;
    }
}

// Passes run from 0 up: a cube of a negative pass is neither drawn nor casts a shadow.
TEST_F(SceneRender, ObjectsOfANegativePassAreNotDrawn)
{
    s.OBJ[1].VISIBLE = false;
    draw(false);
    const Rgb floorBehind = at(0, 0, 2), floorShaded = at(2.5f, 0, 0);
    s.OBJ[1].VISIBLE = true;
    const struct {
        int32_t pass;
        bool drawn;
    } cases[] = {{-1, false}, {INT32_MIN, false}, {0, true}, {3, true}};
    for (const auto &c : cases) {
        s.OBJ[1].PASSNO = c.pass;
        draw(true);
        EXPECT_EQ(SNV._SNV_RENDERED_OBJ, c.drawn ? 2 : 1) << "pass " << c.pass;
        if (c.drawn) {
            EXPECT_NE(at(0, 0, 2).sum(), floorBehind.sum()) << "pass " << c.pass;
            EXPECT_NEAR(at(2.5f, 0, 0).sum(), floorShaded.sum() * s.SHADOWVALUE, 6) << "pass " << c.pass;
        } else {
            EXPECT_EQ(at(0, 0, 2).sum(), floorBehind.sum()) << "pass " << c.pass;
            EXPECT_EQ(at(2.5f, 0, 0).sum(), floorShaded.sum()) << "pass " << c.pass;
        }
    }
}

TEST_F(SceneRender, SceneWithoutCameraTargetIsNotDrawn)
{
    s.CAMTARGETKEYS = 0;
    draw(true);
    EXPECT_EQ(SNV._SNV_RENDERED_OBJ, 0);
    EXPECT_EQ(std::count(rgb.begin(), rgb.end(), 0), std::ptrdiff_t(rgb.size())) << "something was drawn";
}

}  // namespace
