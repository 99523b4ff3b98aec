// The detailed box: a cube of six 65 x 65 vertex grids (edges not shared), greebled with raised and
// sunken panels. The colour is a baked shade: dark in grooves and cavities, bright on panel tops.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/noise.h"
#include "meshgen.h"

namespace {
const int kGrid = 65;

struct Panel {
    float u0, v0, u1, v1, height;
};

// Splits the face square into panels, keeping clear of the cube edges so the faces meet.
void split(orvtool::Rng &rng, float u0, float v0, float u1, float v1, int depth, std::vector<Panel> &out)
{
    float w = u1 - u0, h = v1 - v0;
    bool canSplit = depth < 5 && (w > 0.35f || h > 0.35f);
    if (canSplit && (depth < 2 || rng.uniform() < 0.75f)) {
        bool alongU = w > h ? true : (h > w ? false : rng.uniform() < 0.5f);
        float f = rng.range(0.3f, 0.7f);
        if (alongU) {
            float m = u0 + w * f;
            split(rng, u0, v0, m, v1, depth + 1, out);
            split(rng, m, v0, u1, v1, depth + 1, out);
        } else {
            float m = v0 + h * f;
            split(rng, u0, v0, u1, m, depth + 1, out);
            split(rng, u0, m, u1, v1, depth + 1, out);
        }
        return;
    }
    static const float heights[] = {0.07f, 0.035f, 0.0f, -0.035f, 0.05f};
    out.push_back({u0, v0, u1, v1, heights[rng.below(5)]});
}

float smooth01(float x)
{
    x = std::clamp(x, 0.f, 1.f);
    return x * x * (3 - 2 * x);
}

// Height above the face plane and the baked shade at (u, v) in -1..1.
void surface(const std::vector<Panel> &panels, int face, float u, float v, float &height, float &shade)
{
    const float margin = 0.9f, bevel = 0.06f;
    height = 0;
    shade = 0.55f;
    float border = std::max(std::fabs(u), std::fabs(v));
    if (border >= margin)
        return;  // plain rim along the cube edges
    for (const Panel &p : panels) {
        if (u < p.u0 || u > p.u1 || v < p.v0 || v > p.v1)
            continue;
        float edgeDist = std::min(std::min(u - p.u0, p.u1 - u), std::min(v - p.v0, p.v1 - v));
        float rise = smooth01((edgeDist - 0.02f) / bevel);  // groove around every panel
        height = -0.025f + (p.height + 0.025f) * rise;
        float grain = orvtool::fbm2(u * 6 + face * 10.f, v * 6, 3, 911);
        shade = 0.12f + rise * (0.55f + 0.35f * (p.height / 0.07f) + 0.2f * (grain - 0.5f));
        // Rivet-like dimples near panel corners.
        float cu = std::min(u - p.u0, p.u1 - u), cv = std::min(v - p.v0, p.v1 - v);
        if (p.u1 - p.u0 > 0.3f && p.v1 - p.v0 > 0.3f && std::fabs(cu - 0.1f) < 0.03f && std::fabs(cv - 0.1f) < 0.03f) {
            height -= 0.015f;
            shade *= 0.5f;
        }
        break;
    }
    shade = std::clamp(shade, 0.f, 1.f);
}

}  // namespace

orvtool::Mesh makeDetailedBox()
{
    // Face normal, u axis, v axis; v runs down the rows.
    static const float axes[6][3][3] = {{{1, 0, 0}, {0, 0, -1}, {0, -1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
                                        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
                                        {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, -1, 0}}};
    orvtool::Mesh m;
    orvtool::Rng rng(4099);
    for (int face = 0; face < 6; ++face) {
        std::vector<Panel> panels;
        split(rng, -0.9f, -0.9f, 0.9f, 0.9f, 0, panels);
        const float(*ax)[3] = axes[face];
        std::vector<float> pos(kGrid * kGrid * 3), shade(kGrid * kGrid);
        for (int r = 0; r < kGrid; ++r)
            for (int c = 0; c < kGrid; ++c) {
                float u = -1 + 2.f * c / (kGrid - 1), v = -1 + 2.f * r / (kGrid - 1), h, s;
                surface(panels, face, u, v, h, s);
                for (int k = 0; k < 3; ++k)
                    pos[(r * kGrid + c) * 3 + k] = ax[0][k] * (1 + h) + ax[1][k] * u + ax[2][k] * v;
                shade[r * kGrid + c] = s;
            }
        for (int r = 0; r < kGrid; ++r)
            for (int c = 0; c < kGrid; ++c) {
                // Normal from the displaced grid (one-sided at the borders), turned outwards.
                int c0 = std::max(c - 1, 0), c1 = std::min(c + 1, kGrid - 1), r0 = std::max(r - 1, 0),
                    r1 = std::min(r + 1, kGrid - 1);
                float du[3], dv[3], n[3];
                for (int k = 0; k < 3; ++k) {
                    du[k] = pos[(r * kGrid + c1) * 3 + k] - pos[(r * kGrid + c0) * 3 + k];
                    dv[k] = pos[(r1 * kGrid + c) * 3 + k] - pos[(r0 * kGrid + c) * 3 + k];
                }
                n[0] = du[1] * dv[2] - du[2] * dv[1];
                n[1] = du[2] * dv[0] - du[0] * dv[2];
                n[2] = du[0] * dv[1] - du[1] * dv[0];
                float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                float sgn = (n[0] * ax[0][0] + n[1] * ax[0][1] + n[2] * ax[0][2]) < 0 ? -1.f : 1.f;
                for (int k = 0; k < 3; ++k) {
                    m.v.push_back(pos[(r * kGrid + c) * 3 + k]);
                    m.n.push_back(sgn * n[k] / l);
                    m.c.push_back(shade[r * kGrid + c]);
                }
            }
    }
    return m;
}
