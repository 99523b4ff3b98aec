// Widget sets from any text: loaded, shown, drawn, every item pointed at and clicked, updated, hidden,
// shown again and unloaded, without touching memory outside its blocks, and leaving no window, no
// texture and no memory block behind. The sets draw into real windows: run under an X server (scripts/fuzz.sh gives
// it one of its own). The framework is started once per process; the dialogs' font name "dlgfont.ttf" is the DejaVu
// face and the test pictures (button.png, picture.png) are found by their plain names.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/file.h"
#include "base/mem.h"
#include "fr/fr.h"
#include "gl/gl_load.h"
#include "tm/tm.h"
#include "widgets/wdg.h"
#include "wm/wm.h"
#include "wm/wm_window.h"
#include "read_file.h"

namespace {

const char *const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Items beyond these are loaded, shown and drawn but not pointed at: every event goes to every item.
const size_t kPointedItems = 48;

// The face stays for good, and so does the glyph state its first text makes: both are made here.
bool addDialogFont()
{
    std::vector<uint8_t> bytes = ReadBytes(kSans);
    if (bytes.empty())
        return false;
    uint8_t *copy = static_cast<uint8_t *>(SYS_MemGet(bytes.size(), "fuzz font"));
    if (!copy)
        return false;
    memcpy(copy, bytes.data(), bytes.size());
    if (ftAddFontFace("dlgfont.ttf", copy, int(bytes.size())) != 0)
        return false;
    ftFont_t *font = ftNewfont(FR_ENC_ISO88591, 0xFFFFFFFF, FR_ALIGN_LEFT, FR_ALIGN_TOP);
    PXBITMAP scratch = txCreateDummy(TXRGBA, 16, 16);
    bool drawn = font && scratch && ftSetFont(font, "dlgfont.ttf", 12, 100, 0) == 0 &&
                 ftRender(font, scratch, "x", nullptr, nullptr) == 0;
    txFree(&scratch);
    ftFree(font);
    return drawn;
}

void start()
{
    static bool up = false;
    if (up)
        return;
    if (wmInit() != 0 || GLLOADLIB(GL_LIBRARY_NAME) != 0 || GLULOADLIB(GLU_LIBRARY_NAME) != 0) {
        fprintf(stderr, "fuzz_widgets: no X display or GL library (run it under xvfb-run)\n");
        abort();
    }
    txInit(nullptr);
    txOptions(TXSETBYTEORDER, TXBGR);
    if (tmInit() != 0 || ftInit() != 0 || wdgInit() != 0 || !addDialogFont() || SYS_FilePackOpen(ORV_WDG_DATA) != 0) {
        fprintf(stderr, "fuzz_widgets: the framework did not start\n");
        abort();
    }
    up = true;
}

int quiet(wdgi_t *, wm_event_t *)
{
    return 0;
}

int clampInt(int64_t v)
{
    return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

// The set's window gets the event as from the window manager; a set without one hands it to each item.
void deliver(wdgList *l, wmHANDLE win, wm_event_t ev)
{
    if (win && win->callback) {
        ev.window = win;
        win->callback(&ev);
        return;
    }
    for (SYS_List_t *n = l->items; n; n = n->next) {
        wm_event_t copy = ev;
        static_cast<wdgi_t *>(n->data)->widget->event(static_cast<wdgi_t *>(n->data), &copy);
    }
}

void pointAt(wdgList *l, wmHANDLE win, const wdgi_t &it)
{
    const int64_t x = it.x, y = it.y, w = it.w, h = it.h;
    const int64_t points[][2] = {
        {x + w / 2, y + h / 2}, {x + 1, y + 1}, {x + w - 1, y + h - 1}, {x, y}, {x + w, y + h}};
    for (const auto &p : points) {
        wm_event_t ev;
        memset(&ev, 0, sizeof ev);
        ev.type = WMMOUSEEVENT;
        ev.mouse.x = clampInt(p[0]);
        ev.mouse.y = clampInt(p[1]);
        deliver(l, win, ev);
        ev.mouse.button = WMLEFTDOWN;
        ev.mouse.left_button = 1;
        deliver(l, win, ev);
        ev.mouse.button = WMLEFTUP;
        ev.mouse.left_button = 0;
        deliver(l, win, ev);
    }
}

// One pass over the set: loaded, shown, drawn, pointed at, updated, hidden, shown and unloaded.
void exercise(const std::string &text)
{
    wdgList *l = wdgLoad(0, text.c_str());
    if (!l)
        return;
    wdgSetDefaultEventCB(l, quiet);
    wdgShow(l);
    wdgDraw(l);
    wdgi_t *window = wdgGetByType(l, WDG_WINDOW);
    wmHANDLE win = window ? window->window : nullptr;
    std::vector<wdgi_t *> items;
    for (SYS_List_t *n = l->items; n && items.size() < kPointedItems; n = n->next)
        items.push_back(static_cast<wdgi_t *>(n->data));
    for (wdgi_t *it : items)
        pointAt(l, win, *it);
    for (wdgi_t *it : items) {
        wdgUpdate(it);
        wdgDisableWidget(it);
        wdgEnableWidget(it);
    }
    wdgDraw(l);
    wdgHide(l);
    wdgShow(l);
    wdgUnload(l);
    if (TM.TM_List || wmWindowList())
        __builtin_trap();  // a texture or a window outlived its set
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    start();
    const std::string text(reinterpret_cast<const char *>(data), size);
    const int before = SYS_MemBlocks();
    exercise(text);
    // The framework's blocks stay reachable through its own books, out of the leak checker's sight. A font
    // file a set loads stays for good, and FreeType makes some glyph state the first time it needs it: once.
    // A block a set fails to give back is lost again on every pass.
    const int after = SYS_MemBlocks();
    if (after != before) {
        exercise(text);
        if (SYS_MemBlocks() != after)
            __builtin_trap();
    }
    return 0;
}
