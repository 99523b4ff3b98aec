// Seeking with the mouse on the timeline, against a hand-driven clock and music: where a click lands,
// and that a drag moves the picture at once and the music once, on release.
#include "show/core/clock.h"
#include "show/loop/timeline.h"
#include "show/loop/transport.h"

#include "live_fake.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Music = std::vector<std::string>;

constexpr int W = 1280, H = 720;

class TimelineMouse : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakeShow::start();
        TIMELINE_MouseReset();
        TIMELINE_SetAlwaysOn(false);
    }
    void TearDown() override
    {
        TIMELINE_MouseReset();
        TIMELINE_SetAlwaysOn(false);
        TRANSPORT_Init(TRANSPORT_ShowIO(), 0);
    }
    const TIMELINE_LAYOUT l = TIMELINE_Layout(W, H);
    const int bar_y = (l.bar_y0 + l.bar_y1) / 2;
    // Show time per pixel column of the bar.
    const double ms_per_px = (double)MUSICLENGTH / (l.right - l.left);
    // The column that show time MS is drawn in.
    int column(int ms) const { return (int)std::floor(TIMELINE_XOf(l, ms)); }
    // Puts the picture at MS, paused or playing, with the music calls so far forgotten.
    static void at(int ms, bool paused)
    {
        TRANSPORT_SetPaused(paused);
        TRANSPORT_Seek(ms);
        TRANSPORT_Frame();
        FakeShow::music.clear();
    }
    static void click(int x, int y)
    {
        TIMELINE_Mouse(TIMELINE_PRESS, x, y, W, H);
        TIMELINE_Mouse(TIMELINE_RELEASE, x, y, W, H);
        TRANSPORT_Frame();
    }
};

TEST_F(TimelineMouse, HitMapsTheBarOntoTheShow)
{
    const struct {
        int x, y;
        int ms;  // -1: no hit; else the time within a column
    } cases[] = {
        {column(0), bar_y, 0},
        {column(100000), bar_y, 100000},
        {column(100000), l.bar_y0, 100000},      // the pattern numbers' row is on the bar
        {column(100000), l.bar_y1 - 1, 100000},  // and the notes' last row
        {column(263000), bar_y, 263000},
        {0, bar_y, 0},                       // left of the bar: its start
        {W - 1, bar_y, MUSICLENGTH - 1},     // right of it: the end
        {column(100000), l.bar_y0 - 1, -1},  // the text line
        {column(100000), l.bar_y1, -1},      // the margin below
        {column(100000), 10, -1},            // the picture
        {column(100000), H + 5, -1},         // below the window
        {-1, bar_y, -1},
        {W, bar_y, -1},
    };
    for (const auto &c : cases) {
        const int ms = TIMELINE_Hit(c.x, c.y, W, H);
        if (c.ms < 0)
            EXPECT_EQ(ms, -1) << c.x << "," << c.y;
        else
            EXPECT_NEAR(ms, c.ms, ms_per_px) << c.x << "," << c.y;
    }
}

// A click seeks: the music restarts once where the picture went when playing, not at all when paused.
TEST_F(TimelineMouse, ClickSeeksToTheTimeUnderIt)
{
    const struct {
        bool paused;
        int from, to;
    } cases[] = {{true, 5000, 100000}, {true, 200000, 0}, {false, 5000, 150000}, {false, 250000, 13714}};
    for (const auto &c : cases) {
        at(c.from, c.paused);
        click(column(c.to), bar_y);
        EXPECT_NEAR(TRANSPORT_Now(), c.to, ms_per_px) << c.to;
        EXPECT_EQ(TRANSPORT_Paused(), c.paused);
        if (c.paused)
            EXPECT_TRUE(FakeShow::music.empty()) << c.to;
        else
            EXPECT_EQ(FakeShow::music, (Music{"stop", "play " + std::to_string(TRANSPORT_Now())})) << c.to;
    }
}

// Off the bar, or while the timeline does not show, a click is not the timeline's and moves nothing;
// always on, the timeline takes it while playing too.
TEST_F(TimelineMouse, ClickOffTheBarOrUnseenDoesNothing)
{
    const struct {
        bool paused;
        int x, y;
    } cases[] = {{true, column(100000), 10},
                 {true, column(100000), l.text_y},
                 {true, -3, bar_y},
                 {false, column(100000), bar_y}};  // playing, no move yet: nothing shows
    for (const auto &c : cases) {
        FakeShow::start();
        if (c.paused)
            at(5000, true);
        else
            FakeShow::pass(5000);
        EXPECT_FALSE(TIMELINE_Mouse(TIMELINE_PRESS, c.x, c.y, W, H)) << c.x << "," << c.y;
        EXPECT_FALSE(TIMELINE_Mouse(TIMELINE_MOVE, c.x, c.y, W, H));
        EXPECT_FALSE(TIMELINE_Mouse(TIMELINE_RELEASE, c.x, c.y, W, H));
        TRANSPORT_Frame();
        EXPECT_EQ(TRANSPORT_Now(), 5000) << c.x << "," << c.y;
        EXPECT_TRUE(FakeShow::music.empty());
    }
    TIMELINE_SetAlwaysOn(true);
    EXPECT_EQ(TIMELINE_Alpha(), 1);
    click(column(100000), bar_y);
    EXPECT_NEAR(TRANSPORT_Now(), 100000, ms_per_px) << "always on: taken while playing";
}

