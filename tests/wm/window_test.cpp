// Real windows under an X server (Xvfb in the test run): events, options, contexts, modes.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <signal.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/dl.h"
#include "base/error.h"
#include "base/list.h"
#include "gl/gl.h"
#include "gl/gl_load.h"
#include "wm/wm.h"
#include "wm/wm_display.h"
#include "wm/wm_window.h"
#include "xhelp.h"

namespace {

// Every event the test handlers receive, copied by value. SetUp clears it, and so do tests before
// each action they check, so that only that action's events are looked at.
std::vector<wm_event_t> events;

int record(wm_event_t *e)
{
    // A copy is kept so the checks can read the event after the handler has returned.
    events.push_back(*e);
    return 0;
}

// Ends its window on the close event, as a program's handler may.
int destroy_on_close(wm_event_t *e)
{
    // The event is recorded first, so the close is counted even when the window is destroyed right
    // after.
    record(e);
    if (e->type == WMCONFEVENT && e->conf.state == WMCLOSE)
        wmDestroyWindow(e->window);
    return 0;
}

// Walks the library's linked window list; tests take a window's absence from it as proof it was
// destroyed.
bool listed(wmHANDLE win)
{
    for (wm_window_t *w = wmWindowList(); w; w = w->next)
        if (w == win)
            return true;
    return false;
}

// Runs wmHandleEvents every 5 ms until done() holds or ms milliseconds pass. SDL_TICKS_PASSED
// compares in a way that survives the tick counter wrapping. With a predicate that is never true,
// it is simply a timed event pump.
bool pump_until(const std::function<bool()> &done, int ms = 5000)
{
    Uint32 end = SDL_GetTicks() + ms;
    while (!SDL_TICKS_PASSED(SDL_GetTicks(), end)) {
        wmHandleEvents();
        if (done())
            return true;
        SDL_Delay(5);
    }
    // One last check, so an event handled in the final round still counts.
    return done();
}

// The returned pointer points into events and stays valid only until that vector next grows or is
// cleared.
const wm_event_t *find_event(int type, const std::function<bool(const wm_event_t &)> &match)
{
    for (const wm_event_t &e : events)
        if (e.type == type && match(e))
            return &e;
    return nullptr;
}

class WmWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The window manager and the GL library are loaded once for the whole suite.
        // TearDownTestSuite releases them in the reverse order.
        ASSERT_EQ(wmInit(), 0) << SDL_GetError();
        ASSERT_EQ(GLLOADLIB(GL_LIBRARY_NAME), 0);
    }
    static void TearDownTestSuite()
    {
        GLUNLOADLIB();
        wmDone();
    }
    void SetUp() override { events.clear(); }

    // Creates a window and installs record before showing it. It then pumps for 200 ms so the
    // server can map it, and clears events, so each test starts from an empty list.
    wmHANDLE open(int x, int y, int w, int h)
    {
        wmHANDLE win = wmCreateWindow(x, y, w, h);
        EXPECT_NE(win, nullptr);
        wmOptions(win, WMSETEVENTHANDLER, (intptr_t)record);
        EXPECT_EQ(wmShowWindow(win), 0);
        pump_until([] { return false; }, 200);  // let the server map it
        events.clear();
        return win;
    }
    // win->handle holds the SDL window behind a library window.
    static SDL_Window *native(wmHANDLE win) { return (SDL_Window *)win->handle; }
    // The X window id as decimal text, for xdo commands.
    static std::string id_of(wmHANDLE win) { return std::to_string(xWindowOf(native(win))); }
};

