// The small font and the frame loop in a real window under an X server.
#include "show/core/clock.h"
#include "show/loop/debug_overlay.h"
#include "show/loop/frameloop.h"
#include "show/loop/smallfont.h"
#include "show/core/sync.h"

#include "base/timer.h"
#include "gl/gl.h"
#include "show/fw/slots.h"
#include "wm/wm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Gl : public ::testing::Test {
protected:
    static wmHANDLE win;
    static void SetUpTestSuite()
    {
        SYSWMINIT();
        SYSGLINIT();
        SYSGLUINIT();
        win = wmCreateWindow(0, 0, 800, 600);
        ASSERT_NE(win, nullptr);
        ASSERT_EQ(wmShowWindow(win), 0);
        SMALLFONT_Build();
    }
    static void TearDownTestSuite()
    {
        // GL and the window manager stay up: the leak checker names system libraries only while they
        // are mapped.
        wmDestroyWindow(win);
    }
    // The pixels of a glyph cell whose top-left corner is (x, y) from the window's top-left corner.
    static std::string cell(int x, int y)
    {
        unsigned char px[6][4][4];
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, 600 - y - 6, 4, 6, GL_RGBA, GL_UNSIGNED_BYTE, px);
        std::string s;
        for (int r = 5; r >= 0; r--) {  // GL rows run bottom up
            for (int c = 0; c < 4; c++)
                s += px[r][c][0] > 128 ? '#' : '.';
            s += '/';
        }
        return s;
    }
    static void start2d()
    {
        glViewport(0, 0, 800, 600);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor3f(1, 1, 1);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, LOOP.MINIFONTTXT);
    }
};
wmHANDLE Gl::win;

// Texel rows of a glyph straight from the table.
std::string fromTable(char ch)
{
    int g = SMALLFONT_Cell((unsigned char)ch);
    std::string s;
    for (int r = 0; r < 6; r++) {
        for (int c = 0; c < 4; c++) {
            int row = 6 * (g / 16) + r, col = 4 * (g % 16) + c;
            s += SMALLFONTS[row * 8 + col / 8] >> (col % 8) & 1 ? '#' : '.';
        }
        s += '/';
    }
    return s;
}

TEST_F(Gl, GlyphsOnScreenMatchTheTable)
{
    start2d();
    const char *text = "A=#0gq_~\x7f";
    DRAWSMALLSTRING(text, 1, 1, false);  // cell (1, 1): x 4, y 6 at 800 x 600
    DRAWSMALLCHAR('\x01', 5, 3, false);  // outside the font: blank
    EXPECT_EQ(cell(4, 6), "..#./.#.#/.###/.#.#/.#.#/..../");
    for (int i = 0; text[i]; i++)
        EXPECT_EQ(cell(4 + 4 * i, 6), fromTable(text[i])) << text[i];
    EXPECT_EQ(cell(20, 18), "..../..../..../..../..../..../");
    DRAWSMALLSTRING("", 1, 5, false);
    EXPECT_EQ(cell(4, 30), "..../..../..../..../..../..../");
}

TEST_F(Gl, DebugOverlayDrawsBars)
{
    start2d();
    SYNC_Reset();
    SHOW_SetClock(1000);
    SYNC.TRACKS[2] = 0.25f;  // "2 " then four '='
    SHOWDEBUG.FIS_DEBUG = 1;
    DEBUG_Frame(0);
    DEBUG_Reset();
    // line y = 5 (pixel row 30), characters from x 1 (pixel 4): '2', ' ', '=', '=', '=', '=', ' '
    EXPECT_EQ(cell(4, 30), fromTable('2'));
    for (int i = 2; i < 6; i++)
        EXPECT_EQ(cell(4 + 4 * i, 30), fromTable('=')) << i;
    EXPECT_EQ(cell(4 + 4 * 6, 30), fromTable(' '));
    SYNC_Reset();
}

uint32_t now;
uint32_t fastClock()
{
    now += 40000;  // a frame every 40 s of show time
    return now;
}

