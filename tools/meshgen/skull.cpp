// A skull-like head from a signed-distance shape, meshed with surface nets (one welded vertex per
// surface cell, quads across every crossing grid edge), normals from the distance gradient.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "meshgen.h"

namespace {

struct V3 {
    float x, y, z;
};
V3 operator+(V3 a, V3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 operator-(V3 a, V3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 operator*(V3 a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}
float dot(V3 a, V3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 cross(V3 a, V3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float len(V3 a)
{
    return std::sqrt(dot(a, a));
}

// Signed distance that is negative inside, zero on the surface and positive outside. The point is
// scaled into unit-sphere space, and the result is scaled back by the smallest radius. For
// example, the cranium's centre gives (0 - 1) * 0.72 = -0.72.
float ellipsoid(V3 p, V3 c, V3 r)
{
    V3 q = {(p.x - c.x) / r.x, (p.y - c.y) / r.y, (p.z - c.z) / r.z};
    return (len(q) - 1) * std::min(r.x, std::min(r.y, r.z));
}
// Polynomial smooth minimum. When a and b differ by at least k, h clamps to 0 or 1 and the plain
// minimum comes back. At a == b, h = 0.5 and the result is b - k/4, which rounds the seam between
// the shapes.
float smin(float a, float b, float k)
{
    float h = std::clamp(0.5f + 0.5f * (b - a) / k, 0.f, 1.f);
    return b + (a - b) * h - k * h * (1 - h);
}
// Smoothly subtracts b from a, as the smoothed max(a, -b). Points inside b (b < 0) become outside
// the result.
float ssub(float a, float b, float k)
{
    return -smin(-a, b, k);
}  // a minus b

// y up, face towards +z.
float headSdf(V3 p)
{
    // Mirroring x means each feature given at +x is placed on both sides of the head.
    V3 m = {std::fabs(p.x), p.y, p.z};                                              // mirror for the paired features
    float d = ellipsoid(p, {0, 0.22f, -0.12f}, {0.74f, 0.72f, 0.86f});              // cranium
    d = smin(d, ellipsoid(p, {0, -0.22f, 0.28f}, {0.54f, 0.5f, 0.52f}), 0.18f);     // midface
    d = smin(d, ellipsoid(m, {0.42f, -0.12f, 0.36f}, {0.2f, 0.14f, 0.22f}), 0.1f);  // cheekbones
    d = smin(d, ellipsoid(p, {0, -0.7f, 0.26f}, {0.4f, 0.2f, 0.44f}), 0.12f);       // jaw
    d = smin(d, ellipsoid(m, {0.34f, -0.55f, 0.05f}, {0.1f, 0.24f, 0.16f}), 0.1f);  // jaw hinges
    d = ssub(d, ellipsoid(m, {0.27f, 0.02f, 0.66f}, {0.19f, 0.17f, 0.2f}), 0.05f);  // eye sockets
    d = ssub(d, ellipsoid(p, {0, -0.3f, 0.76f}, {0.08f, 0.14f, 0.16f}), 0.04f);     // nose hole
    d = ssub(d, ellipsoid(p, {0, -0.56f, 0.62f}, {0.36f, 0.035f, 0.3f}), 0.03f);    // mouth line
    d = ssub(d, ellipsoid(m, {0.78f, 0.05f, 0.12f}, {0.1f, 0.22f, 0.26f}), 0.08f);  // temples
    return d;
}

// Central differences with step e, divided by 2e. These give the unnormalised gradient used for
// the vertex projection and for the normals.
V3 gradient(V3 p)
{
    const float e = 1e-3f;
    return V3{headSdf({p.x + e, p.y, p.z}) - headSdf({p.x - e, p.y, p.z}),
              headSdf({p.x, p.y + e, p.z}) - headSdf({p.x, p.y - e, p.z}),
              headSdf({p.x, p.y, p.z + e}) - headSdf({p.x, p.y, p.z - e})} *
           (1 / (2 * e));
}

}  // namespace

orvtool::Mesh makeSkull()
{
    // The grid has 50 cells per axis over -1.1..1.1, so step is 0.044, with G = 51 samples per
    // axis.
    const int N = 50;
    const float lo = -1.1f, step = 2.2f / N;
    auto pos = [&](int i, int j, int k) { return V3{lo + i * step, lo + j * step, lo + k * step}; };
    const int G = N + 1;
    std::vector<float> f(size_t(G) * G * G);
    // Samples are stored with i fastest, then j, then k.
    auto F = [&](int i, int j, int k) -> float & { return f[(size_t(k) * G + j) * G + i]; };
    for (int k = 0; k < G; ++k)
        for (int j = 0; j < G; ++j)
            for (int i = 0; i < G; ++i)
                F(i, j, k) = headSdf(pos(i, j, k));

    orvtool::Mesh m;
    // A value of -1 marks a cell with no surface vertex. emitQuad drops any quad that touches such
    // a cell.
    std::vector<int> cellVert(size_t(N) * N * N, -1);
    auto C = [&](int i, int j, int k) -> int & { return cellVert[(size_t(k) * N + j) * N + i]; };
    // Bits 0, 1 and 2 of a corner's index are its x, y and z offsets. The twelve edges are the
    // four along x, then four along y, then four along z.
    static const int corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                     {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    static const int edge[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                    {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (int k = 0; k < N; ++k)
        for (int j = 0; j < N; ++j)
            for (int i = 0; i < N; ++i) {
                V3 sum{0, 0, 0};
                int crossings = 0;
                for (auto &e : edge) {
                    const int *a = corner[e[0]], *b = corner[e[1]];
                    float fa = F(i + a[0], j + a[1], k + a[2]), fb = F(i + b[0], j + b[1], k + b[2]);
                    // An edge crosses the surface when its ends differ in sign. A value of exactly
                    // zero counts as outside.
                    if ((fa < 0) == (fb < 0))
                        continue;
                    // The edge's ends have opposite signs, so the divisor is non-zero. Example: fa
                    // = -0.02, fb = 0.06 gives t = 0.25, a quarter of the way from a to b.
                    float t = fa / (fa - fb);
                    sum = sum + pos(i + a[0], j + a[1], k + a[2]) * (1 - t) + pos(i + b[0], j + b[1], k + b[2]) * t;
                    ++crossings;
                }
                if (!crossings)
                    continue;
                V3 p = sum * (1.f / crossings);
                // Up to three Newton steps p -= g * f / |g|^2. The loop stops early where the
                // gradient vanishes. The vertex may end up outside its cell.
                for (int it = 0; it < 3; ++it) {  // pull the vertex onto the surface
                    V3 g = gradient(p);
                    float gg = dot(g, g);
                    if (gg < 1e-8f)
                        break;
                    p = p - g * (headSdf(p) / gg);
                }
                V3 n = gradient(p);
                n = n * (1 / std::max(len(n), 1e-8f));
                // The index is recorded before the push, so it equals the vertex's position in m.v
                // / 3.
                C(i, j, k) = int(m.vertices());
                m.v.insert(m.v.end(), {p.x, p.y, p.z});
                m.n.insert(m.n.end(), {n.x, n.y, n.z});
            }

    auto emitQuad = [&](std::array<int, 4> q) {
        if (std::find(q.begin(), q.end(), -1) != q.end())
            return;
        auto P = [&](int v) { return V3{m.v[v * 3], m.v[v * 3 + 1], m.v[v * 3 + 2]}; };
        auto Nn = [&](int v) { return V3{m.n[v * 3], m.n[v * 3 + 1], m.n[v * 3 + 2]}; };
        // Split along the shorter diagonal; orient each triangle outwards.
        std::array<std::array<int, 3>, 2> tri;
        // The quad is split along its shorter diagonal, which avoids long thin triangles.
        if (len(P(q[0]) - P(q[2])) <= len(P(q[1]) - P(q[3])))
            tri = {{{q[0], q[1], q[2]}, {q[0], q[2], q[3]}}};
        else
            tri = {{{q[0], q[1], q[3]}, {q[1], q[2], q[3]}}};
        for (auto &t : tri) {
            V3 g = cross(P(t[1]) - P(t[0]), P(t[2]) - P(t[0]));
            // The winding is flipped when the face normal opposes the summed vertex normals, so
            // the order of the quad's corners never decides the facing.
            if (dot(g, Nn(t[0]) + Nn(t[1]) + Nn(t[2])) < 0)
                std::swap(t[1], t[2]);
            m.f.insert(m.f.end(), {uint32_t(t[0]), uint32_t(t[1]), uint32_t(t[2])});
        }
    };
    // Each sign change on a grid edge from sample (i, j, k) gets the quad of the four cells that
    // share that edge. Those cells reach back to i-1, j-1 and k-1, so the loops start at 1.
    for (int k = 1; k < N; ++k)
        for (int j = 1; j < N; ++j)
            for (int i = 1; i < N; ++i) {
                bool in = F(i, j, k) < 0;
                if (i < N && (F(i + 1, j, k) < 0) != in)
                    emitQuad({C(i, j - 1, k - 1), C(i, j, k - 1), C(i, j, k), C(i, j - 1, k)});
                if (j < N && (F(i, j + 1, k) < 0) != in)
                    emitQuad({C(i - 1, j, k - 1), C(i, j, k - 1), C(i, j, k), C(i - 1, j, k)});
                if (k < N && (F(i, j, k + 1) < 0) != in)
                    emitQuad({C(i - 1, j - 1, k), C(i, j - 1, k), C(i, j, k), C(i - 1, j, k)});
            }
    return m;
}
