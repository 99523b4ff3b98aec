// The show window under an X server: settings to window, GL check, full screen and its fallback.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>

#include "dbg_log.h"
#include "gl/gl.h"
#include "show/fw/slots.h"
#include "show/fw/settings.h"
#include "show/fw/window.h"
#include "wm/wm_window.h"

namespace {

SHOWCFG_CHOICE picked;
// Stands in as the settings dialog: it copies picked and returns 0, which accepts the choice.
int pick(SHOWCFG_CHOICE *choice)
{
    *choice = picked;
    return 0;
}

class ShowWindow : public ::testing::Test {
protected:
    DbgLogCapture dbg{"showwin.log"};
    // The window manager, GL and GLU start once for the suite, and TearDownTestSuite shuts them
    // down in reverse order.
    static void SetUpTestSuite()
    {
        SYSWMINIT();
        SYSGLINIT();
        SYSGLUINIT();
    }
    static void TearDownTestSuite()
    {
        SYSGLUDONE();
        SYSGLDONE();
        wmDone();
    }
    void SetUp() override
    {
        SHOWCFG_Reset();
        SHOW_WindowReset();
    }
    // Destroying the window after every test lets the next CREATEWINDOW start without a window.
    void TearDown() override
    {
        DESTROYWINDOW();
        SHOWCFG_Reset();
    }
    std::string log() { return dbg.text(); }
    // The handle is cast to SDL's window type so SDL can be queried about it directly.
    static SDL_Window *native() { return (SDL_Window *)WIN.WINDOW->handle; }
};

TEST_F(ShowWindow, DefaultsOpenACentredWindow)
{
    // The outputs start at non-default values, so the checks prove CREATEWINDOW wrote them.
    int w = 0, h = 0, fs = 1;
    CREATEWINDOW("Orvelle", &w, &h, &fs);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 576);
    EXPECT_EQ(fs, 0);
    ASSERT_NE(WIN.WINDOW, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(native()), "Orvelle");
    int x, y;
    SDL_GetWindowPosition(native(), &x, &y);
    // Centred on the 1280 x 720 screen: x = (1280 - 1024) / 2 = 128 and y = (720 - 576) / 2 = 72.
    EXPECT_EQ(x, (1280 - 1024) / 2);
    EXPECT_EQ(y, (720 - 576) / 2);
    EXPECT_FALSE(SDL_GetWindowFlags(native()) & SDL_WINDOW_FULLSCREEN);
    EXPECT_FALSE(SDL_GetWindowFlags(native()) & SDL_WINDOW_RESIZABLE);  // the show never asks for a sizing frame
    EXPECT_FALSE(SDL_GetWindowFlags(native()) & SDL_WINDOW_BORDERLESS);
    std::string l = log();
    EXPECT_NE(l.find("creatwindow\n"), std::string::npos);
    EXPECT_NE(l.find("creatwindow2\n"), std::string::npos);
    EXPECT_NE(l.find(" - set view mode.\n"), std::string::npos);
    EXPECT_NE(l.find("[gl] --- check extensions:\n"), std::string::npos);
    EXPECT_NE(l.find("[gl] - GL_EXT_framebuffer_object : available\n"), std::string::npos);
    EXPECT_NE(l.find("[gl] - renderer: llvmpipe"), std::string::npos);
    EXPECT_NE(l.find("[gl]   - supported DXTC modes ("), std::string::npos);

    // Starting the buffer at 1 means a read that wrote nothing cannot pass as black.
    unsigned char px[4] = {1, 1, 1, 1};
    glReadBuffer(GL_FRONT);
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(px[0] + px[1] + px[2], 0);  // the first frames are black
}

TEST_F(ShowWindow, FullScreenAtTheDesktopSize)
{
    // 1280 x 720 matches the screen size used in the centring check, so full screen at that size
    // is expected to succeed.
    picked = {1280, 720, 0, 1, 0, 0, 0};
    CFG.SHOWCFG_DIALOG = pick;
    int w, h, fs;
    CREATEWINDOW("Orvelle", &w, &h, &fs);
    // -1 marks full screen, as CFG_FS does in the settings tests.
    EXPECT_EQ(fs, -1);
    EXPECT_TRUE(SDL_GetWindowFlags(native()) & SDL_WINDOW_FULLSCREEN);
    EXPECT_EQ(WIN.WINDOW->hideTitle, 1);
    // The cursor is hidden while the window is full screen, and DESTROYWINDOW shows it again.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    DESTROYWINDOW();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST_F(ShowWindow, ModeTheDisplayLacksFallsBackToAWindow)
{
    picked = {800, 600, 0, 1, 0, 0, 0};  // Xvfb offers only its screen size
    CFG.SHOWCFG_DIALOG = pick;
    int w, h, fs;
    CREATEWINDOW("Orvelle", &w, &h, &fs);
    // The fallback uses the windowed default 1024 x 576, not a window at the refused 800 x 600.
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 576);
    EXPECT_EQ(fs, 0);
    // The stored setting is changed to windowed as well, not only the outputs.
    EXPECT_EQ(CFG.CFG_FS, 0);
    EXPECT_FALSE(SDL_GetWindowFlags(native()) & SDL_WINDOW_FULLSCREEN);
    EXPECT_FALSE(SDL_GetWindowFlags(native()) & SDL_WINDOW_BORDERLESS);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    int sw, sh;
    SDL_GetWindowSize(native(), &sw, &sh);
    EXPECT_EQ(sw, 1024);
    EXPECT_EQ(sh, 576);
    EXPECT_NE(log().find("[cfg] ! 800x600 not available, windowed\n"), std::string::npos);
}

TEST_F(ShowWindow, ResizeSetsTheViewport)
{
    int w, h, fs;
    CREATEWINDOW("Orvelle", &w, &h, &fs);
    SDL_SetWindowSize(native(), 640, 360);
    // The resize reaches the show as an event, so the loop keeps handling events for up to 5 s
    // until the viewport width follows.
    Uint32 end = SDL_GetTicks() + 5000;
    GLint vp[4] = {0, 0, 0, 0};
    while (!SDL_TICKS_PASSED(SDL_GetTicks(), end)) {
        wmHandleEvents();
        glGetIntegerv(GL_VIEWPORT, vp);
        if (vp[2] == 640)
            break;
        SDL_Delay(5);
    }
    EXPECT_EQ(vp[2], 640);
    EXPECT_EQ(vp[3], 360);
    // A resize must not be read as a request to quit.
    EXPECT_EQ(WIN.WM_QUIT, 0);
}

}  // namespace