// While dragging, the picture follows every move (the clock runs on from there) and the music is silent;
// the release restarts it once where the picture is. Moves past the bar's ends clamp.
TEST_F(TimelineMouse, DragScrubsThePictureAndTheMusicFollowsOnRelease)
{
    at(5000, false);
    ASSERT_TRUE(TIMELINE_Mouse(TIMELINE_PRESS, column(50000), bar_y, W, H));
    EXPECT_TRUE(TRANSPORT_Scrubbing());
    const struct {
        int x, y;
        int ms;
    } moves[] = {{column(60000), bar_y, 60000},
                 {column(90000), 5, 90000},  // far above the bar: still dragging
                 {W + 200, bar_y, MUSICLENGTH - 1},
                 {-50, bar_y, 0},
                 {column(30000), bar_y, 30000}};
    for (const auto &m : moves) {
        EXPECT_TRUE(TIMELINE_Mouse(TIMELINE_MOVE, m.x, m.y, W, H));
        TRANSPORT_Frame();
        EXPECT_NEAR(TRANSPORT_Now(), m.ms, ms_per_px) << m.x;
        FakeShow::pass(40);
        TRANSPORT_Frame();
        EXPECT_NEAR(TRANSPORT_Now(), std::min(m.ms + 40, MUSICLENGTH), ms_per_px) << "the clock runs on";
    }
    EXPECT_EQ(FakeShow::music, Music{"stop"}) << "silent while dragging";
    EXPECT_EQ(TRANSPORT_TimelineAlpha(), 1) << "a drag keeps the timeline up";
    EXPECT_TRUE(TIMELINE_Mouse(TIMELINE_RELEASE, column(120000), bar_y, W, H));
    EXPECT_FALSE(TRANSPORT_Scrubbing());
    TRANSPORT_Frame();
    EXPECT_NEAR(TRANSPORT_Now(), 120000, ms_per_px);
    EXPECT_EQ(FakeShow::music, (Music{"stop", "play " + std::to_string(TRANSPORT_Now())}));
    TRANSPORT_Frame();
    EXPECT_EQ(FakeShow::music.size(), 2u) << "one restart";
    EXPECT_FALSE(TIMELINE_Mouse(TIMELINE_MOVE, column(5000), bar_y, W, H)) << "the drag is over";
}

// Paused, a drag moves the picture and never the music; the show stays paused.
TEST_F(TimelineMouse, DragWhilePausedPlaysNothing)
{
    at(5000, true);
    TIMELINE_Mouse(TIMELINE_PRESS, column(50000), bar_y, W, H);
    TIMELINE_Mouse(TIMELINE_MOVE, column(70000), bar_y, W, H);
    TRANSPORT_Frame();
    EXPECT_NEAR(TRANSPORT_Now(), 70000, ms_per_px);
    TIMELINE_Mouse(TIMELINE_RELEASE, column(80000), bar_y, W, H);
    TRANSPORT_Frame();
    FakeShow::pass(1000);
    EXPECT_NEAR(TRANSPORT_Now(), 80000, ms_per_px);
    EXPECT_TRUE(TRANSPORT_Paused());
    EXPECT_TRUE(FakeShow::music.empty());
}

// A loop that wraps while the drag is inside it does not restart the music before the release.
TEST_F(TimelineMouse, LoopWrapDuringADragWaitsForTheRelease)
{
    at(15000, false);
    TRANSPORT_Loop(2, 2);
    FakeShow::music.clear();
    TIMELINE_Mouse(TIMELINE_PRESS, column(20000), bar_y, W, H);
    FakeShow::pass(1000);
    TRANSPORT_Frame();
    EXPECT_NEAR(TRANSPORT_Now(), 13714, 1) << "wrapped";
    EXPECT_EQ(FakeShow::music, Music{"stop"});
    TIMELINE_Mouse(TIMELINE_RELEASE, column(14000), bar_y, W, H);
    TRANSPORT_Frame();
    EXPECT_EQ(FakeShow::music, (Music{"stop", "play " + std::to_string(TRANSPORT_Now())}));
    int first, last;
    EXPECT_TRUE(TRANSPORT_LoopRange(&first, &last)) << "scrubbing inside the loop keeps it";
}

}  // namespace
