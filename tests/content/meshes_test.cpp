// The meshes as the show loads them: headerless arrays, centred and scaled on load, sampled every frame.
#include <gtest/gtest.h>

#include <cmath>

#include "common/mesh.h"
#include "content_files.h"

using orvtool::Mesh;

namespace {

Mesh loadCentred(const char *base)
{
    Mesh m;
    std::string err;
    EXPECT_TRUE(orvtool::readMesh(ORV_CONTENT_DIR, base, m, err)) << err;
    orvtool::centerGeometry(m.v.data(), m.vertices());
    return m;
}

float len3(const float *v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// A unit icosphere subdivided `levels` times, vertices pushed onto the sphere at every level.
Mesh icosphere(int levels)
{
    const float t = (1 + std::sqrt(5.f)) / 2;
    std::vector<float> v = {-1, t,  0,  1, t, 0,  -1, -t, 0,  1, -t, 0, 0,  -1, t,  0,  1, t,
                            0,  -1, -t, 0, 1, -t, t,  0,  -1, t, 0,  1, -t, 0,  -1, -t, 0, 1};
    std::vector<uint32_t> f = {0, 11, 5,  0, 5,  1, 0, 1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11,
                               4, 11, 10, 2, 10, 7, 6, 7, 1, 8, 3,  9,  4, 3,  4,  2, 3, 2, 6, 3,
                               6, 8,  3,  8, 9,  4, 9, 5, 2, 4, 11, 6,  2, 10, 8,  6, 7, 9, 8, 1};
    auto push = [&](float x, float y, float z) {
        float l = std::sqrt(x * x + y * y + z * z);
        v.insert(v.end(), {x / l, y / l, z / l});
        return uint32_t(v.size() / 3 - 1);
    };
    for (size_t i = 0; i < v.size(); i += 3) {
        float l = len3(&v[i]);
        for (int k = 0; k < 3; ++k)
            v[i + k] /= l;
    }
    for (int l = 0; l < levels; ++l) {
        std::vector<uint32_t> g;
        for (size_t i = 0; i < f.size(); i += 3) {
            uint32_t a = f[i], b = f[i + 1], c = f[i + 2], m[3];
            uint32_t e[3][2] = {{a, b}, {b, c}, {c, a}};
            for (int k = 0; k < 3; ++k)
                m[k] = push(v[e[k][0] * 3] + v[e[k][1] * 3], v[e[k][0] * 3 + 1] + v[e[k][1] * 3 + 1],
                            v[e[k][0] * 3 + 2] + v[e[k][1] * 3 + 2]);
            g.insert(g.end(), {a, m[0], m[2], b, m[1], m[0], c, m[2], m[1], m[0], m[1], m[2]});
        }
        f.swap(g);
    }
    Mesh m;
    m.v = v;
    m.f = f;
    return m;
}

}  // namespace

TEST(ContentMeshes, SampleCounterMatchesKnownMeshes)
{
    // Measured with the scenes' sampling: 7 points per triangle at 20 480 triangles, 4 at 81 920.
    EXPECT_EQ(orvtool::countSurfaceSamples(icosphere(5), 60), 143360u);
    EXPECT_EQ(orvtool::countSurfaceSamples(icosphere(6), 60), 327680u);
    // A triangle collapsed to a point still gives two rows of two points.
    Mesh dot;
    dot.v = {0.5f, 0, 0};
    dot.f = {0, 0, 0};
    EXPECT_EQ(orvtool::countSurfaceSamples(dot, 60), 4u);
}

TEST(ContentMeshes, FilesAreConsistent)
{
    for (const char *base : {"0000_Box01", "0000_Torus Knot001"}) {
        SCOPED_TRACE(base);
        Mesh m = loadCentred(base);
        ASSERT_GT(m.vertices(), 0u);
        ASSERT_EQ(m.n.size(), m.v.size());
        ASSERT_GT(m.faces(), 0u);
        for (uint32_t i : m.f)
            ASSERT_LT(i, m.vertices());
        for (size_t i = 0; i < m.vertices(); ++i)
            ASSERT_NEAR(len3(&m.n[i * 3]), 1.f, 1e-3f);
        // Every normal leans away from the centre of its own neighbourhood: for a closed outward surface,
        // the face winding agrees with the vertex normals.
        size_t agree = 0;
        for (size_t t = 0; t < m.faces(); ++t) {
            const float *a = &m.v[m.f[t * 3] * 3], *b = &m.v[m.f[t * 3 + 1] * 3], *c = &m.v[m.f[t * 3 + 2] * 3];
            float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            float g[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
            const float *n = &m.n[m.f[t * 3] * 3];
            agree += g[0] * n[0] + g[1] * n[1] + g[2] * n[2] > 0;
        }
        EXPECT_GT(agree, m.faces() * 99 / 100);
    }
}

TEST(ContentMeshes, SamplingFitsTheParticleBuffer)
{
    struct Case {
        const char *base;
        float density;
        uint64_t budget;  // the buffer holds 500 000; sampling runs every frame, so stay well inside
    };
    for (const Case &c : {Case{"0000_Box01", 60, 200000}, Case{"0000_Torus Knot001", 30, 100000},
                          Case{"0000_Torus Knot001", 32, 100000}}) {
        SCOPED_TRACE(c.base);
        uint64_t n = orvtool::countSurfaceSamples(loadCentred(c.base), c.density);
        EXPECT_LE(n, c.budget);
        EXPECT_GT(n, 20000u) << "too sparse to read as a surface";
    }
}

TEST(ContentMeshes, KnotRunsRingByRingAlongTheCurve)
{
    Mesh m = loadCentred("0000_Torus Knot001");
    const size_t sides = 12, rings = m.vertices() / sides;
    ASSERT_EQ(rings * sides, m.vertices());
    ASSERT_GE(m.vertices(), 3000u) << "every 200th vertex must give at least 16 lights";
    std::vector<float> centre(rings * 3, 0.f);
    for (size_t r = 0; r < rings; ++r) {
        for (size_t s = 0; s < sides; ++s)
            for (int k = 0; k < 3; ++k)
                centre[r * 3 + k] += m.v[(r * sides + s) * 3 + k] / sides;
        // Normals point radially away from the tube's centre line.
        for (size_t s = 0; s < sides; ++s) {
            const float *p = &m.v[(r * sides + s) * 3], *n = &m.n[(r * sides + s) * 3];
            float d[3] = {p[0] - centre[r * 3], p[1] - centre[r * 3 + 1], p[2] - centre[r * 3 + 2]};
            ASSERT_GT((d[0] * n[0] + d[1] * n[1] + d[2] * n[2]) / len3(d), 0.98f) << r << "/" << s;
        }
    }
    // Consecutive rings are neighbours on the curve, including the wrap from the last to the first.
    for (size_t r = 0; r < rings; ++r) {
        const float *a = &centre[r * 3], *b = &centre[((r + 1) % rings) * 3];
        float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        ASSERT_LT(len3(d), 0.06f) << r;
    }
    // Faces follow the rings in order.
    const size_t perRing = m.faces() / rings;
    for (size_t t = 0; t < m.faces(); ++t) {
        size_t ring = t / perRing;
        for (int k = 0; k < 3; ++k) {
            size_t vr = m.f[t * 3 + k] / sides;
            ASSERT_TRUE(vr == ring || vr == (ring + 1) % rings) << "face " << t;
        }
    }
}

TEST(ContentMeshes, DetailedBoxIsSixGridsFaceByFace)
{
    Mesh m;
    std::string err;
    ASSERT_TRUE(orvtool::readMesh(ORV_CONTENT_DIR, "0001_Box001", m, err)) << err;
    EXPECT_TRUE(m.f.empty()) << "the scene reads no .face";
    ASSERT_EQ(m.vertices(), 25350u);
    ASSERT_EQ(m.n.size(), m.v.size());
    ASSERT_EQ(m.c.size(), m.v.size());
    orvtool::centerGeometry(m.v.data(), m.vertices());
    const size_t perFace = 65 * 65;
    for (size_t face = 0; face < 6; ++face) {
        SCOPED_TRACE(face);
        // All vertices of a block lie on one side of the cube: the same major axis and sign.
        int axis = -1;
        float sign = 0;
        for (size_t i = face * perFace; i < (face + 1) * perFace; ++i) {
            const float *p = &m.v[i * 3];
            int a = 0;
            for (int k = 1; k < 3; ++k)
                if (std::fabs(p[k]) > std::fabs(p[a]))
                    a = k;
            float s = p[a] > 0 ? 1.f : -1.f;
            // Cube edges are shared by two sides, so only the interior decides.
            size_t row = (i - face * perFace) / 65, col = (i - face * perFace) % 65;
            if (row == 0 || col == 0 || row == 64 || col == 64)
                continue;
            if (axis < 0)
                axis = a, sign = s;
            ASSERT_TRUE(a == axis && s == sign) << "vertex " << i;
            ASSERT_NEAR(len3(&m.n[i * 3]), 1.f, 1e-3f);
            ASSERT_GT(m.n[i * 3 + axis] * sign, 0.2f) << "normal turned inwards at " << i;
        }
    }
    for (size_t i = 0; i < m.vertices(); ++i) {
        ASSERT_GE(m.c[i * 3], 0.f);
        ASSERT_LE(m.c[i * 3], 1.f);
    }
}
