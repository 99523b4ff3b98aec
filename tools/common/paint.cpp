/*
 * Composites onto the float RGBA canvas. paintMask blends a flat colour through an 8-bit coverage
 * mask, and maskBlur softens a mask with repeated box blurs into a larger padded mask. paintImage
 * draws an image resampled by nearest neighbour. Pixels outside the canvas are skipped, so shapes
 * may hang off any edge.
 */
#include "common/paint.h"

#include <algorithm>

namespace orvtool {

void paintMask(Canvas &c, const Mask &m, int x, int y, float r, float g, float b, float opacity)
{
    for (int my = 0; my < m.h; ++my)
        for (int mx = 0; mx < m.w; ++mx) {
            int px = x + mx, py = y + my;
            if (px < 0 || py < 0 || px >= c.w || py >= c.h)
                continue;
            // For example, coverage 255 at opacity 0.5 gives a = 0.5, which moves the colour
            // halfway to (r, g, b).
            float a = m.a[size_t(my) * m.w + mx] / 255.f * opacity;
            if (a <= 0)
                continue;
            float *d = c.px(px, py);
            d[0] += (r - d[0]) * a;
            d[1] += (g - d[1]) * a;
            d[2] += (b - d[2]) * a;
            // Alpha combines as "over": a = 0.5 on an existing 0.5 gives 0.75.
            d[3] = a + d[3] * (1 - a);
        }
}

static void blurLine(const float *src, float *dst, int n, int stride, int r)
{
    float sum = 0;
    for (int i = -r; i <= r; ++i)
        sum += src[std::clamp(i, 0, n - 1) * stride];
    for (int i = 0; i < n; ++i) {
        dst[i * stride] = sum / float(2 * r + 1);
        sum += src[std::clamp(i + r + 1, 0, n - 1) * stride] - src[std::clamp(i - r, 0, n - 1) * stride];
    }
}

Mask maskBlur(const Mask &m, int r, int passes)
{
    // Pad so the blur can spread outside the ink box.
    int pad = r * passes;
    // Each pass spreads ink by r, so r = 2 with 3 passes grows every side by 6 pixels.
    int W = m.w + 2 * pad, H = m.h + 2 * pad;
    std::vector<float> a(size_t(W) * H, 0.f), t(a.size());
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            a[size_t(y + pad) * W + x + pad] = m.a[size_t(y) * m.w + x];
    for (int p = 0; p < passes; ++p) {
        for (int y = 0; y < H; ++y)
            blurLine(&a[size_t(y) * W], &t[size_t(y) * W], W, 1, r);
        for (int x = 0; x < W; ++x)
            blurLine(&t[x], &a[x], H, W, r);
    }
    Mask o;
    o.w = W;
    o.h = H;
    o.a.resize(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        o.a[i] = uint8_t(std::clamp(a[i] + 0.5f, 0.f, 255.f));
    return o;
}

void paintImage(Canvas &c, const Image &img, int x, int y, int w, int h)
{
    for (int dy = 0; dy < h; ++dy)
        for (int dx = 0; dx < w; ++dx) {
            int px = x + dx, py = y + dy;
            if (px < 0 || py < 0 || px >= c.w || py >= c.h)
                continue;
            // The source pixel is chosen by integer scaling. When w is twice img.w, each source
            // column covers two canvas columns.
            const uint8_t *s = img.px(int(int64_t(dx) * img.w / w), int(int64_t(dy) * img.h / h));
            // RGB images count as opaque. The canvas alpha is left unchanged in both cases.
            float a = img.channels == 4 ? s[3] / 255.f : 1.f;
            float *d = c.px(px, py);
            for (int k = 0; k < 3; ++k)
                d[k] += (s[k] / 255.f - d[k]) * a;
        }
}

}  // namespace orvtool
