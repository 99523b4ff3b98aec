// Widget sets in real windows of the X server: clicks, keys and close requests that come through the
// window manager to the items, and a click whose callback ends the set.
#include "wdg_fixture.h"

#include <SDL2/SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "xhelp.h"

namespace {

struct Seen {
    int id, type, state, key, button;
};
std::vector<Seen> seen;

int record(wdgi_t *item, wm_event_t *ev)
{
    seen.push_back({item->id, ev->type, ev->type == WMKEYEVENT ? ev->key.state : ev->conf.state, ev->key.keycode,
                    ev->mouse.button});
    return 0;
}

bool windowSaw(int type, int state, int key = 0)
{
    for (const Seen &s : seen)
        if (s.id == 100 && s.type == type && s.state == state && (type != WMKEYEVENT || s.key == key))
            return true;
    return false;
}

const char *const kDialog = R"(<WINDOW ID="100" X="100" Y="100" WIDTH="200" HEIGHT="120" TITLE="widgets"/>
    <FONT ID="1" NAME="$SANS" FONTNAME="$SANS" SIZE="12" ENCODING="ISO-8859-1"/>
    <CHECKBOX ID="5" X="10" Y="10" WIDTH="120" HEIGHT="20" TITLE="tick" FONTID="1"/>
    <BUTTON ID="6" X="10" Y="60" WIDTH="80" HEIGHT="30" TITLE="end" FONTID="1"/>)";

class WdgWindow : public WdgTest {
protected:
    void SetUp() override
    {
        WdgTest::SetUp();
        seen.clear();
    }
    wdgList *shown()
    {
        wdgList *l = load(kDialog);
        if (!l)
            return nullptr;
        wdgSetDefaultEventCB(l, record);
        wdgShow(l);
        pump(
            l, [] { return false; }, 40);  // let the server map it
        seen.clear();
        return l;
    }
    // Handles the set's events until done (at most about five seconds).
    static bool pump(wdgList *l, const std::function<bool()> &done, int rounds = 1000)
    {
        for (int i = 0; i < rounds; i++) {
            if (done())
                return true;
            wdgHandleEvent(l);
            SDL_Delay(5);
        }
        return done();
    }
    // Clicks until done: the window ignores a click that comes right after it took the focus.
    static bool clickUntil(wdgList *l, const std::function<bool()> &done)
    {
        for (int i = 0; i < 5; i++)
            if (!xdo("click 1") || pump(l, done, 200))
                return done();
        return false;
    }
    static SDL_Window *native(wdgList *l) { return static_cast<SDL_Window *>(windowOf(l)->handle); }
    static std::string xid(wdgList *l) { return std::to_string(xWindowOf(native(l))); }
};

TEST_F(WdgWindow, ClickTogglesACheckbox)
{
    wdgList *l = shown();
    ASSERT_NE(l, nullptr);
    wdgi_t *box = wdgGetByID(l, 5);
    ASSERT_TRUE(xdo(("mousemove --window " + xid(l) + " 40 20").c_str()));
    for (int want : {1, 0}) {
        ASSERT_TRUE(clickUntil(l, [&] { return box->value_int == want; })) << "the click never reached the checkbox";
    }
    bool pressed = false;
    for (const Seen &s : seen)
        pressed |= s.id == 5 && s.type == WMMOUSEEVENT && s.button == WMLEFTDOWN;
    EXPECT_TRUE(pressed) << "the checkbox's callback saw no press";
    EXPECT_EQ(box->value_int, 0);
}

// The dialog ends on these: the WINDOW item's callback must hear them.
TEST_F(WdgWindow, EscapeAndCloseReachTheWindow)
{
    struct Case {
        const char *what;
        std::function<bool(wdgList *)> send;
        int type, state, key;
    } cases[] = {
        {"Escape",
         [](wdgList *l) { return xdo(("mousemove --window " + xid(l) + " 150 100").c_str()) && xdo("key Escape"); },
         WMKEYEVENT, WMKEYRELEASED, WM_ESC},
        {"close request", [](wdgList *l) { return xSendDelete(xWindowOf(native(l))); }, WMCONFEVENT, WMCLOSE, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        wdgList *l = shown();
        ASSERT_NE(l, nullptr);
        ASSERT_TRUE(c.send(l));
        EXPECT_TRUE(pump(l, [&] { return windowSaw(c.type, c.state, c.key); }));
        unload(l);
    }
}

// The button's callback unloads its own set while the set is handling the click.
wdgList *ending;
int endDialog(wdgi_t *item, wm_event_t *ev)
{
    if (item->id == 6 && ev->type == WMMOUSEEVENT && ev->mouse.button == WMLEFTDOWN && ending) {
        wdgList *l = ending;
        ending = nullptr;
        EXPECT_EQ(wdgUnload(l), 0);
    }
    return 0;
}

TEST_F(WdgWindow, ButtonThatEndsItsOwnSet)
{
    wdgList *l = shown();
    ASSERT_NE(l, nullptr);
    wdgSetDefaultEventCB(l, endDialog);
    wmHANDLE win = windowOf(l);
    forget(l);
    ending = l;
    for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN}) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = SDL_GetWindowID(native(l));
            e.motion.x = 50;
            e.motion.y = 75;
        } else {
            e.button.windowID = SDL_GetWindowID(native(l));
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = SDL_PRESSED;
            e.button.x = 50;
            e.button.y = 75;
        }
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // The set is gone once its callback ran: it is not handled again after that.
    for (int i = 0; i < 1000 && ending; i++) {
        wdgHandleEvent(l);
        SDL_Delay(5);
    }
    if (ending) {
        ADD_FAILURE() << "the click never reached the button";
        wdgUnload(ending);
        ending = nullptr;
    }
    EXPECT_FALSE(wdgfx::listedWindow(win));
}

}  // namespace
