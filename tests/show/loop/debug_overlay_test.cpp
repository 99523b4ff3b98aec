/*
 * Tests the debug overlay and the frame statistics. DEBUG_Compose turns the show clock, the adapt
 * state and the global SYNC track values into text lines placed by x and y. DEBUG_KeyAction maps a
 * key to a clock adjustment, and DEBUG_Keys applies it to the timer. SHOW_FrameStats and
 * SHOW_PrintPosition report the frame rate and the position. Cases reset the global SYNC, adapt,
 * frame-stat and timer state they change, because every case shares it.
 */
#include "show/core/adapt.h"
#include "show/core/clock.h"
#include "show/loop/debug_overlay.h"
#include "show/core/sync.h"

#include "base/timer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(DebugOverlay, ComposesClockLineAndBars)
{
    SYNC_Reset();
    SHOW_ClockReset();
    SHOW_SetClock(13714);
    SYNC.TRACKS[0] = 0.5f;   // 8 characters
    SYNC.TRACKS[3] = 5.0f;   // longer than the row: the whole row
    SYNC.TRACKS[4] = -1.0f;  // nothing
    SYNC.TRACKS[19] = 1.0f;
    SYNC.TRACKNOTE[0] = 61;
    SYNC.TRACKS[41] = 0.03f;  // round(0.48) = 0
    SYNC.WUB = 1.5f;          // overlapping spikes: a bar longer than 16
    DEBUG_LINE lines[DEBUG_LINES];
    ASSERT_EQ(DEBUG_Compose(lines), DEBUG_LINES);

    EXPECT_EQ(lines[0].y, 1);
    EXPECT_STREQ(lines[0].text, "13714 20000 frame : 342 FPS : [0] 0 / 2");
    // Live play adds what its frames are drawn with.
    ADAPT_Reset();
    ADAPT.ON = 1;
    ADAPT_Init(&ADAPT.CTL, 0, ADAPT_FAST, 70);
    DEBUG_Compose(lines);
    EXPECT_STREQ(lines[0].text, "13714 20000 frame : 342 FPS : [0] 0 / 2  70% fast");
    ADAPT_Reset();
    DEBUG_Compose(lines);
    struct {
        int line, y;
        const char *text;
    } cases[] = {
        {1, 3, "0 ========"},
        {4, 6, "3 ===================================="},
        {5, 7, "4 "},
        {17, 19, "16 "},
        {18, 22, "19-61 ################"},
        {40, 44, "41-0 "},
        {41, 2, "41 ========================"},
    };
    for (auto c : cases) {
        EXPECT_EQ(lines[c.line].x, 1);
        EXPECT_EQ(lines[c.line].y, c.y) << c.line;
        EXPECT_STREQ(lines[c.line].text, c.text) << c.line;
    }
    SYNC_Reset();
}

TEST(DebugOverlay, KeysMoveTheClock)
{
    struct {
        int key, action, adjust;
    } cases[] = {{100, 1, -1000}, {98, 1, 1000}, {32, 2, 0}, {33, 1, 7500},
                 {54, 1, -7500},  {39, 0, 0},    {0, 0, 0},  {1, 0, 0}};
    for (auto c : cases) {
        // Seeded with a non-zero value so that a key with action 0 shows that DEBUG_KeyAction
        // clears the adjustment instead of leaving it.
        int adjust = 12345;
        EXPECT_EQ(DEBUG_KeyAction(c.key, &adjust), c.action) << c.key;
        EXPECT_EQ(adjust, c.adjust) << c.key;
    }
}

uint32_t fakeNow;
uint32_t fakeSource()
{
    return fakeNow;
}

TEST(DebugOverlay, KeysActOnTheFrameworkClock)
{
    // SYS_TimerGet reads through this source, so the test sets the time by hand. A reset at 50000
    // and then 10000 more make the clock start at 10000.
    SYS_TimerSetSource(fakeSource);
    fakeNow = 50000;
    SYS_TimerReset();
    fakeNow += 10000;
    struct {
        int debug, key;
        uint32_t clock;
    } cases[] = {
        {1, 100, 11000}, {1, 54, 18500}, {1, 98, 17500}, {1, 33, 10000}, {0, 100, 10000},  // debug off: nothing moves
        {1, 39, 10000},                                                                    // Q is not a debug key
        {1, 33, 2500},   {1, 33, 0},  // back past the start: restarts at 0
        {1, 100, 1000},  {1, 32, 0},
    };
    // The clock moves against the adjustment DEBUG_KeyAction reports: key 100 gives -1000 and
    // takes 10000 to 11000. Key 33 from 2500 would go below zero and lands on 0 instead.
    for (auto c : cases) {
        SHOWDEBUG.FIS_DEBUG = c.debug;
        DEBUG_Keys(c.key);
        EXPECT_EQ(SYS_TimerGet(), c.clock) << "key " << c.key;
    }
    DEBUG_Reset();
    SYS_TimerSetSource(nullptr);
}

TEST(FrameStats, RateEvery200ms)
{
    SHOW_ResetFrameStats();
    EXPECT_STREQ(CLOCK.FPSSTR, "FPS : [0]");
    for (int t = 10; t < 200; t += 10)
        SHOW_FrameStats(t);
    EXPECT_STREQ(CLOCK.FPS, "0");
    SHOW_FrameStats(200);  // 20 frames in 200 ms
    EXPECT_STREQ(CLOCK.FPS, "100.00");
    EXPECT_STREQ(CLOCK.FPSSTR, "FPS : [100.00]");
    EXPECT_EQ(CLOCK.FRAMES, 0);
    EXPECT_EQ(CLOCK.FPSTIME, 200);
    // Ten frames 30 ms apart. The one at 410 is the first at least 200 ms after 200, so the rate
    // is 7 frames over 210 ms, which is 33.33. No later call reaches 610.
    for (int t = 230; t <= 500; t += 30)
        SHOW_FrameStats(t);
    EXPECT_STREQ(CLOCK.FPS, "33.33");
}

TEST(FrameStats, PositionLine)
{
    SHOW_SetClock(20571 + 107 * 5);
    char buf[64] = {};
    // The zeroed buffer behind this memory stream keeps the printed text terminated after fclose.
    // The clock here is 20571 + 535 = 21106.
    FILE *f = fmemopen(buf, sizeof buf, "w");
    ASSERT_NE(f, nullptr);
    SHOW_PrintPosition(f);
    std::fclose(f);
    EXPECT_STREQ(buf, "21106 4 3\n");
}

}  // namespace
