// The 128 x 32 particle portraits: a bold emblem and a name, white on exact black. The scenes light a
// pixel when its first (blue) byte is non-zero and draw file row 0 at the bottom, so they are written
// as plain bottom-up TGAs and hard-edged (a faint anti-aliased edge would light a whole pixel).
#include <cmath>
#include <functional>

#include "common/text.h"
#include "imagegen.h"

using namespace orvtool;

namespace {
const int W = 128, H = 32;

using Shape = std::function<bool(float x, float y)>;  // emblem-local coordinates, -1..1

void drawEmblem(Image &img, int cx, int cy, int size, const Shape &inside)
{
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            float u = (x + 0.5f - cx) / (size / 2.f), v = (y + 0.5f - cy) / (size / 2.f);
            if (std::fabs(u) <= 1 && std::fabs(v) <= 1 && inside(u, v))
                std::fill_n(img.px(x, y), 3, uint8_t(255));
        }
}

void drawText(Image &img, const std::string &text, int left, int right, float height, float stretch, int threshold)
{
    TextStyle st;
    st.height = height;
    st.stretch = stretch;
    st.tracking = 1;
    Mask m = textRender(text, st);
    while ((m.w > right - left - 4 || m.h > H - 4) && st.height > 8) {  // keep a margin on every side
        st.height -= 1;
        m = textRender(text, st);
    }
    int x0 = left + (right - left - m.w) / 2, y0 = (H - m.h) / 2;
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            if (m.at(x, y) >= threshold && x0 + x >= 0 && x0 + x < W && y0 + y >= 0 && y0 + y < H)
                std::fill_n(img.px(x0 + x, y0 + y), 3, uint8_t(255));
}

Image portrait(const std::string &name, const Shape &emblem)
{
    Image img = makeImage(W, H, 3);
    drawEmblem(img, 16, 16, 30, emblem);
    drawText(img, name, 34, 128, 27, 1.05f, 110);
    return img;
}

}  // namespace

void makePortraits(const std::string &dir)
{
    // ebi: a thick crescent with an eye.
    saveTga(dir, "ebi.tga",
            portrait("EBI",
                     [](float u, float v) {
                         float r = std::hypot(u, v), r2 = std::hypot(u - 0.42f, v + 0.1f);
                         bool crescent = r < 1.0f && r2 > 0.62f;
                         bool eye = std::hypot(u - 0.25f, v + 0.25f) < 0.2f;
                         return crescent || eye;
                     }),
            true);
    // quon: nested diamonds with a solid core.
    saveTga(dir, "quon.tga",
            portrait("QUON",
                     [](float u, float v) {
                         float d = std::fabs(u) + std::fabs(v);
                         return d < 0.32f || (d > 0.6f && d < 1.0f);
                     }),
            true);
    // zul: a lightning bolt in a ring.
    saveTga(dir, "zul.tga",
            portrait("ZUL",
                     [](float u, float v) {
                         float r = std::hypot(u, v);
                         bool ring = r > 0.8f && r < 1.0f;
                         float k = v > 0 ? 0.25f : -0.25f;  // two slanted strokes, offset at the middle
                         bool bolt = std::fabs(v) < 0.72f && std::fabs(u - k + v * 0.55f) < 0.18f;
                         bool bridge = std::fabs(v) < 0.12f && std::fabs(u) < 0.4f;
                         return ring || bolt || bridge;
                     }),
            true);

    // The title is shown at two thirds of the portrait size with little scatter, so finer strokes work.
    Image title = makeImage(W, H, 3);
    drawText(title, "STARDRIFT", 0, 128, 19, 1.0f, 100);
    for (int x = 6; x < 122; ++x) {
        bool gap = (x / 4) % 3 == 2;  // a dotted rule under the title
        if (!gap)
            std::fill_n(title.px(x, 28), 3, uint8_t(200));
    }
    saveTga(dir, "title.tga", title, true);
}