// Screen queries work with a null handle, and window options fail with -1 and
// WMERRORINVALIDHANDLE. The expected values are those of the test's X screen.
TEST_F(WmWindow, DesktopOptionsNeedNoWindow)
{
    EXPECT_EQ(wmOptions(nullptr, WMGETSCREENWIDTH, 0), 1280);
    EXPECT_EQ(wmOptions(nullptr, WMGETSCREENHEIGHT, 0), 720);
    EXPECT_EQ(wmOptions(nullptr, WMGETSCREENDEPTH, 0), 32);  // 24-bit colour counts as 32
    EXPECT_EQ(errGetLastError(), 0);
    const int window_options[] = {WMSETEVENTHANDLER, WMGETWINDOWWIDTH, WMSETTITLE, WMHIDEMOUSE, WMGETPARAM};
    for (int opt : window_options) {
        EXPECT_EQ(wmOptions(nullptr, opt, 0), -1) << opt;
        EXPECT_EQ(errGetLastError(), WMERRORINVALIDHANDLE) << opt;
    }
    const char *name = (const char *)wmOptions(nullptr, WMGETVCARDNAME, 0);
    ASSERT_NE(name, nullptr);
    // llvmpipe is Mesa's software renderer, which the X server in the test run provides.
    EXPECT_NE(strstr(name, "llvmpipe"), nullptr) << name;
    EXPECT_GT(wmOptions(nullptr, WMGETVCARDMEM, 0), 0);
}

