// appicon <logo.tga> <out.png> [SIZE]: the program's icon made from the show's logo: the emblem without
// its lettering (too small to read at icon sizes) on a rounded night-blue tile, SIZE x SIZE RGBA
// (default 256, the design size; smaller sizes are drawn at their own size, not scaled down).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "common/fileio.h"
#include "common/image.h"

using namespace orvtool;

namespace {

const int DESIGN = 256;
int SIZE = DESIGN;
// Radius of the tile's corners at the design size.
const float CORNER_AT_DESIGN = 44;
float CORNER = CORNER_AT_DESIGN;
// The emblem in the 512 x 512 logo: a ring of outer radius 172 around this centre (the lettering
// sits below it), drawn EMBLEM_AT_DESIGN wide at the design size.
const float LOGO_CX = 256, LOGO_CY = 200, LOGO_R = 178;
const float EMBLEM_AT_DESIGN = 212;
float EMBLEM_SIZE = EMBLEM_AT_DESIGN;

float smoothstep(float a, float b, float x)
{
    float t = std::clamp((x - a) / (b - a), 0.f, 1.f);
    return t * t * (3 - 2 * t);
}

// Coverage of the rounded tile at pixel centre (x, y), anti-aliased over one pixel.
float tile(float x, float y)
{
    const float h = SIZE / 2.f - 1, k = h - CORNER;
    float dx = std::max(std::fabs(x - SIZE / 2.f) - k, 0.f), dy = std::max(std::fabs(y - SIZE / 2.f) - k, 0.f);
    float outside = std::hypot(dx, dy) - CORNER;
    return std::clamp(0.5f - outside, 0.f, 1.f);
}

// Premultiplied RGBA of the logo at (x, y), bilinear, faded out beyond the emblem's circle.
void sample(const Image &logo, float x, float y, float out[4])
{
    float fade = 1 - smoothstep(LOGO_R - 6, LOGO_R, std::hypot(x - LOGO_CX, y - LOGO_CY));
    for (int k = 0; k < 4; ++k)
        out[k] = 0;
    if (fade <= 0)
        return;
    x -= 0.5f;
    y -= 0.5f;
    int x0 = (int)std::floor(x), y0 = (int)std::floor(y);
    float fx = x - x0, fy = y - y0;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            int sx = std::clamp(x0 + i, 0, logo.w - 1), sy = std::clamp(y0 + j, 0, logo.h - 1);
            const uint8_t *p = logo.px(sx, sy);
            float w = (i ? fx : 1 - fx) * (j ? fy : 1 - fy), a = p[3] / 255.f * fade;
            for (int k = 0; k < 3; ++k)
                out[k] += w * p[k] / 255.f * a;
            out[3] += w * a;
        }
}

// The emblem over the tile: n x n samples per icon pixel.
Canvas draw(const Image &logo)
{
    Canvas c = makeCanvas(SIZE, SIZE, 0.06f, 0.08f, 0.2f, 0);
    const float scale = 2 * LOGO_R / EMBLEM_SIZE;
    // At least one sample per logo pixel, so small icons average the emblem instead of picking from it.
    const int n = std::max(4, (int)std::ceil(scale));
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            float *d = c.px(x, y);
            float g = (y + 0.5f) / SIZE;
            float bg[3] = {0.05f + 0.07f * g, 0.07f + 0.02f * g, 0.19f + 0.05f * g};  // night blue to violet
            float e[4] = {0, 0, 0, 0};
            for (int sy = 0; sy < n; ++sy)
                for (int sx = 0; sx < n; ++sx) {
                    float s[4];
                    sample(logo, LOGO_CX + (x + (sx + 0.5f) / n - SIZE / 2.f) * scale,
                           LOGO_CY + (y + (sy + 0.5f) / n - SIZE / 2.f) * scale, s);
                    for (int k = 0; k < 4; ++k)
                        e[k] += s[k] / float(n * n);
                }
            for (int k = 0; k < 3; ++k)
                d[k] = e[k] + bg[k] * (1 - e[3]);
            d[3] = tile(x + 0.5f, y + 0.5f);
        }
    return c;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3 && argc != 4)
        die("usage: appicon <logo.tga> <out.png> [SIZE]");
    if (argc == 4) {
        SIZE = std::atoi(argv[3]);
        if (SIZE < 8 || SIZE > 1024)
            die(std::string("appicon: size ") + argv[3] + ": not from 8 to 1024");
        CORNER = CORNER_AT_DESIGN * SIZE / DESIGN;
        EMBLEM_SIZE = EMBLEM_AT_DESIGN * SIZE / DESIGN;
    }
    Image logo;
    std::string err;
    if (!readImageFile(argv[1], logo, err))
        die(std::string("appicon: ") + argv[1] + ": " + err);
    if (logo.channels != 4 || logo.w != 512 || logo.h != 512)
        die(std::string("appicon: ") + argv[1] + ": not the 512 x 512 RGBA logo");
    if (!writePng(argv[2], toImage(draw(logo), 4)))
        die(std::string("appicon: cannot write ") + argv[2]);
    return 0;
}
