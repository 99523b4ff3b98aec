// The set's pictures: floor tiles, pillar stone, a chrome environment, a grating with holes, a glowing
// rune band, a particle sprite and the occlusion noise of the screen-space effects.
#include <algorithm>
#include <cmath>

#include "common/fileio.h"
#include "common/image.h"
#include "common/noise.h"
#include "scenegen.h"

using namespace orvtool;

namespace {

void save(const std::string &dir, const char *name, const Image &img)
{
    if (!writePng(joinPath(dir, name), img))
        die(std::string("scenegen: cannot write ") + name + " into " + dir);
}

void set(Image &img, int x, int y, float r, float g, float b, float a = 1)
{
    uint8_t *p = img.px(x, y);
    p[0] = toByte(r);
    p[1] = toByte(g);
    p[2] = toByte(b);
    if (img.channels == 4)
        p[3] = toByte(a);
}

// Square stone tiles with dark grout, each tile its own shade.
Image floorTiles()
{
    const int n = 256, tile = 64;
    Image img = makeImage(n, n, 3);
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            int tx = x / tile, ty = y / tile, gx = x % tile, gy = y % tile;
            float shade = 0.55f + 0.25f * float(hash32(uint32_t(tx * 7 + ty * 13)) % 100) / 100.0f;
            float grain = fbm2(x / 24.0f, y / 24.0f, 4, 17);
            float v = shade * (0.75f + 0.5f * grain);
            if (gx < 3 || gy < 3)
                v *= 0.35f;
            set(img, x, y, v * 0.95f, v * 0.9f, v * 0.8f);
        }
    return img;
}

Image pillarStone()
{
    const int n = 128;
    Image img = makeImage(n, n, 3);
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            float v = 0.45f + 0.4f * fbm2(x / 16.0f, y / 40.0f, 5, 29);
            bool band = (y % 32) < 3;
            v *= band ? 0.5f : 1.0f;
            set(img, x, y, v * 0.8f, v * 0.82f, v * 0.9f);
        }
    return img;
}

// A sphere map: a bright sky above a dark horizon and warm ground, with a few lamps.
Image chrome()
{
    const int n = 256;
    Image img = makeImage(n, n, 3);
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            float u = (x + 0.5f) / n * 2 - 1, v = 1 - (y + 0.5f) / n * 2;
            float r2 = u * u + v * v;
            if (r2 > 1) {
                set(img, x, y, 0, 0, 0);
                continue;
            }
            float h = v;  // up in the reflection
            float sky = std::clamp(h * 1.5f, 0.0f, 1.0f), ground = std::clamp(-h * 2, 0.0f, 1.0f);
            float r = 0.15f + 0.55f * sky + 0.35f * ground, g = 0.18f + 0.6f * sky + 0.22f * ground,
                  b = 0.25f + 0.75f * sky + 0.1f * ground;
            float lamp = std::exp(-((u - 0.35f) * (u - 0.35f) + (v - 0.45f) * (v - 0.45f)) * 90.0f) +
                         std::exp(-((u + 0.4f) * (u + 0.4f) + (v - 0.2f) * (v - 0.2f)) * 140.0f);
            float line = std::fabs(h) < 0.03f ? 0.5f : 0;
            set(img, x, y, r + lamp + line, g + lamp + line, b + lamp * 0.8f + line);
        }
    return img;
}

// A metal grating: bars with square holes (alpha 0) between them.
Image grating()
{
    const int n = 128, cell = 16;
    Image img = makeImage(n, n, 4);
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            int gx = x % cell, gy = y % cell;
            bool bar = gx < 4 || gy < 4;
            float v = 0.35f + 0.3f * fbm2(x / 10.0f, y / 10.0f, 3, 5);
            set(img, x, y, v * 0.7f, v * 0.75f, v * 0.8f, bar ? 1.0f : 0.0f);
        }
    return img;
}

// A band of glowing marks for the additive ring, black (invisible) between them.
Image runes()
{
    const int n = 256;
    Image img = makeImage(n, n, 3);
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            int cx = x / 32, cy = y / 32, gx = x % 32, gy = y % 32;
            uint32_t h = hash32(uint32_t(cx * 31 + cy * 57));
            bool stroke = ((h >> (gx / 8 + 4 * (gy / 8))) & 1) && gx % 8 > 1 && gy % 8 > 1;
            float glow = stroke ? 1.0f : 0.08f * fbm2(x / 8.0f, y / 8.0f, 2, 3);
            set(img, x, y, glow * 0.3f, glow * 0.8f, glow);
        }
    return img;
}

// Soft round sprite, white in the middle; its alpha follows its brightness, so that it blends softly
// both added and laid over.
Image spark()
{
    const int n = 64;
    Image img = makeImage(n, n, 4);
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            float u = (x + 0.5f) / n * 2 - 1, v = (y + 0.5f) / n * 2 - 1;
            float k = std::max(0.0f, 1 - std::sqrt(u * u + v * v));
            set(img, x, y, k * k, k * k, k * k, k * k);
        }
    return img;
}

// Random directions for the occlusion, one texel a pixel of its tile.
Image occlusionNoise()
{
    Image img = makeImage(20, 20, 3);
    Rng rng(3);
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 20; x++) {
            // Drawn in this order on purpose: the order of a call's arguments is up to the compiler, and
            // the picture must not change with it (green first, as the first builds drew it).
            const float g = rng.uniform();
            const float r = rng.uniform();
            set(img, x, y, r, g, 0.5f);
        }
    return img;
}

}  // namespace

void makeStageTextures(const std::string &dir)
{
    save(dir, "stage_floor.png", floorTiles());
    save(dir, "stage_stone.png", pillarStone());
    save(dir, "stage_chrome.png", chrome());
    save(dir, "stage_grate.png", grating());
    save(dir, "stage_runes.png", runes());
    save(dir, "stage_spark.png", spark());
    save(dir, "noise.png", occlusionNoise());
}