TEST_F(WmWindow, RecordOptionsAndTitle)
{
    wmHANDLE win = wmCreateWindow(40, 50, 320, 200);
    ASSERT_NE(win, nullptr);
    int marker = 0;
    // Options set before show are kept on the record and applied when the window is shown.
    EXPECT_EQ(wmOptions(win, WMSETPARAM, (intptr_t)&marker), 0);
    EXPECT_EQ(wmOptions(win, WMGETPARAM, 0), (intptr_t)&marker);  // a full pointer comes back
    EXPECT_EQ(wmOptions(win, WMSETTITLE, (intptr_t) "before show"), 0);
    EXPECT_EQ(wmOptions(win, WMGETWINDOWWIDTH, 0), 320);
    EXPECT_EQ(wmOptions(win, WMGETWINDOWHEIGHT, 0), 200);
    wm_conf_t conf{};
    wmOptions(win, WMGETWINDOWCONF, (intptr_t)&conf);
    EXPECT_EQ(conf.x, 40);
    EXPECT_EQ(conf.y, 50);
    EXPECT_EQ(wmOptions(win, WMVSYNC, 1), 0);
    wmOptions(win, WMSETEVENTHANDLER, (intptr_t)record);
    ASSERT_EQ(wmShowWindow(win), 0);
    EXPECT_STREQ(SDL_GetWindowTitle(native(win)), "before show");

    // a second show keeps the same native window
    void *first = win->handle;
    ASSERT_EQ(wmShowWindow(win), 0);
    EXPECT_EQ(win->handle, first);

    // hiding the title restyles in place and keeps the client size
    ASSERT_EQ(wmOptions(win, WMHIDETITLE, 1), 0);
    int w, h;
    SDL_GetWindowSize(native(win), &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    // WMHIDETITLE shows up as SDL's borderless flag.
    EXPECT_TRUE(SDL_GetWindowFlags(native(win)) & SDL_WINDOW_BORDERLESS);

    events.clear();
    EXPECT_EQ(wmDestroyWindow(win), 0);
    // Destroying a window sends its handler exactly one WMCLOSE configuration event.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, WMCONFEVENT);
    EXPECT_EQ(events[0].conf.state, WMCLOSE);
    // A null handle fails with error 10 for both destroy and hide.
    EXPECT_EQ(wmDestroyWindow(nullptr), -1);
    EXPECT_EQ(errGetLastError(), 10);
    EXPECT_EQ(wmHideWindow(nullptr), -1);
    EXPECT_EQ(errGetLastError(), 10);
}

// A plain window has a title bar and no sizing frame; option 108 adds the frame, at once when shown.
TEST_F(WmWindow, SizingFrameOnlyWhenAsked)
{
    struct {
        const char *what;
        int option;  // 108 before show, -1 for none
        bool resizable;
    } cases[] = {{"no option", -1, false}, {"108 on", 1, true}, {"108 off", 0, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        wmHANDLE win = wmCreateWindow(10, 10, 64, 64);
        ASSERT_NE(win, nullptr);
        if (c.option >= 0)
            wmOptions(win, WMSETRESIZEABLE, c.option);
        // The option only sets the record's field while the window is not yet shown.
        EXPECT_EQ(win->resizeable != 0, c.resizable);
        ASSERT_EQ(wmShowWindow(win), 0);
        Uint32 flags = SDL_GetWindowFlags(native(win));
        EXPECT_EQ((flags & SDL_WINDOW_RESIZABLE) != 0, c.resizable);
        EXPECT_FALSE(flags & SDL_WINDOW_BORDERLESS);
        // After show, toggling the option changes the native window's flag at once.
        wmOptions(win, WMSETRESIZEABLE, !c.resizable);
        EXPECT_EQ((SDL_GetWindowFlags(native(win)) & SDL_WINDOW_RESIZABLE) != 0, !c.resizable);
        wmDestroyWindow(win);
    }
}

TEST_F(WmWindow, KeysPressedAndReleased)
{
    wmHANDLE win = open(100, 100, 320, 200);
    const std::string id = id_of(win);
    // The pointer is moved into the window before keys are sent.
    ASSERT_TRUE(xdo(("mousemove --window " + id + " 50 50").c_str()));
    // Different X keys can map to one code: both Return and KP_Enter give WM_ENTER, KP_Home gives
    // WM_HOME, and Prior gives WM_PAGEUP.
    struct {
        const char *key;
        int code;
    } keys[] = {{"a", WM_A},          {"Escape", WM_ESC},   {"KP_Enter", WM_ENTER}, {"Return", WM_ENTER},
                {"Prior", WM_PAGEUP}, {"KP_Home", WM_HOME}, {"Shift_R", WM_SHIFT},  {"F5", WM_F5}};
    for (const auto &k : keys) {
        SCOPED_TRACE(k.key);
        events.clear();
        ASSERT_TRUE(xdo((std::string("key ") + k.key).c_str()));
        std::vector<wm_event_t> keyev;
        // keyev is rebuilt from events on every pump, because events keeps growing. The wait ends
        // once a press and a release have both arrived.
        ASSERT_TRUE(pump_until([&] {
            keyev.clear();
            for (const wm_event_t &e : events)
                if (e.type == WMKEYEVENT)
                    keyev.push_back(e);
            return keyev.size() >= 2 && keyev.back().key.state == WMKEYRELEASED;
        }));
        EXPECT_EQ(keyev.front().key.state, WMKEYPRESSED);
        EXPECT_EQ(keyev.front().window, win);
        // The press and the release carry the same key code.
        for (const wm_event_t &e : keyev)
            EXPECT_EQ(e.key.keycode, k.code);
    }
    wmDestroyWindow(win);
}

TEST_F(WmWindow, MouseButtonsAndWheel)
{
    wmHANDLE win = open(200, 150, 320, 200);
    const std::string id = id_of(win);
    ASSERT_TRUE(xdo(("mousemove --window " + id + " 20 30").c_str()));
    // The wait for the motion event at 20,30 makes sure later clicks happen at a known spot.
    ASSERT_TRUE(pump_until([] {
        return find_event(WMMOUSEEVENT, [](const wm_event_t &e) { return e.mouse.x == 20 && e.mouse.y == 30; });
    }));
    struct {
        // X button numbers: 1 is left, 2 is middle, 3 is right, and 4 and 5 are wheel up and down.
        int xbutton, first, second;  // wheel: first is the wheel flag
    } clicks[] = {{1, WMLEFTDOWN, WMLEFTUP}, {3, WMRIGHTDOWN, WMRIGHTUP}, {2, WMMIDDLEDOWN, WMMIDDLEUP}};
    for (const auto &c : clicks) {
        SCOPED_TRACE(c.xbutton);
        events.clear();
        ASSERT_TRUE(xdo(("click " + std::to_string(c.xbutton)).c_str()));
        ASSERT_TRUE(pump_until([] { return events.size() >= 2; }));
        EXPECT_EQ(events[0].mouse.button, c.first);
        EXPECT_EQ(events[1].mouse.button, c.second);
        EXPECT_EQ(events[0].mouse.x, 20);
        // Button events report window-relative coordinates with no movement deltas.
        EXPECT_EQ(events[0].mouse.delta_x, 0);  // a click without movement
        EXPECT_EQ(events[0].mouse.delta_y, 0);
    }
    events.clear();
    ASSERT_TRUE(xdo("click 4"));
    ASSERT_TRUE(pump_until([] { return !events.empty(); }));
    EXPECT_EQ(events[0].mouse.wheel_up, 1);
    // Wheel events use screen coordinates: the window at 200,150 plus the pointer at 20,30 gives
    // 220,180.
    EXPECT_EQ(events[0].mouse.x, 220);  // screen coordinates
    EXPECT_EQ(events[0].mouse.y, 180);
    events.clear();
    ASSERT_TRUE(xdo("click 5"));
    ASSERT_TRUE(pump_until([] { return !events.empty(); }));
    EXPECT_EQ(events[0].mouse.wheel_down, 1);
    wmDestroyWindow(win);
}

// A close request from the server only reports WMCLOSE. The window stays shown, and its GL context
// can still draw.
TEST_F(WmWindow, CloseRequestLeavesWindowOpen)
{
    wmHANDLE win = open(10, 10, 200, 100);
    ASSERT_TRUE(xSendDelete(xWindowOf(native(win))));
    ASSERT_TRUE(pump_until(
        [] { return find_event(WMCONFEVENT, [](const wm_event_t &e) { return e.conf.state == WMCLOSE; }); }));
    EXPECT_NE(win->handle, nullptr);
    EXPECT_TRUE(SDL_GetWindowFlags(native(win)) & SDL_WINDOW_SHOWN);
    wmActiveGLPlane(win);
    glClear(GL_COLOR_BUFFER_BIT);
    wmSwapBuffers(win);
    wmDestroyWindow(win);
}

// The handler's own destroy during the close event ends the window once, whoever started the close.
TEST_F(WmWindow, HandlerMayDestroyItsWindowOnClose)
{
    wmHANDLE win = open(10, 10, 64, 64);
    // In the first case the program itself destroys the window, and the handler destroys it again
    // from inside the close event.
    wmOptions(win, WMSETEVENTHANDLER, (intptr_t)destroy_on_close);
    EXPECT_EQ(wmDestroyWindow(win), 0);
    EXPECT_FALSE(listed(win));
    // Only one close event arrives, despite the nested destroy.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].conf.state, WMCLOSE);

    events.clear();
    win = open(10, 10, 64, 64);
    wmOptions(win, WMSETEVENTHANDLER, (intptr_t)destroy_on_close);
    // In the second case the close starts with a delete request from the server.
    ASSERT_TRUE(xSendDelete(xWindowOf(native(win))));
    ASSERT_TRUE(pump_until([&] { return !listed(win); }));
    // A further 200 ms pump lets any late events arrive before they are counted.
    pump_until([] { return false; }, 200);
    // the request's close, then the destroy's own goodbye
    int closes = 0;
    for (const wm_event_t &e : events)
        closes += e.type == WMCONFEVENT && e.conf.state == WMCLOSE;
    EXPECT_EQ(closes, 2);
}

TEST_F(WmWindow, TerminationSignalArrivesAsClose)
{
    wmHANDLE win = open(10, 10, 200, 100);
    // The test sends SIGTERM to its own process, and the library turns it into a close event for
    // the open window.
    ASSERT_EQ(kill(getpid(), SIGTERM), 0);
    ASSERT_TRUE(pump_until(
        [] { return find_event(WMCONFEVENT, [](const wm_event_t &e) { return e.conf.state == WMCLOSE; }); }));
    EXPECT_EQ(events.back().window, win);
    wmDestroyWindow(win);
}

TEST_F(WmWindow, ResizeReportsClientSize)
{
    wmHANDLE win = open(10, 10, 200, 100);
    ASSERT_TRUE(xdo(("windowsize " + id_of(win) + " 400 300").c_str()));
    ASSERT_TRUE(pump_until([] {
        return find_event(WMCONFEVENT, [](const wm_event_t &e) { return e.conf.state == WMRESIZE && e.conf.w == 400; });
    }));
    // The event is looked up again because the pointer found inside the lambda was discarded.
    const wm_event_t *e =
        find_event(WMCONFEVENT, [](const wm_event_t &e) { return e.conf.state == WMRESIZE && e.conf.w == 400; });
    EXPECT_EQ(e->conf.h, 300);
    EXPECT_EQ(wmOptions(win, WMGETWINDOWWIDTH, 0), 400);
    EXPECT_EQ(wmOptions(win, WMGETWINDOWHEIGHT, 0), 300);
    wmDestroyWindow(win);
}

// A texture made in one window's context is visible in later windows, and it outlives the window
// that created it.
TEST_F(WmWindow, TwoWindowsShareTextures)
{
    wmHANDLE a = open(10, 10, 64, 64);
    wmActiveGLPlane(a);
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    const unsigned char pixel[4] = {255, 0, 0, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    ASSERT_NE(tex, 0u);

    wmHANDLE b = open(100, 10, 64, 64);
    wmActiveGLPlane(b);
    EXPECT_EQ(glIsTexture(tex), GL_TRUE);

    // the first window may go; what it made stays for the others
    wmDestroyWindow(a);
    wmHANDLE c = open(200, 10, 64, 64);
    wmActiveGLPlane(c);
    EXPECT_EQ(glIsTexture(tex), GL_TRUE);
    wmDestroyWindow(b);
    wmDestroyWindow(c);
}

TEST_F(WmWindow, ModeListAndSwitchRequests)
{
    SYS_List_t *modes = wmGetVideoModes();
    ASSERT_NE(modes, nullptr);
    bool found = false;
    for (SYS_List_t *n = modes; n; n = n->next) {
        const wm_videomode_t *m = (const wm_videomode_t *)n->data;
        // The desktop mode, 1280 x 720 at depth 32, must be in the list.
        found |= m->w == 1280 && m->h == 720 && m->depth == 32;
    }
    EXPECT_TRUE(found);
    wmFreeVideoModes(&modes);
    // wmFreeVideoModes also sets the caller's list pointer to null.
    EXPECT_EQ(modes, nullptr);

    // A size that is not in the mode list is rejected with WMERRORUNKNOWNSCREENSIZE.
    EXPECT_EQ(wmSetVideoMode(1234, 567, 32, 0), -1);
    EXPECT_EQ(errGetLastError(), WMERRORUNKNOWNSCREENSIZE);

    // the desktop mode itself: nothing to switch, but a window of that size at 0,0 covers the screen
    EXPECT_EQ(wmSetVideoMode(1280, 720, 32, 0), 0);
    wmHANDLE win = open(0, 0, 1280, 720);
    // A window of the full desktop size placed at 0,0 gets SDL's full-screen flag.
    EXPECT_TRUE(SDL_GetWindowFlags(native(win)) & SDL_WINDOW_FULLSCREEN);
    // no switch, nothing to restore: the window stays as it is
    wmResetVideoMode();
    EXPECT_TRUE(SDL_GetWindowFlags(native(win)) & SDL_WINDOW_FULLSCREEN);
    // a message that must be seen takes it out of full screen all the same
    wmLeaveFullscreen();
    EXPECT_FALSE(SDL_GetWindowFlags(native(win)) & SDL_WINDOW_FULLSCREEN);
    wmDestroyWindow(win);
}

TEST_F(WmWindow, ProcLookupIsFilteredByExtensionList)
{
    wmHANDLE win = open(10, 10, 64, 64);
    // GLINITEXT fills the extension pointers for the current context.
    GLINITEXT();
    EXPECT_EQ(GETPROC("wglSwapIntervalEXT"), nullptr);
    EXPECT_EQ(GETPROC("glXSwapIntervalEXT"), nullptr);
    // the backend hands out a pointer for any name; only listed extensions keep theirs
    EXPECT_NE(wmGLGetProcAddress("glBogusFunctionXYZ"), nullptr);
    const char *ext = (const char *)glGetString(GL_EXTENSIONS);
    ASSERT_NE(ext, nullptr);
    // The fence pointer is only checked when the driver lacks the extension.
    if (!strstr(ext, "GL_NV_fence")) {
        EXPECT_EQ(orv_glGenFencesNV, nullptr);
    }
    EXPECT_NE(orv_glBindFramebufferEXT, nullptr);
    EXPECT_NE(orv_glCreateShaderObjectARB, nullptr);
    EXPECT_NE(orv_glUseProgram, nullptr);  // core 2.0 on a 4.5 context
    // GLMISSINGFEATURE returns null when nothing the program needs is missing.
    EXPECT_EQ(GLMISSINGFEATURE(), nullptr);
    // The swap-interval pointer is set exactly when swap control is reported.
    EXPECT_EQ(wglSwapIntervalEXT != nullptr, wmGLHasSwapControl() != 0);
    wmDestroyWindow(win);
}

// Finds the loaded-module record whose handle matches, or returns null.
const SYS_dl_Module_t *module_of(void *handle)
{
    for (const SYS_dl_Module_t *m = SYS_DlGetList(); m; m = m->next)
        if (m->hnd == handle)
            return m;
    return nullptr;
}

// One counted handle of the OpenGL library: the window manager's reference and the GL loader's.
TEST_F(WmWindow, GLLibraryIsOneSharedHandle)
{
    const SYS_dl_Module_t *gl = module_of(GLLIB);
    ASSERT_NE(gl, nullptr);
    EXPECT_STREQ(gl->name, GL_LIBRARY_NAME);
    // Two references: one taken by the window manager and one by the GL loader.
    EXPECT_EQ(gl->refs, 2);
    // queries on the side (adapter, swap control) borrow it rather than open it again
    wmHANDLE win = open(10, 10, 64, 64);
    // The side query borrows the library, so the reference count does not change.
    wmGLHasSwapControl();
    EXPECT_EQ(gl->refs, 2);
    wmDestroyWindow(win);
    // the GL loader letting go leaves the window manager's reference
    GLUNLOADLIB();
    ASSERT_EQ(module_of(gl->hnd), gl);
    EXPECT_EQ(gl->refs, 1);
    // Reloading restores both references, so TearDownTestSuite's unload stays balanced.
    ASSERT_EQ(GLLOADLIB(GL_LIBRARY_NAME), 0);
    EXPECT_EQ(gl->refs, 2);
}

// Xvfb has the screen-saver extension: with a 1 s timeout the saver is on after 2.5 s unless inhibited.
TEST_F(WmWindow, ScreenSaverHeldOffWhileRunning)
{
    // The test uses a separate X connection, only to inspect and set the screen saver.
    Display *dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    int timeout, interval, blanking, exposures;
    // The server's settings are saved here and restored at the end.
    XGetScreenSaver(dpy, &timeout, &interval, &blanking, &exposures);
    // A 1-second timeout and interval 0.
    XSetScreenSaver(dpy, 1, 0, DontPreferBlanking, AllowExposures);
    XResetScreenSaver(dpy);
    XSync(dpy, False);
    // Waits 2.5 s, well past the 1-second timeout, and then reads the saver's state.
    auto saver_state = [&] {
        SDL_Delay(2500);
        XScreenSaverInfo info{};
        XScreenSaverQueryInfo(dpy, DefaultRootWindow(dpy), &info);
        return info.state;
    };
    EXPECT_EQ(saver_state(), ScreenSaverOff);  // wmInit holds it off
    // dpmsDone hands saver control back to the server.
    dpmsDone();
    XResetScreenSaver(dpy);
    XSync(dpy, False);
    EXPECT_EQ(saver_state(), ScreenSaverOn);  // given back
    dpmsEnable(0);
    // The saved settings are restored and the saver is reset, leaving the server as it was found.
    XSetScreenSaver(dpy, timeout, interval, blanking, exposures);
    XForceScreenSaver(dpy, ScreenSaverReset);
    XCloseDisplay(dpy);
}

}  // namespace
