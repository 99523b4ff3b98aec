// The widget tests' framework: window manager, GL and GLU, image loader, texture manager and font
// renderer started once per test program as the show starts them for its dialogs. Sets loaded through
// the fixture are unloaded after each test, which must then leave no window and no texture behind.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/file.h"
#include "base/mem.h"
#include "fr/fr.h"
#include "gl/gl.h"
#include "gl/gl_load.h"
#include "tm/tm.h"
#include "widgets/wdg.h"
#include "wm/wm.h"
#include "wm/wm_window.h"

namespace wdgfx {

inline const char *const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A colour as the bytes it was given as (the library stores byte / 255).
struct Bytes4 {
    int r, g, b, a;
    bool operator==(const Bytes4 &o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
inline Bytes4 bytes(const widget_color_t &c)
{
    auto b = [](float v) { return int(std::lround(v * 255.0f)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}
inline std::ostream &operator<<(std::ostream &os, const Bytes4 &c)
{
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// "$SANS" in set texts stands for the test font's path.
inline std::string withFont(std::string text)
{
    for (size_t at; (at = text.find("$SANS")) != std::string::npos;)
        text.replace(at, 5, kSans);
    return text;
}

// A FONT element of id 1 on the test font, for the text items.
inline const char *const kFont1 = R"(<FONT ID="1" NAME="$SANS" FONTNAME="$SANS" SIZE="14" ENCODING="ISO-8859-1"/>)";

inline wm_event_t mouse(int x, int y, int button = WMBUTTONNONE, int left = 0)
{
    wm_event_t e;
    memset(&e, 0, sizeof e);
    e.type = WMMOUSEEVENT;
    e.mouse.x = x;
    e.mouse.y = y;
    e.mouse.button = button;
    e.mouse.left_button = left;
    return e;
}

inline bool listedWindow(wmHANDLE win)
{
    for (wm_window_t *w = wmWindowList(); w; w = w->next)
        if (w == win)
            return true;
    return false;
}

}  // namespace wdgfx

class WdgTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(wmInit(), 0);
        ASSERT_EQ(GLLOADLIB(GL_LIBRARY_NAME), 0);
        ASSERT_EQ(GLULOADLIB(GLU_LIBRARY_NAME), 0);
        txInit(nullptr);
        txOptions(TXSETBYTEORDER, TXBGR);
        ASSERT_EQ(tmInit(), 0);
        ASSERT_EQ(ftInit(), 0);
        ASSERT_EQ(wdgInit(), 0);
        // The pictures of the sets (button.png, picture.png) are found by their plain names.
        ASSERT_EQ(SYS_FilePackOpen(ORV_WDG_DATA), 0);
        // The face stays loaded for good, and its glyph state is made by the first text drawn with it: both
        // are there before any test counts its blocks.
        ASSERT_EQ(ftAddFontFile(wdgfx::kSans), 0);
        ftFont_t *font = ftNewfont(FR_ENC_ISO88591, 0xFFFFFFFF, FR_ALIGN_LEFT, FR_ALIGN_TOP);
        ASSERT_NE(font, nullptr);
        PXBITMAP scratch = txCreateDummy(TXRGBA, 16, 16);
        ASSERT_EQ(ftSetFont(font, wdgfx::kSans, 12, 100, 0), 0);
        EXPECT_EQ(ftRender(font, scratch, "x", nullptr, nullptr), 0);
        txFree(&scratch);
        ftFree(font);
    }
    // The window manager stays up: with the GL driver unloaded, its own lasting blocks could no longer
    // be told apart by the leak checker.
    static void TearDownTestSuite()
    {
        ftDone();
        tmDone();
        GLUUNLOADLIB();
        GLUNLOADLIB();
    }
    void SetUp() override
    {
        errClear();
        blocks = SYS_MemBlocks();
    }
    void TearDown() override
    {
        for (wdgList *l : sets)
            wdgUnload(l);
        sets.clear();
        EXPECT_EQ(TM.TM_List, nullptr) << "a texture outlived its set";
        EXPECT_EQ(wmWindowList(), nullptr) << "a window outlived its set";
        // The framework's blocks stay reachable through its own books, out of the leak checker's sight.
        EXPECT_EQ(SYS_MemBlocks(), blocks) << "memory blocks left after unloading";
    }

    // Loads <SET>body</SET> from text ("$SANS" is the test font); the set is unloaded after the test.
    wdgList *load(const std::string &body)
    {
        wdgList *l = wdgLoad(0, wdgfx::withFont("<SET>" + body + "</SET>").c_str());
        if (l)
            sets.push_back(l);
        return l;
    }
    // Unloads now (or: the set was unloaded by its own callback and must not be touched again).
    void forget(wdgList *l)
    {
        for (size_t i = 0; i < sets.size(); i++)
            if (sets[i] == l)
                sets.erase(sets.begin() + long(i));
    }
    void unload(wdgList *l)
    {
        forget(l);
        EXPECT_EQ(wdgUnload(l), 0);
    }

    static std::vector<wdgi_t *> items(wdgList *l)
    {
        std::vector<wdgi_t *> v;
        for (SYS_List_t *n = l ? l->items : nullptr; n; n = n->next)
            v.push_back(static_cast<wdgi_t *>(n->data));
        return v;
    }
    static wmHANDLE windowOf(wdgList *l)
    {
        wdgi_t *w = wdgGetByType(l, WDG_WINDOW);
        return w ? w->window : nullptr;
    }
    // The event as the window manager hands it to the set's window.
    static void deliver(wdgList *l, wm_event_t ev)
    {
        wmHANDLE win = windowOf(l);
        ASSERT_NE(win, nullptr);
        ASSERT_NE(win->callback, nullptr);
        ev.window = win;
        win->callback(&ev);
    }

    // Draws every item as wdgDraw does but keeps the picture in the back buffer for reading.
    static void drawKept(wdgList *l)
    {
        for (wdgi_t *it : items(l))
            wdgDrawWidget(it);
        glFinish();
    }
    // Pixel (x, y) from the top-left corner of the set's window, as r, g, b.
    static wdgfx::Bytes4 pixel(wdgList *l, int x, int y)
    {
        int h = int(wmOptions(windowOf(l), WMGETWINDOWHEIGHT, 0));
        uint8_t p[3] = {};
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, h - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2], 255};
    }

private:
    std::vector<wdgList *> sets;
    int blocks = 0;
};
