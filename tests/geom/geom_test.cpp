// The geometry toolkit: easing curves, rotations, vectors, splines, centring and mesh checks.
#include "geom/geom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

TEST(Curves, InterpolateLinearClampsAndEases)
{
    // The value is clamped to 0..1 and the result runs from mn to mx, so mn = 2, mx = 0 with 1.7
    // gives 0 and with -3 gives 2. Type 0 is linear. At 0.5, type 1 gives sqrt(0.5) ≈ 0.7071 and
    // type 2 gives 1 minus that.
    const float h = std::sqrt(0.5f);
    struct {
        float mn, mx, value;
        int type;
        float want;
    } cases[] = {{2, 0, 1.7f, 1, 0}, {2, 0, -3, 1, 2},       {0, 10, 0.5f, 0, 5}, {0, 10, 7, 0, 10},
                 {0, 1, 0.5f, 1, h}, {0, 1, 0.5f, 2, 1 - h}, {0, 1, 1, 2, 1},     {4, 8, 0, 2, 4}};
    for (auto c : cases)
        EXPECT_NEAR(INTERPOLATELINEAR(c.mn, c.mx, c.value, c.type), c.want, 1e-6)
            << c.mn << " " << c.mx << " " << c.value << " " << c.type;
}

TEST(Rotate, UnitLengthAndAxes)
{
    for (int a = -360; a <= 360; a += 37)
        for (int b = -360; b <= 360; b += 41) {
            float x, y, z;
            ROTATE3D(1, 0, 0, (float)a, (float)b, x, y, z);
            // Rotating the unit X axis by any pair of angles must keep it at unit length.
            EXPECT_NEAR(x * x + y * y + z * z, 1.0f, 1e-5) << a << " " << b;
        }
    struct {
        float in[3], alpha, beta, out[3];
    } cases[] = {
        {{0, 1, 0}, 90, 0, {0, 0, 1}},                                   // about X
        {{1, 0, 0}, 0, 90, {0, 0, -1}},                                  // about Y
        {{0, 0, 1}, 0, 90, {1, 0, 0}},  {{0, 0, 1}, 90, 90, {1, 0, 0}},  // Y first, then X
        {{1, 0, 0}, 90, 90, {0, 1, 0}},
    };
    for (auto c : cases) {
        float x = c.in[0], y = c.in[1], z = c.in[2];
        // This passes only if all three inputs are read before any output is written.
        ROTATE3D(x, y, z, c.alpha, c.beta, x, y, z);  // outputs alias the inputs
        EXPECT_NEAR(x, c.out[0], 1e-6);
        EXPECT_NEAR(y, c.out[1], 1e-6);
        EXPECT_NEAR(z, c.out[2], 1e-6);
    }
}

// The rotation made once gives the bits of the library's sines and cosines for every angle, zero
// and negative zero included (where the library calls are skipped).
TEST(Rotate, MadeOnceGivesTheSameBits)
{
    const float angles[] = {0.0f, -0.0f, 1e-30f, 37.5f, -90, 180, 1234.5f, -1e6f};
    const float points[][3] = {{1, 0, 0}, {0.3f, -2, 5}, {-0.0f, 0, -7}};
    for (float alpha : angles)
        for (float beta : angles)
            for (const auto &p : points) {
                // beta drives the first rotation, about Y, and alpha the second, about X. The
                // reference is worked in double and rounded once to float.
                const double ax = beta * M_PI / 180, ay = alpha * M_PI / 180;
                const double sx = std::sin(ax), cx = std::cos(ax), sy = std::sin(ay), cy = std::cos(ay);
                const float want[3] = {(float)(cx * p[0] + sx * p[2]),
                                       (float)(sx * sy * p[0] + cy * p[1] - cx * sy * p[2]),
                                       (float)(-sx * cy * p[0] + sy * p[1] + cx * cy * p[2])};
                float got[3], once[3];
                ROTATE3D(p[0], p[1], p[2], alpha, beta, got[0], got[1], got[2]);
                ROTATE3D_By(ROTATION3D_Make(alpha, beta), p[0], p[1], p[2], once[0], once[1], once[2]);
                for (int i = 0; i < 3; i++) {
                    // memcmp rather than a float compare, so a +0 against a -0 or a one-bit
                    // difference fails.
                    EXPECT_EQ(std::memcmp(&got[i], &want[i], sizeof(float)), 0) << alpha << " " << beta << " " << i;
                    EXPECT_EQ(std::memcmp(&once[i], &want[i], sizeof(float)), 0) << alpha << " " << beta << " " << i;
                }
            }
}

