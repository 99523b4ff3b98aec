// The small font and the frame loop in a real window under an X server.
#include "show/core/clock.h"
#include "show/loop/debug_overlay.h"
#include "show/loop/frameloop.h"
#include "show/loop/smallfont.h"
#include "show/loop/timeline.h"
#include "show/core/sync.h"

#include "base/timer.h"
#include "gl/gl.h"
#include "show/fw/slots.h"
#include "wm/wm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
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

// The window's pixel at (X, Y) from the top left.
struct Rgb {
    int r, g, b;
};
Rgb pixel(int x, int y)
{
    unsigned char px[4];
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, 600 - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    return {px[0], px[1], px[2]};
}

// What the draw keeps in a texture follows the composed timeline: the waveform where the music is loud,
// the current scene when it changes, the fade; the position is drawn over it.
TEST_F(Gl, TimelineDrawsWhatWasComposed)
{
    std::vector<int16_t> pcm((size_t)44100 * 264 * 2, 0);
    for (size_t f = (size_t)44100 * 100; f < (size_t)44100 * 110; f++)
        pcm[2 * f] = pcm[2 * f + 1] = (int16_t)(30000 * std::sin(f * 0.06));
    TIMELINE_SetMusic(pcm.data(), pcm.size() * 2);
    auto t = std::make_unique<TIMELINE>();
    const TIMELINE_LAYOUT l = TIMELINE_Layout(800, 600);
    const auto frame = [&](int ms, float alpha) {
        glViewport(0, 0, 800, 600);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        TIMELINE_Compose({ms, true, -1, -1, alpha, 800, 600}, t.get());
        TIMELINE_Draw(*t, 800, 600);
    };
    // Inside a scene's strip, below its name: the scene of pattern P.
    const auto scene = [&](int p) { return pixel((int)TIMELINE_XOf(l, p * PATTERN_MS) + 3, l.scenes_y1 - 2); };
    const auto orange = [](Rgb c) { return c.r > 200 && c.g > 120 && c.g < 180 && c.b < 80; };
    const int wave_mid = (l.wave_y0 + l.wave_y1) / 2;

    frame(45000, 1);
    EXPECT_TRUE(orange(scene(6))) << "part06 is current";
    EXPECT_FALSE(orange(scene(16)));
    const Rgb loud = pixel((int)TIMELINE_XOf(l, 105000), l.wave_y0 + 3),
              quiet = pixel((int)TIMELINE_XOf(l, 60000) + 1, l.wave_y0 + 3);
    EXPECT_GT(loud.b, 150) << "the burst fills the waveform's height";
    EXPECT_LT(quiet.b, 60) << "silence leaves the band dark";
    const Rgb marker = pixel((int)std::lround(TIMELINE_XOf(l, 45000)), wave_mid);
    EXPECT_GT(marker.r + marker.g + marker.b, 3 * 230) << "the position is white over the waveform";

    frame(120000, 1);
    EXPECT_FALSE(orange(scene(6))) << "the texture follows the scene change";
    EXPECT_TRUE(orange(scene(16))) << "part09";
    const int full = scene(16).r;
    frame(120000, 0.5f);
    EXPECT_NEAR(scene(16).r, full / 2, 20) << "the texture fades with the rest";
    frame(120000, 0);
    EXPECT_EQ(scene(16).r, 0) << "nothing drawn at opacity 0";
    TIMELINE_SetMusic(nullptr, 0);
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