std::vector<int> seen;
void body()
{
    seen.push_back(CLOCK.TIME);
}

TEST_F(Gl, LoopEndsAtTheShowsLength)
{
    int quit = 0, key = 0, vsync = 0;
    SYS_TimerSetSource(fastClock);
    now = 0;
    SYS_TimerReset();
    seen.clear();
    SHOW_Loop({win, 800, 600, &quit, &key, &vsync, body});
    SYS_TimerSetSource(nullptr);
    ASSERT_FALSE(seen.empty());
    for (int t : seen)
        EXPECT_LT(t, MUSICLENGTH) << "a frame at or past the end is never drawn";
    EXPECT_EQ(seen.back(), 240000);
    EXPECT_EQ(LOOP.FIS_SCREEN_HEIGHT, 450);

    quit = -1;
    seen.clear();
    SHOW_Loop({win, 800, 600, &quit, &key, &vsync, body});
    EXPECT_TRUE(seen.empty()) << "a quit ends the loop before the next frame";
}

TEST_F(Gl, DebugRunOfAFewSeconds)
{
    // The real clock for two seconds with the overlay on; the body asks to quit then.
    int quit = 0, key = 0, vsync = 1;
    static int *q;
    q = &quit;
    SYNC_Reset();
    SHOWDEBUG.FIS_DEBUG = 1;
    SYS_TimerReset();
    SHOW_Loop({win, 800, 600, &quit, &key, &vsync, [] {
                   if (CLOCK.TIME >= 2000)
                       *q = -1;
               }});
    DEBUG_Reset();
    EXPECT_GE(CLOCK.TIME, 2000);
    EXPECT_LT(CLOCK.TIME, 60000);
}

// A window wider than 16:9 gets the picture at full height with bars left and right; the debug overlay
// is drawn in the same box. The loop follows the window's size from frame to frame.
TEST_F(Gl, PictureAndOverlayFollowAResizedWindow)
{
    static std::vector<std::vector<int>> viewports;
    static int *q;
    static int frames;
    int quit = 0, key = 0, vsync = 0;
    q = &quit;
    frames = 0;
    viewports.clear();
    wm_conf_t wide = {0, 0, 0, 1600, 450};
    wmOptions(win, WMSETSIZEPOS, (intptr_t)&wide);
    SYNC_Reset();
    SHOWDEBUG.FIS_DEBUG = 1;
    SYS_TimerReset();
    SHOW_Loop({win, 800, 600, &quit, &key, &vsync, [] {
                   int v[4];
                   glGetIntegerv(GL_VIEWPORT, v);
                   viewports.push_back({v[0], v[1], v[2], v[3]});
                   if (++frames == 3)
                       *q = -1;
               }});
    DEBUG_Reset();
    ASSERT_EQ(viewports.size(), 3u);
    for (const auto &v : viewports)
        EXPECT_EQ(v, (std::vector<int>{400, 0, 800, 450}));
    EXPECT_EQ(LOOP.FIS_SCREEN_HEIGHT, 450);

    // The clock line of the overlay: in the top rows of the box, from its first character cell on. Read
    // from the back buffer, which the software renderer keeps across the swap.
    std::vector<unsigned char> px(1600 * 12 * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 450 - 12, 1600, 12, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    int first = -1, last = -1;
    for (int y = 0; y < 12; y++)
        for (int x = 0; x < 1600; x++)
            if (px[(y * 1600 + x) * 4] > 128) {
                first = first < 0 || x < first ? x : first;
                last = x > last ? x : last;
            }
    EXPECT_GE(first, 400) << "nothing drawn in the left bar";
    EXPECT_LE(first, 410);
    EXPECT_LT(last, 1200) << "nothing drawn in the right bar";

    wm_conf_t back = {0, 0, 0, 800, 600};
    wmOptions(win, WMSETSIZEPOS, (intptr_t)&back);
}

}  // namespace
