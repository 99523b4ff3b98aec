// The group logo (512 x 512 RGBA, drawn blended over the sky and grown to full screen) and the point
// sprite (64 x 64 RGBA; the scenes keep only alpha above 0.9, so the disc is solid to 0.35 of the size).
#include <algorithm>
#include <cmath>

#include "common/paint.h"
#include "common/text.h"
#include "imagegen.h"

using namespace orvtool;

namespace {
const float kPi = 3.14159265f;

float smoothstep(float a, float b, float x)
{
    float t = std::clamp((x - a) / (b - a), 0.f, 1.f);
    return t * t * (3 - 2 * t);
}

struct Dot {
    float x, y, r;
};
// Spiral of 15 dots from the ring's gap inwards, growing towards the centre.
const Dot *dots()
{
    static Dot d[15];
    static bool made = false;
    if (!made)
        for (int i = 0; i < 15; ++i) {
            float t = i / 14.f, ang = -0.45f - t * 1.7f * kPi, rad = 160 - t * 140;
            d[i] = {rad * std::cos(ang), rad * std::sin(ang), 6 + 14 * t};
        }
    made = true;
    return d;
}

// Coverage of the emblem at (x, y), anti-aliased by supersampling: a thick ring broken by a spiral of
// particles that grow towards the centre.
float emblem(float x, float y)
{
    const float cx = 256, cy = 200;
    // Only pixels near the ring or the spiral need the supersampled test.
    float r0 = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
    if (r0 > 176)
        return 0;
    float cover = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
            float px = x + (sx + 0.5f) / 4 - cx, py = y + (sy + 0.5f) / 4 - cy;
            float r = std::hypot(px, py);
            bool in = false;
            // Ring with a gap at the upper right, where the spiral leaves it.
            if (r > 150 && r < 172 && std::fmod(std::atan2(py, px) + 2 * kPi + 0.7f, 2 * kPi) > 0.55f)
                in = true;
            for (int i = 0; i < 15 && !in; ++i) {
                const Dot &d = dots()[i];
                float dx = px - d.x, dy = py - d.y;
                if (dx * dx + dy * dy < d.r * d.r)
                    in = true;
            }
            cover += in ? 1.f / 16 : 0.f;
        }
    return cover;
}
}  // namespace

void makeLogo(const std::string &dir)
{
    const int S = 512;
    Mask shape;
    shape.w = shape.h = S;
    shape.a.resize(size_t(S) * S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x)
            shape.a[size_t(y) * S + x] = uint8_t(std::lround(emblem(float(x), float(y)) * 255));
    TextStyle st;
    st.height = 82;
    st.stretch = 1.0f;
    st.tracking = 6;
    Mask name = textRender("ORVELLE", st);
    int nx = (S - name.w) / 2, ny = 405 - name.h / 2;
    for (int y = 0; y < name.h; ++y)
        for (int x = 0; x < name.w; ++x) {
            uint8_t &d = shape.a[size_t(ny + y) * S + nx + x];
            d = std::max(d, name.at(x, y));
        }
    // Transparent canvas; a soft cyan halo first, then the shapes in a vertical white-to-ice gradient.
    Canvas c = makeCanvas(S, S, 0.55f, 0.85f, 1.0f, 0);
    Mask halo = maskBlur(shape, 6, 3);
    int pad = (halo.w - S) / 2;
    paintMask(c, halo, -pad, -pad, 0.45f, 0.8f, 1.0f, 0.55f);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            float a = shape.a[size_t(y) * S + x] / 255.f;
            if (a <= 0)
                continue;
            float g = smoothstep(0, S, float(y));
            float col[3] = {1.0f - 0.25f * g, 1.0f - 0.1f * g, 1.0f};
            float *d = c.px(x, y);
            for (int k = 0; k < 3; ++k)
                d[k] += (col[k] - d[k]) * a;
            d[3] = a + d[3] * (1 - a);
        }
    saveTga(dir, "brenlow.tga", toImage(c, 4), false);
}

void makeFlare(const std::string &dir)
{
    const int S = 64;
    Canvas c = makeCanvas(S, S, 0, 0, 0, 0);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            float r = std::hypot(x + 0.5f - S / 2.f, y + 0.5f - S / 2.f) / S;  // 0.5 at the disc edge
            float glow = 0.2f + 0.8f * std::exp(-r * r / 0.03f);
            float *d = c.px(x, y);
            d[0] = d[1] = d[2] = r <= 0.5f ? glow : 0.f;
            d[3] = 1 - smoothstep(0.35f, 0.5f, r);
        }
    saveTga(dir, "envflare.tga", toImage(c, 4), false);
}
