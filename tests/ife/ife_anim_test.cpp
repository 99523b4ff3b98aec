/*
 * Tests the keyframe animation of overlay layers. INTERPOLATELINEAR blends two values along a
 * selectable curve, and IFE_FINDKEYS finds the pair of keys around a time. IFE_SAMPLE combines the
 * two into one state for a layer, holding the first key before it and the last key after it.
 * Layers are built from vectors of keys, and each layer points into its vector's array.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ife/ife_anim.h"

namespace {

// Y is half of X, so both fields move together. Width and height are 10, the colour is white, and
// opacity is 255 unless given.
ife_keys key(int32_t time, float x, uint8_t curve = 0, float a = 255)
{
    ife_keys k{};
    k.TIME = time;
    k.X = x;
    k.Y = x / 2;
    k.INTERPOLATION = curve;
    k.WIDTH = k.HEIGHT = 10;
    k.R = k.G = k.B = 255;
    k.A = a;
    return k;
}

struct Layer {
    std::vector<ife_keys> keys;
    ife_layer l{};
    // l.KEY points into keys, so the Layer must outlive every sample, and keys must not change
    // size.
    explicit Layer(std::vector<ife_keys> k) : keys(std::move(k))
    {
        l.KEYS = int32_t(keys.size());
        l.KEY = keys.empty() ? nullptr : keys.data();
    }
};

float xAt(const Layer &L, float t)
{
    ife_state s{};
    // A failed sample is reported, but the zeroed X is still returned.
    EXPECT_TRUE(IFE_SAMPLE(L.l, t, &s));
    return s.X;
}

}  // namespace

TEST(IfeCurves, EndsAndMiddles)
{
    for (uint8_t c : {0, 1, 2, 3, 255}) {
        EXPECT_FLOAT_EQ(INTERPOLATELINEAR(100, 300, 0, c), 100) << int(c);
        EXPECT_FLOAT_EQ(INTERPOLATELINEAR(100, 300, 1, c), 300) << int(c);
    }
    EXPECT_FLOAT_EQ(INTERPOLATELINEAR(100, 300, 0.5f, 0), 200);
    // At halfway, curve 1 covers sin(pi/4) = 0.7071 of the span and curve 2 covers 1 - cos(pi/4) =
    // 0.2929.
    EXPECT_NEAR(INTERPOLATELINEAR(100, 300, 0.5f, 1), 100 + 200 * std::sin(M_PI / 4), 1e-4);        // 241.42
    EXPECT_NEAR(INTERPOLATELINEAR(100, 300, 0.5f, 2), 100 + 200 * (1 - std::cos(M_PI / 4)), 1e-4);  // 158.58
    // Curves without a definition fall back to linear.
    EXPECT_FLOAT_EQ(INTERPOLATELINEAR(100, 300, 0.25f, 3), 150);
    EXPECT_FLOAT_EQ(INTERPOLATELINEAR(100, 300, 0.25f, 200), 150);
    // Falling values and the largest floats stay finite.
    EXPECT_FLOAT_EQ(INTERPOLATELINEAR(300, 100, 0.5f, 0), 200);
    // A form such as a + (b - a) * t would overflow to infinity here, since b - a exceeds FLT_MAX.
    EXPECT_FLOAT_EQ(INTERPOLATELINEAR(-FLT_MAX, FLT_MAX, 0.5f, 0), 0);
}

TEST(IfeKeys, SearchBeforeAtBetweenAndAfter)
{
    Layer L({key(0, 0), key(100, 1), key(200, 2)});
    struct {
        float t;
        int lo, hi;
    } cases[] = {
        {-5, 0, 0},  {0, 0, 0},   {50, 0, 1},  {99.9f, 0, 1}, {100, 1, 1},
        {150, 1, 2}, {200, 2, 2}, {250, 2, 2}, {1e9f, 2, 2},
    };
    // Before the first key both indices are 0, and at a key's time both name that key. Between
    // keys they bracket the time, and past the last key both are 2.
    for (auto &c : cases) {
        int lo = -1, hi = -1;
        IFE_FINDKEYS(L.l, c.t, &lo, &hi);
        EXPECT_EQ(lo, c.lo) << c.t;
        EXPECT_EQ(hi, c.hi) << c.t;
    }
}

TEST(IfeKeys, ValuesAtBetweenBeforeAndAfter)
{
    struct {
        uint8_t curve;
        float t, x;
    } cases[] = {
        {0, 500, 200},         {0, -50, 100},         {0, 2000, 300}, {0, 0, 100},    {0, 1000, 300},
        {1, 500, 241.421356f}, {2, 500, 158.578644f}, {1, -50, 100},  {2, 2000, 300}, {7, 250, 150},
    };
    // The first key's curve governs the segment, and times outside it hold the end keys. Curve 7
    // is undefined and runs linear: at t = 250 it gives 100 + 200 * 0.25 = 150.
    for (auto &c : cases) {
        Layer L({key(0, 100, c.curve), key(1000, 300)});
        EXPECT_NEAR(xAt(L, c.t), c.x, 1e-3) << int(c.curve) << " at " << c.t;
    }
}

TEST(IfeKeys, EveryValueFollowsTheLowerKeysCurve)
{
    ife_keys a = key(0, 0, 2), b = key(100, 100, 0);
    a.ANGLE = 0, b.ANGLE = 90;
    a.Y = 10, b.Y = 20;
    a.WIDTH = 0, b.WIDTH = 50;
    a.HEIGHT = 0, b.HEIGHT = 30;
    a.R = a.G = a.B = a.A = 0;
    b.R = 255, b.G = 51, b.B = 0, b.A = 255;
    Layer L({a, b});
    ife_state s{};
    ASSERT_TRUE(IFE_SAMPLE(L.l, 50, &s));
    // At t = 50 of 0 to 100, curve 2 gives 0.2929, applied to every field: X 29.29, Y 12.93, and G
    // 51 / 255 * 0.2929 = 0.0586.
    float f = 1 - std::cos(M_PI / 4);
    EXPECT_NEAR(s.X, 100 * f, 1e-4);
    EXPECT_NEAR(s.ANGLE, 90 * f, 1e-4);
    EXPECT_NEAR(s.Y, 10 + 10 * f, 1e-4);
    EXPECT_NEAR(s.WIDTH, 50 * f, 1e-4);
    EXPECT_NEAR(s.HEIGHT, 30 * f, 1e-4);
    // Colour and opacity come out in 0 .. 1.
    EXPECT_NEAR(s.R, f, 1e-5);
    EXPECT_NEAR(s.G, 0.2 * f, 1e-5);
    EXPECT_FLOAT_EQ(s.B, 0);
    EXPECT_NEAR(s.A, f, 1e-5);
}

TEST(IfeKeys, SingleKeysEqualTimesAndOddTimes)
{
    Layer one({key(500, 42)});
    for (float t : {-1e9f, 0.f, 500.f, 1e9f})
        EXPECT_FLOAT_EQ(xAt(one, t), 42) << t;

    // On two keys at the same time the later one shows; just before, the earlier pair applies.
    Layer pair({key(0, 0), key(100, 10), key(100, 50), key(200, 60)});
    // At 100 the later of the two keys shows. 99.5 lies in the first segment, giving 10 * 0.995 =
    // 9.95, and 150 is halfway from 50 to 60.
    EXPECT_FLOAT_EQ(xAt(pair, 100), 50);
    EXPECT_NEAR(xAt(pair, 99.5f), 9.95f, 1e-4);
    EXPECT_FLOAT_EQ(xAt(pair, 150), 55);

    // A time that is not a number holds a key rather than spreading NaN.
    EXPECT_TRUE(std::isfinite(xAt(pair, NAN)));

    // An empty layer has no key array and cannot be sampled.
    Layer none({});
    ife_state s{};
    EXPECT_FALSE(IFE_SAMPLE(none.l, 0, &s));
}
