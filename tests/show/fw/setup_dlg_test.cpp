// The setup dialog's resolutions under an X server that offers only some of them: those it does not
// offer are disabled yet legible, against the colours they are drawn with and the pixels drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/mem.h"
#include "fr/fr.h"
#include "gl/gl.h"
#include "read_file.h"
#include "show/fw/dlg.h"
#include "show/fw/setup_dlg.h"
#include "show/fw/slots.h"
#include "wm/wm.h"

namespace {

struct Rgb {
    double r, g, b;  // 0..1
};

Rgb rgb(const widget_color_t &c)
{
    return {c.r, c.g, c.b};
}

Rgb rgb(const uint8_t *c)
{
    return {c[0] / 255.0, c[1] / 255.0, c[2] / 255.0};
}

// Relative luminance of an sRGB colour.
double luminance(const Rgb &c)
{
    auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

double contrast(const Rgb &a, const Rgb &b)
{
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A fully covered pixel of a text: the white glyph modulated by the text colour, blended by its own
// colour over the background (GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR).
Rgb drawnText(const Rgb &text, const Rgb &bg)
{
    auto mix = [](double t, double b) { return t * t + b * (1 - t); };
    return {mix(text.r, bg.r), mix(text.g, bg.g), mix(text.b, bg.b)};
}

class SetupDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        SYSWMINIT();
        SYSGLINIT();
        SYSGLUINIT();
    }
    // GL and the window manager stay up: with the driver unloaded, the leak checker could no longer
    // tell its lasting blocks by their library.
    void SetUp() override
    {
        ASSERT_EQ(INITDLG(), 0);
        // The dialog's font is made by the content build; the test font stands in under its name.
        std::vector<uint8_t> sans = ReadBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        ASSERT_FALSE(sans.empty());
        uint8_t *data = static_cast<uint8_t *>(SYS_MemGet(sans.size(), "test font"));
        memcpy(data, sans.data(), sans.size());
        ASSERT_EQ(ftAddFontFace("dlgfont.ttf", data, int(sans.size())), 0);
        set = wdgLoad(1, ORV_CONTENT_SOURCE "/cfg.xml");
        ASSERT_NE(set, nullptr);
    }
    void TearDown() override
    {
        if (set)
            wdgUnload(set);
        DONEDLG();
    }
    // The brightest pixel of the item's text, drawn as the dialog draws it.
    Rgb brightestText(wdgi_t *item)
    {
        wmHANDLE win = wdgGetByType(set, WDG_WINDOW)->window;
        int h = int(wmOptions(win, WMGETWINDOWHEIGHT, 0));
        int x0 = item->x + 20, y0 = item->y + (item->h - item->title_h) / 2 + 1;
        std::vector<uint8_t> px(size_t(item->title_w) * item->title_h * 3);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x0, h - y0 - item->title_h, item->title_w, item->title_h, GL_RGB, GL_UNSIGNED_BYTE, px.data());
        Rgb best{0, 0, 0};
        for (size_t i = 0; i + 2 < px.size(); i += 3) {
            Rgb c{px[i] / 255.0, px[i + 1] / 255.0, px[i + 2] / 255.0};
            if (luminance(c) > luminance(best))
                best = c;
        }
        return best;
    }
    wdgList *set = nullptr;
};

TEST_F(SetupDialog, ResolutionsNotOfferedAreDisabledYetLegible)
{
    SETUP_OfferModes(set);
    ASSERT_EQ(wdgShow(set), 0);
    // Drawn again into the back buffer, kept there for reading.
    wdgDrawWidget(wdgGetByType(set, WDG_WINDOW));
    std::vector<wdgi_t *> disabled;
    for (int id = SETUP_RES_FIRST; id <= SETUP_RES_LAST; id++) {
        wdgi_t *item = wdgGetByID(set, id);
        ASSERT_NE(item, nullptr);
        wdgDrawWidget(item);
        if (item->disabled)
            disabled.push_back(item);
    }
    glFinish();
    // The X server offers one size of the ten at most.
    ASSERT_GE(disabled.size(), 9u);
    const Rgb enabled = drawnText(rgb(SETUP_TEXT_ENABLED), rgb(disabled[0]->style.bc));
    for (wdgi_t *item : disabled) {
        SCOPED_TRACE(item->title);
        const Rgb bg = rgb(item->style.bc), text = drawnText(rgb(item->style.tc), bg);
        EXPECT_GE(contrast(text, bg), 3.0) << "legible against the button";
        EXPECT_GE(contrast(enabled, text), 1.5) << "still plainly darker than an offered size";
        EXPECT_GE(contrast(brightestText(item), bg), 3.0) << "as drawn";
    }
}

}  // namespace