TEST(Vectors, InterpolateAndNormalize)
{
    _SNV_VECTOR a{1, 2, 3, 7}, b{3, 2, -1, 9};
    _SNV_VECTOR m = INTERVECNC(a, b, 2);  // no limit on VALUE
    // a + (b - a) * 2: X = 1 + 2 * 2 = 5, Y stays 2, Z = 3 + (-4) * 2 = -5.
    EXPECT_FLOAT_EQ(m.X, 5);
    EXPECT_FLOAT_EQ(m.Y, 2);
    EXPECT_FLOAT_EQ(m.Z, -5);
    _SNV_VECTOR n = _SNV_VECTOR_NORMALIZE({3, 0, 4, 1});
    EXPECT_FLOAT_EQ(n.X, 0.6f);
    EXPECT_FLOAT_EQ(n.Z, 0.8f);
    // A zero vector stays zero instead of being divided by its zero length.
    _SNV_VECTOR z = _SNV_VECTOR_NORMALIZE({0, 0, 0, 1});
    EXPECT_EQ(z.X, 0);
    EXPECT_EQ(z.Y, 0);
    EXPECT_EQ(z.Z, 0);
}

// Uniform Catmull-Rom through four keys, as an independent reference for the Bezier form.
float catmull(float p0, float p1, float p2, float p3, float t)
{
    return 0.5f * (2 * p1 + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                   (-p0 + 3 * p1 - 3 * p2 + p3) * t * t * t);
}

// Keys i = 0..18 hold X = i, Y = i², Z = -i and P = 2i. SPLINE_INITIALIZE fills the ease terms.
// at() starts from -99 so an output the spline never writes shows up.
class Splines : public ::testing::Test {
protected:
    std::vector<_SNV_VECTOR> keys, ease;
    SPLINE s{};
    void SetUp() override
    {
        for (int i = 0; i < 19; i++)
            keys.push_back({(float)i, (float)(i * i), (float)-i, (float)(2 * i)});
        ease.resize(19);
        s.POSKEYS = 19;
        s.POSITION = keys.data();
        s.EASE = ease.data();
        SPLINE_INITIALIZE(s);
    }
    _SNV_VECTOR at(float frame)
    {
        _SNV_VECTOR p{-99, -99, -99, -99};
        SPLINE_INTERPOLATE(p, s, frame);
        return p;
    }
};

TEST_F(Splines, EaseTerms)
{
    // Each term is the difference of the two neighbouring keys over six, with a missing neighbour
    // replaced by the key itself. ease[5].Y is (keys[6].Y - keys[4].Y) / 6 = (36 - 16) / 6.
    EXPECT_FLOAT_EQ(ease[0].Y, (1 - 0) / 6.0f);
    EXPECT_FLOAT_EQ(ease[18].Y, (324 - 289) / 6.0f);
    EXPECT_FLOAT_EQ(ease[5].Y, (36 - 16) / 6.0f);
    EXPECT_FLOAT_EQ(ease[5].P, (12 - 8) / 6.0f);
}

TEST_F(Splines, KeysHeldAtTheEnds)
{
    struct {
        float frame;
        int key;
    } cases[] = {{-3, 0},   {0, 0},       {0.9f, 0}, {1.0f, 0},   {2.0f, 2},
                 {3.0f, 3}, {17.99f, -1}, {18, 18},  {18.5f, 18}, {40, 18}};
    for (auto c : cases) {
        if (c.key < 0)
            continue;
        _SNV_VECTOR p = at(c.frame);
        EXPECT_FLOAT_EQ(p.X, keys[c.key].X) << c.frame;
        EXPECT_FLOAT_EQ(p.Y, keys[c.key].Y) << c.frame;
        EXPECT_FLOAT_EQ(p.P, keys[c.key].P) << c.frame;
    }
}

TEST_F(Splines, InteriorSegmentIsCatmullRom)
{
    struct {
        float frame;
        int seg;
        float t;
    } cases[] = {{1.2f, 1, 0.2f}, {1.75f, 1, 0.75f}, {9.5f, 9, 0.5f}, {16.3f, 16, 0.3f}};
    for (auto c : cases) {
        _SNV_VECTOR p = at(c.frame);
        int i = c.seg;
        // Frame 9.5 is segment 9 with t = 0.5, and keys 64, 81, 100, 121 give 90.25 = 9.5². X is
        // linear in the keys, so it comes out as exactly i + t. Every case lies in segments 1..16,
        // so keys i - 1 and i + 2 exist.
        EXPECT_NEAR(p.Y, catmull(keys[i - 1].Y, keys[i].Y, keys[i + 1].Y, keys[i + 2].Y, c.t), 1e-3) << c.frame;
        EXPECT_NEAR(p.X, i + c.t, 1e-5) << c.frame;
    }
}

