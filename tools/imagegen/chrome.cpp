// "Studio chrome" environment map indexed by a unit normal: texel (tx, ty) stands for N.X = tx/512 - 1,
// N.Y = ty/512 - 1 with ty the row in file order, so it is written bottom-up and N.Y > 0 lies at the
// top in a viewer. Lookups of N.X or N.Y = +1 wrap to column or row 0, so the rim of the disc and
// everything outside it share one constant colour.
#include <algorithm>
#include <cmath>

#include "common/noise.h"
#include "imagegen.h"

using namespace orvtool;

namespace {
const int S = 1024;
const float kRim[3] = {0.32f, 0.33f, 0.35f};

float smoothstep(float a, float b, float x)
{
    float t = std::clamp((x - a) / (b - a), 0.f, 1.f);
    return t * t * (3 - 2 * t);
}

// Environment seen along the direction (x, y, z), y up.
void studio(float x, float y, float z, float out[3])
{
    // Dark floor, bright ceiling, a light band at the horizon.
    float up = smoothstep(-0.35f, 0.6f, y);
    float base = 0.17f + 0.62f * up;
    float horizon = std::exp(-(y * y) / 0.006f) * 0.22f;
    float floorLine = std::exp(-((y + 0.22f) * (y + 0.22f)) / 0.002f) * 0.08f;
    float v = base + horizon + floorLine;
    // Softbox highlights.
    const float boxes[3][4] = {{0.55f, 0.65f, 0.52f, 0.16f}, {-0.7f, 0.35f, 0.62f, 0.12f}, {0.1f, 0.25f, -0.96f, 0.2f}};
    for (auto &b : boxes) {
        float d = x * b[0] + y * b[1] + z * b[2];
        float l = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
        v += 0.3f * smoothstep(1 - b[3], 1 - b[3] * 0.4f, d / l);
    }
    // Faint studio clutter so the colours of moving points shimmer.
    v += 0.06f * (fbm3(x * 3, y * 3, z * 3, 4, 77) - 0.5f);
    v = std::min(v, 0.88f);
    // A cool ceiling and a warm floor, both slight.
    out[0] = v * (1.0f - 0.06f * up) + 0.02f;
    out[1] = v;
    out[2] = v * (0.94f + 0.1f * up);
}
}  // namespace

void makeChrome(const std::string &dir)
{
    Canvas c = makeCanvas(S, S, kRim[0], kRim[1], kRim[2], 1);
    for (int row = 0; row < S; ++row)  // row 0 = top in a viewer = highest N.Y
        for (int tx = 0; tx < S; ++tx) {
            int ty = S - 1 - row;
            float nx = (tx + 0.5f) / 512.f - 1, ny = (ty + 0.5f) / 512.f - 1;
            float r = std::sqrt(nx * nx + ny * ny) * 512.f;
            if (r >= 490.f)
                continue;
            float nz = std::sqrt(std::max(0.f, 1 - nx * nx - ny * ny)), col[3];
            studio(nx, ny, nz, col);
            float k = smoothstep(460.f, 489.f, r);  // blend into the constant rim
            float *d = c.px(tx, row);
            for (int i = 0; i < 3; ++i)
                d[i] = col[i] * (1 - k) + kRim[i] * k;
        }
    saveTga(dir, "chrome.tga", toImage(c, 3), true);
}
