// The greetings: 35 panels of 32 rows, 512 wide, white text on exact black, written top row first.
// Panel 0 is never shown. The scene stretches each pixel 2.3 times taller than wide, so the glyphs are
// drawn wide to look right on screen.
#include <algorithm>

#include "common/text.h"
#include "imagegen.h"

using namespace orvtool;

namespace {
const char *kPanels[35] = {
    "",           "GREETINGS",  "GO OUT TO",   "DEBIAN",      "LINUX",         "GNU",        "GCC",
    "LLVM CLANG", "CMAKE",      "NINJA",       "MESA 3D",     "LLVMPIPE",      "SDL",        "OPENAL SOFT",
    "XIPH.ORG",   "OGG VORBIS", "ZLIB",        "LIBPNG",      "LIBJPEG-TURBO", "FREETYPE",   "DEJAVU FONTS",
    "X.ORG",      "XVFB",       "GOOGLETEST",  "BENCHMARK",   "LIBFUZZER",     "ASAN UBSAN", "GLSLANG",
    "KHRONOS",    "GIT",        "VIM + EMACS", "MAINTAINERS", "AND YOU",       "THANKS FOR", "WATCHING"};
const int W = 512, kPanelRows = 32;
const int kLeft = 56, kRight = 456, kTop = 4, kBottom = 28;  // on-screen safe box
}  // namespace

void makeGreets(const std::string &dir)
{
    Image img = makeImage(W, 35 * kPanelRows, 3);
    for (int q = 0; q < 35; ++q) {
        std::string text = kPanels[q];
        if (text.empty())
            continue;
        TextStyle st;
        st.height = 26;
        st.stretch = 1.45f;
        st.tracking = 2;
        Mask m = textRender(text, st);
        // Shrink long names until they fit the safe box.
        while ((m.w > kRight - kLeft || m.h > kBottom - kTop) && st.height > 10) {
            st.height -= 1;
            m = textRender(text, st);
        }
        int x0 = kLeft + (kRight - kLeft - m.w) / 2, y0 = q * kPanelRows + kTop + (kBottom - kTop - m.h) / 2;
        for (int y = 0; y < m.h; ++y)
            for (int x = 0; x < m.w; ++x) {
                int a = m.at(x, y);
                if (a < 48)
                    continue;  // keep the background exactly black
                // Text bytes 200..255: the scene's brightness is byte / 340.
                uint8_t v = uint8_t(std::min(255, 200 + (a - 48) * 55 / 207));
                std::fill_n(img.px(x0 + x, y0 + y), 3, v);
            }
    }
    saveTga(dir, "greets.tga", img, false);
}
