/*
 * Both entry points build a View from yaw and pitch, fill a vertical grey-blue gradient, then
 * write a pixel only when its depth beats a per-pixel z-buffer that starts at minus infinity,
 * larger z counting as nearer because the camera sits on +z. renderMesh first projects and lights
 * every vertex once, then rasterises each triangle, interpolating depth and shade with barycentric
 * weights; renderPoints instead splats each vertex as a 2x2 block. Vertex positions, normals and
 * colours are read as three floats per vertex.
 */
#include "render.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace orvtool;

namespace {

// Rotation rows in m, and the side length of the square output image in pixels.
struct View {
    float m[3][3];
    int size;
    void rotate(const float in[3], float out[3]) const
    {
        for (int r = 0; r < 3; ++r)
            out[r] = m[r][0] * in[0] + m[r][1] * in[1] + m[r][2] * in[2];
    }
    void project(const float p[3], float s[3]) const
    {
        float q[3];
        rotate(p, q);
        // At depth 0, f = 2.6 / 3.2 = 0.8125, so with size 508 a point at x = 1 lands 0.8125 *
        // 0.36 * 508 ≈ 149 pixels right of centre; points with larger z come out bigger.
        float f = 2.6f / (3.2f - q[2]);  // mild perspective, camera on +z
        s[0] = size * 0.5f + q[0] * f * size * 0.36f;
        // Y is negated so that +Y ends up towards row 0, the top of the image.
        s[1] = size * 0.5f - q[1] * f * size * 0.36f;
        // The rotated depth is kept unprojected for the z-buffer tests.
        s[2] = q[2];
    }
};

View makeView(int size, float yaw, float pitch)
{
    float a = yaw * 3.14159265f / 180, b = pitch * 3.14159265f / 180;
    float cy = std::cos(a), sy = std::sin(a), cp = std::cos(b), sp = std::sin(b);
    // pitch about X after yaw about Y
    View v{{{cy, 0, sy}, {sp * sy, cp, -sp * cy}, {-cp * sy, sp, cp * cy}}, size};
    return v;
}

float light(const float n[3])
{
    const float l[3] = {-0.45f, 0.6f, 0.66f};
    float d = n[0] * l[0] + n[1] * l[1] + n[2] * l[2];
    // Rim adds nothing for normals facing along the view axis and up to 0.35 for normals at right
    // angles to it, so the sum can go past 1.
    float rim = std::pow(1 - std::fabs(n[2]), 3.f) * 0.35f;
    return 0.12f + 0.8f * std::max(d, 0.f) + rim;
}

Image background(int size)
{
    Image img = makeImage(size, size, 3);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Integer grey from 18 at the top to just under 40 at the bottom; for size 508, row
            // 254 gives 18 + 5588 / 508 = 29.
            uint8_t g = uint8_t(18 + 22 * y / size);
            uint8_t *p = img.px(x, y);
            p[0] = g, p[1] = g, p[2] = uint8_t(g + 10);
        }
    return img;
}

}  // namespace

Image renderMesh(const Mesh &m, int size, float yaw, float pitch)
{
    View v = makeView(size, yaw, pitch);
    Image img = background(size);
    std::vector<float> zbuf(size_t(size) * size, -std::numeric_limits<float>::infinity());
    const size_t nv = m.vertices();
    std::vector<float> scr(nv * 3), shade(nv);
    for (size_t i = 0; i < nv; ++i) {
        v.project(&m.v[i * 3], &scr[i * 3]);
        float n[3];
        v.rotate(&m.n[i * 3], n);
        shade[i] = light(n);
    }
    for (size_t t = 0; t < m.faces(); ++t) {
        uint32_t id[3] = {m.f[t * 3], m.f[t * 3 + 1], m.f[t * 3 + 2]};
        if (id[0] >= nv || id[1] >= nv || id[2] >= nv)
            continue;
        const float *a = &scr[id[0] * 3], *b = &scr[id[1] * 3], *c = &scr[id[2] * 3];
        // Twice the signed screen area; its sign follows the winding, and dividing the weights by
        // it keeps them positive inside triangles of either winding, so neither is culled.
        float area = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
        // Near-zero area is skipped so the divisions below cannot blow up.
        if (std::fabs(area) < 1e-9f)
            continue;
        // Bounding box of the three projected corners, clamped to the image.
        int x0 = std::max(0, int(std::floor(std::min({a[0], b[0], c[0]})))),
            x1 = std::min(size - 1, int(std::ceil(std::max({a[0], b[0], c[0]})))),
            y0 = std::max(0, int(std::floor(std::min({a[1], b[1], c[1]})))),
            y1 = std::min(size - 1, int(std::ceil(std::max({a[1], b[1], c[1]}))));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                // Coverage is tested at the pixel centre.
                float px = x + 0.5f, py = y + 0.5f;
                float w0 = ((b[0] - px) * (c[1] - py) - (b[1] - py) * (c[0] - px)) / area;
                float w1 = ((c[0] - px) * (a[1] - py) - (c[1] - py) * (a[0] - px)) / area;
                float w2 = 1 - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0)
                    continue;
                float z = w0 * a[2] + w1 * b[2] + w2 * c[2];
                float &zb = zbuf[size_t(y) * size + x];
                // On equal depth the triangle drawn first keeps the pixel.
                if (z <= zb)
                    continue;
                zb = z;
                float s = w0 * shade[id[0]] + w1 * shade[id[1]] + w2 * shade[id[2]];
                uint8_t *p = img.px(x, y);
                p[0] = toByte(s * 0.93f);
                p[1] = toByte(s * 0.88f);
                p[2] = toByte(s * 0.8f);
            }
    }
    return img;
}

Image renderPoints(const Mesh &m, int size, float yaw, float pitch)
{
    View v = makeView(size, yaw, pitch);
    Image img = background(size);
    std::vector<float> zbuf(size_t(size) * size, -std::numeric_limits<float>::infinity());
    for (size_t i = 0; i < m.vertices(); ++i) {
        float s[3], n[3];
        v.project(&m.v[i * 3], s);
        v.rotate(&m.n[i * 3], n);
        // Only the first colour channel is used; without colours every point is lit at full
        // strength, and a channel value of 0 still keeps 35 percent.
        float c = m.c.empty() ? 1.f : m.c[i * 3];
        float lum = (0.35f + 0.65f * c) * light(n);
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) {
                // The splat covers the truncated pixel plus the one to its right and the one
                // below.
                int x = int(s[0]) + dx, y = int(s[1]) + dy;
                if (x < 0 || y < 0 || x >= size || y >= size)
                    continue;
                float &zb = zbuf[size_t(y) * size + x];
                if (s[2] <= zb)
                    continue;
                zb = s[2];
                uint8_t *p = img.px(x, y);
                p[0] = toByte(lum * 0.8f);
                p[1] = toByte(lum * 0.9f);
                p[2] = toByte(lum);
            }
    }
    return img;
}
