// Lens dirt (1024 x 576 RGB PNG): mostly dark, with soft smudges, specks, a few streaks and
// fingerprint arcs. It is stretched over the screen and sampled nearest, so it stays low-frequency.
#include <algorithm>
#include <cmath>

#include "common/fileio.h"
#include "common/noise.h"
#include "imagegen.h"

using namespace orvtool;

void makeDirt(const std::string &dir)
{
    const int W = 1024, H = 576;
    std::vector<float> v(size_t(W) * H, 0.f);
    Rng rng(2718);
    auto add = [&](int x0, int y0, int x1, int y1, auto &&f) {
        for (int y = std::max(0, y0); y < std::min(H, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(W, x1); ++x)
                v[size_t(y) * W + x] += f(float(x), float(y));
    };
    // Smudges: soft discs with a slightly brighter rim, like dried drops.
    for (int i = 0; i < 50; ++i) {
        float cx = rng.range(0, W), cy = rng.range(0, H), r = rng.range(10, 70), k = rng.range(0.04f, 0.15f);
        add(int(cx - r * 1.5f), int(cy - r * 1.5f), int(cx + r * 1.5f) + 1, int(cy + r * 1.5f) + 1,
            [=](float x, float y) {
                float d = std::hypot(x - cx, y - cy) / r;
                return k * (std::exp(-d * d * 2) + 0.6f * std::exp(-(d - 0.9f) * (d - 0.9f) * 40));
            });
    }
    // Specks.
    for (int i = 0; i < 260; ++i) {
        float cx = rng.range(0, W), cy = rng.range(0, H), r = rng.range(1.2f, 3.5f), k = rng.range(0.15f, 0.5f);
        add(int(cx - 3 * r), int(cy - 3 * r), int(cx + 3 * r) + 1, int(cy + 3 * r) + 1, [=](float x, float y) {
            float d = std::hypot(x - cx, y - cy) / r;
            return k * std::exp(-d * d);
        });
    }
    // Streaks: long thin smears along a direction.
    for (int i = 0; i < 5; ++i) {
        float cx = rng.range(0, W), cy = rng.range(0, H), a = rng.range(0, 3.14159f), len = rng.range(120, 320);
        float w = rng.range(3, 8), k = rng.range(0.06f, 0.12f), ca = std::cos(a), sa = std::sin(a);
        int ext = int(len) + 10;
        add(int(cx) - ext, int(cy) - ext, int(cx) + ext, int(cy) + ext, [=](float x, float y) {
            float u = (x - cx) * ca + (y - cy) * sa, t = -(x - cx) * sa + (y - cy) * ca;
            float along = std::max(0.f, 1 - (u * u) / (len * len));
            return k * along * std::exp(-t * t / (w * w));
        });
    }
    // Fingerprint arcs: concentric ridges inside an oval, fading out.
    for (int i = 0; i < 3; ++i) {
        float cx = rng.range(100, W - 100), cy = rng.range(80, H - 80), r = rng.range(50, 90),
              k = rng.range(0.07f, 0.12f);
        add(int(cx - r), int(cy - r * 1.3f), int(cx + r) + 1, int(cy + r * 1.3f) + 1, [=](float x, float y) {
            float dx = (x - cx) / r, dy = (y - cy) / (r * 1.3f), d = std::hypot(dx, dy);
            if (d >= 1)
                return 0.f;
            float ridge = 0.5f + 0.5f * std::sin(d * 55);
            return k * ridge * (1 - d * d);
        });
    }
    Image img = makeImage(W, H, 3);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            float base = 0.015f + 0.03f * fbm2(x / 180.f, y / 180.f, 4, 31);
            float d = std::min(0.85f, base + v[size_t(y) * W + x]);
            uint8_t *p = img.px(x, y);
            p[0] = toByte(d * 0.97f);  // a faint warm cast
            p[1] = toByte(d * 0.95f);
            p[2] = toByte(d * 0.9f);
        }
    if (!writePng(joinPath(dir, "dirt4.png"), img))
        die("imagegen: cannot write dirt4.png");
}