TEST(SplinesDegenerate, OneKeyAndNoKeys)
{
    _SNV_VECTOR k{1, 2, 3, 4}, e{9, 9, 9, 9};
    SPLINE s{1, &e, &k, 0};
    SPLINE_INITIALIZE(s);
    // A single key has its ease term zeroed, overwriting the 9s.
    EXPECT_EQ(e.X, 0);
    _SNV_VECTOR p{};
    SPLINE_INTERPOLATE(p, s, 5);
    // One key returns that key at any frame.
    EXPECT_EQ(p.Z, 3);
    SPLINE none{0, nullptr, nullptr, 0};
    SPLINE_INITIALIZE(none);
    SPLINE_INTERPOLATE(p, none, 1);
    // With no keys, p is left as it was, with Z still 3 from the previous call.
    EXPECT_EQ(p.Z, 3);
}

TEST(CenterGeometry, CentresAndScalesToUnit)
{
    std::vector<float> v = {1, 1, 1, 3, 5, 1, 2, 3, 2};
    CENTERGEOMETRY(v.data(), 3);
    // box centre (2, 3, 1.5); farthest vertex distance sqrt(1 + 4 + 0.25) = 2.2913
    float h = std::sqrt(5.25f);
    EXPECT_NEAR(v[0], -1 / h, 1e-6);
    EXPECT_NEAR(v[1], -2 / h, 1e-6);
    // v[5] is vertex 1's Z: 1 - 1.5 = -0.5, scaled by the same 1 / sqrt(5.25).
    EXPECT_NEAR(v[5], -0.5f / h, 1e-6);
    float far = 0;
    for (int i = 0; i < 3; i++)
        far = std::max(far, std::sqrt(v[i * 3] * v[i * 3] + v[i * 3 + 1] * v[i * 3 + 1] + v[i * 3 + 2] * v[i * 3 + 2]));
    // After scaling, the farthest vertex lies at distance exactly 1 from the centre.
    EXPECT_NEAR(far, 1, 1e-6);
}

TEST(CenterGeometry, DegenerateInput)
{
    std::vector<float> same = {4, 4, 4, 4, 4, 4};
    // Identical vertices give a box of zero size. They move to the origin and no NaN appears.
    CENTERGEOMETRY(same.data(), 2);
    for (float f : same)
        EXPECT_EQ(f, 0) << "centred, not divided by zero";
    // A null array with a count of zero must return without touching memory.
    CENTERGEOMETRY(nullptr, 0);
}

// Three 32-bit indices per triangle, and three floats per vertex and per normal.
struct MeshFiles {
    std::vector<uint32_t> face;
    std::vector<float> vertex, normal;
    size_t faceBytes() const { return face.size() * 4; }
};

TEST(Mesh, IndicesAndSizesChecked)
{
    // Two triangles over four vertices: 12 floats are 4 points.
    MeshFiles good{{0, 1, 2, 2, 1, 3}, std::vector<float>(12, 1.0f), std::vector<float>(12, 0.0f)};
    struct {
        const char *name;
        MeshFiles m;
        int faceTrim, normalTrim;
        int want;
    } cases[] = {
        {"good", good, 0, 0, 0},
        {"trailing bytes ignored", good, -2, 0, 0},
        {"index equal to vertex count", {{0, 1, 4}, good.vertex, good.normal}, 0, 0, -1},
        {"huge index", {{0, 0xFFFFFFFFu, 1}, good.vertex, good.normal}, 0, 0, -1},
        {"normals short", good, 0, 1, -1},
        {"no faces", {{}, good.vertex, good.normal}, 0, 0, -1},
        {"no vertices", {{0, 0, 0}, {}, good.normal}, 0, 0, -1},
    };
    for (auto &c : cases) {
        // Exact-size copies so a read past the end is caught by the sanitizer.
        size_t fb = c.m.faceBytes(), vb = c.m.vertex.size() * 4;
        // normalTrim removes whole floats, so "normals short" is 4 bytes below the 48 the vertices
        // need.
        size_t nb = c.m.normal.size() * 4 - c.normalTrim * 4;
        if (c.faceTrim < 0)
            fb += 2;  // two stray bytes after the last whole triangle
        std::vector<uint8_t> f(fb), v(vb), n(nb);
        if (fb)
            std::memcpy(f.data(), c.m.face.data(), std::min(fb, c.m.faceBytes()));
        if (vb)
            std::memcpy(v.data(), c.m.vertex.data(), vb);
        std::memcpy(n.data(), c.m.normal.data(), nb);
        TMESH mesh;
        const char *why = nullptr;
        // Empty inputs are passed as null pointers along with their zero sizes.
        int r = MESH_FromBuffers(&mesh, f.empty() ? nullptr : f.data(), fb, v.empty() ? nullptr : v.data(), vb,
                                 n.data(), nb, &why);
        EXPECT_EQ(r, c.want) << c.name;
        if (r == 0) {
            EXPECT_EQ(mesh.FACES, 2) << c.name;
            EXPECT_EQ(mesh.VERTICES, 4) << c.name;
        } else {
            // On failure a reason must be given and no face array left behind.
            EXPECT_NE(why, nullptr) << c.name;
            EXPECT_EQ(mesh.FACE, nullptr) << c.name;
        }
    }
}

}  // namespace
