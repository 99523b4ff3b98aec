// The transport controls against a hand-driven clock and music: what each key and move does to the
// clock, and that the music always restarts where the clock stands.
#include "show/core/clock.h"
#include "show/loop/debug_overlay.h"
#include "show/loop/transport.h"

#include "wm/wm_keys.h"

#include "live_fake.h"

#include <gtest/gtest.h>

namespace {

using Music = std::vector<std::string>;

// Checks the transport against the fake clock and music from live_fake, which record each music
// call as a string such as "stop" or "play N". The transport state is global, so every test starts
// from FakeShow::start and TearDown re-initialises the transport on the show's IO with 0. The
// helper at() seeks, runs one frame so the restart that seek queued is recorded, then clears the
// record so each case checks only what follows. Restarts of the music are applied in
// TRANSPORT_Frame, so tests run a frame after each move before looking at the music.
class Transport : public ::testing::Test {
protected:
    void SetUp() override { FakeShow::start(); }
    void TearDown() override { TRANSPORT_Init(TRANSPORT_ShowIO(), 0); }
    // Puts the picture at MS, paused or playing, with the music calls so far forgotten.
    static void at(int ms, bool paused)
    {
        TRANSPORT_SetPaused(paused);
        TRANSPORT_Seek(ms);
        // Without this frame the seek's pending restart would be recorded after the clear and leak
        // into the case.
        TRANSPORT_Frame();
        FakeShow::music.clear();
    }
};

TEST_F(Transport, PauseHoldsClockAndMusicTogether)
{
    FakeShow::pass(1500);
    TRANSPORT_SetPaused(true);
    // Pausing stops the music at once, before any frame runs.
    EXPECT_EQ(FakeShow::music, Music{"stop"});
    FakeShow::pass(1000);
    TRANSPORT_Frame();
    // 1500 is the time passed before the pause; the later 1000 ms does not count.
    EXPECT_EQ(TRANSPORT_Now(), 1500) << "the clock holds while paused";
    EXPECT_EQ(FakeShow::music, Music{"stop"}) << "no music starts while paused";
    TRANSPORT_SetPaused(false);
    TRANSPORT_Frame();
    EXPECT_EQ(FakeShow::music, (Music{"stop", "play 1500"})) << "the music resumes where the clock stands";
    FakeShow::pass(100);
    // 1500 plus the 100 ms just passed.
    EXPECT_EQ(TRANSPORT_Now(), 1600);
    TRANSPORT_SetPaused(false);  // already playing: nothing restarts
    TRANSPORT_Frame();
    // Still just "stop" and "play 1500".
    EXPECT_EQ(FakeShow::music.size(), 2u);
}

// Steps move along the grid of 60 frames a second (k x 1000 / 60 whole ms), only while paused.
TEST_F(Transport, StepsLandOnTheFrameGrid)
{
    // Expected times are whole-ms floors of k x 1000 / 60: for example 13716 is frame 823
    // (13716.67) and 13700 is frame 822. At 263999 the next frame would pass the end, so it stays
    // put.
    const struct {
        int from, key, to;
    } cases[] = {
        {0, WM_PERIOD, 16},        {0, WM_COMMA, 0},         {16, WM_PERIOD, 33},         {16, WM_COMMA, 0},
        {17, WM_PERIOD, 33},       {17, WM_COMMA, 16},       {1000, WM_PERIOD, 1016},     {1000, WM_COMMA, 983},
        {13714, WM_PERIOD, 13716}, {13714, WM_COMMA, 13700}, {263999, WM_PERIOD, 263999}, {263999, WM_COMMA, 263983},
    };
    for (const auto &c : cases) {
        at(c.from, true);
        EXPECT_TRUE(TRANSPORT_Key(c.key));
        TRANSPORT_Frame();
        EXPECT_EQ(TRANSPORT_Now(), c.to) << c.from << " key " << c.key;
        EXPECT_TRUE(FakeShow::music.empty()) << "a paused step plays nothing";
    }
    at(5000, false);
    TRANSPORT_Key(WM_PERIOD);
    TRANSPORT_Key(WM_COMMA);
    // No frame is needed here, because a step while playing never moves the clock.
    EXPECT_EQ(TRANSPORT_Now(), 5000) << "steps only while paused";
}

TEST_F(Transport, PatternJumpsGoToPatternStarts)
{
    // Patterns are 6857 ms long, and 13714 is the start of pattern 2. "[" goes to the previous
    // pattern's start even from inside a pattern (15000 to 6857) and stops at 0. "]" goes to the
    // next start, so 261000, in pattern 38 at 260566, cannot go on.
    const struct {
        int from, key, to;
    } cases[] = {
        {13714, WM_RBRACKET, 20571},   {13714, WM_LBRACKET, 6857}, {15000, WM_LBRACKET, 6857},
        {15000, WM_RBRACKET, 20571},   {100, WM_LBRACKET, 0},      {0, WM_RBRACKET, 6857},
        {261000, WM_RBRACKET, 261000},  // pattern 38 is the last
        {261000, WM_LBRACKET, 253709},
    };
    for (bool paused : {true, false}) {
        for (const auto &c : cases) {
            at(c.from, paused);
            TRANSPORT_Key(c.key);
            TRANSPORT_Frame();
            EXPECT_EQ(TRANSPORT_Now(), c.to) << c.from << " key " << c.key;
            // While playing, a jump records a lone "play" with no "stop" before it.
            if (paused || c.to == c.from)
                EXPECT_TRUE(FakeShow::music.empty());
            else
                EXPECT_EQ(FakeShow::music, Music{"play " + std::to_string(c.to)}) << c.from;
        }
    }
}

TEST_F(Transport, LoopRepeatsThePatternUntilToggledOff)
{
    at(15000, false);
    EXPECT_TRUE(TRANSPORT_Key(WM_L));
    int first, last;
    ASSERT_TRUE(TRANSPORT_LoopRange(&first, &last));
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 2);
    for (int round = 0; round < 3; round++) {
        FakeShow::music.clear();
        // frames of 40 ms until one goes back; the one that would pass the end starts the pattern again
        for (int frame = 0; frame < 1000; frame++) {
            const int before = TRANSPORT_Now();
            FakeShow::pass(40);
            TRANSPORT_Frame();
            if (TRANSPORT_Now() < before)
                break;
        }
        // The wrap lands exactly on the pattern start, not on a leftover part of the frame.
        EXPECT_EQ(TRANSPORT_Now(), 13714) << round;
        EXPECT_EQ(FakeShow::music, Music{"play 13714"}) << round;
        EXPECT_EQ(SHOW_PatternOf(TRANSPORT_Now()), 2);
    }
    TRANSPORT_Key(WM_L);
    EXPECT_FALSE(TRANSPORT_LoopRange(&first, &last));
    FakeShow::pass(7000);
    TRANSPORT_Frame();
    // Round 3 ended at 13714, and 13714 + 7000 passes 20571, the end of the looped pattern.
    EXPECT_EQ(TRANSPORT_Now(), 20714) << "the show goes on past the pattern";
}

TEST_F(Transport, LoopRangesAndSeeksOutOfThem)
{
    at(1000, false);
    EXPECT_TRUE(TRANSPORT_Loop(3, 4));
    // 20571 is 3 x 6857.
    EXPECT_EQ(TRANSPORT_Now(), 20571) << "a loop elsewhere starts at its first pattern";
    TRANSPORT_Seek(30000);  // inside
    int first, last;
    EXPECT_TRUE(TRANSPORT_LoopRange(&first, &last));
    TRANSPORT_Seek(40000);  // outside: the loop ends
    EXPECT_FALSE(TRANSPORT_LoopRange(&first, &last));
    const struct {
        int first, last;
        bool ok;
    } cases[] = {{0, 0, true}, {0, 38, true}, {38, 38, true}, {5, 3, false}, {0, 39, false}, {39, 39, false}};
    for (const auto &c : cases)
        EXPECT_EQ(TRANSPORT_Loop(c.first, c.last), c.ok) << c.first << ".." << c.last;
    // The last pattern loops at the show's end instead of ending the show.
    at(263000, false);
    TRANSPORT_Loop(38, 38);
    FakeShow::pass(2000);
    TRANSPORT_Frame();
    // Passing 2000 ms from 263000 would cross the end at 264000, so the clock wraps to 260566,
    // which is 38 x 6857.
    EXPECT_EQ(TRANSPORT_Now(), 260566);
}

TEST_F(Transport, ManyMovesInAFrameRestartTheMusicOnce)
{
    // Twenty seeks before one frame still give a single restart, at the last position.
    for (int ms = 1000; ms <= 20000; ms += 1000)
        TRANSPORT_Seek(ms);
    TRANSPORT_Frame();
    EXPECT_EQ(FakeShow::music, Music{"play 20000"});
}

TEST_F(Transport, SeeksAreClampedToTheShow)
{
    const struct {
        int to, now;
    } cases[] = {{-5, 0}, {0, 0}, {263999, 263999}, {264000, 263999}, {900000, 263999}};
    for (const auto &c : cases) {
        TRANSPORT_Seek(c.to);
        EXPECT_EQ(TRANSPORT_Now(), c.now) << c.to;
    }
}

// A positive offset holds the picture back behind the clock (and the music on it).
TEST_F(Transport, OffsetShiftsThePictureNotTheMusic)
{
    // With an offset of 120 the picture is the clock minus 120, held at 0, so the clock reads 100
    // while the picture shows 0.
    FakeShow::start(120);
    FakeShow::pass(100);
    EXPECT_EQ(TRANSPORT_Now(), 0);
    FakeShow::pass(1020);
    EXPECT_EQ(TRANSPORT_Now(), 1000);
    TRANSPORT_Seek(5000);
    TRANSPORT_Frame();
    // Seeking the picture to 5000 puts the clock, and the music, at 5120.
    EXPECT_EQ(FakeShow::clock, 5120);
    EXPECT_EQ(FakeShow::music, Music{"play 5120"});

    FakeShow::start(-120);
    // A negative offset puts the picture ahead of the clock. Seeking to 0 would need a clock of
    // -120, which is clamped to 0.
    EXPECT_EQ(TRANSPORT_Now(), 120);
    TRANSPORT_Seek(0);
    EXPECT_EQ(FakeShow::clock, 0) << "the clock never goes below 0";
}

TEST_F(Transport, OnlyTransportKeysAreTaken)
{
    for (int key : {WM_SPACE, WM_PERIOD, WM_COMMA, WM_LBRACKET, WM_RBRACKET, WM_L})
        EXPECT_TRUE(TRANSPORT_Key(key)) << key;
    // The debug keys and Q keep their own meaning.
    for (int key :
         {(int)WM_Q, (int)WM_HOME, (int)WM_PAGEUP, (int)WM_PAGEDOWN, (int)WM_LEFT, (int)WM_RIGHT, (int)WM_ESC, 0})
        EXPECT_FALSE(TRANSPORT_Key(key)) << key;
}

TEST_F(Transport, DebugKeysKeepAPausedShowPaused)
{
    at(10000, true);
    // The debug flag lets DEBUG_Keys act; here WM_RIGHT moves the show 1000 ms.
    SHOWDEBUG.FIS_DEBUG = 1;
    DEBUG_Keys(WM_RIGHT);
    DEBUG_Reset();
    TRANSPORT_Frame();
    EXPECT_EQ(TRANSPORT_Now(), 11000);
    EXPECT_TRUE(TRANSPORT_Paused());
    EXPECT_TRUE(FakeShow::music.empty());
}

TEST_F(Transport, TimelineShowsWhilePausedAndFadesAfterAMove)
{
    EXPECT_EQ(TRANSPORT_TimelineAlpha(), 0) << "nothing before the first move";
    TRANSPORT_SetPaused(true);
    FakeShow::pass(10000);
    EXPECT_EQ(TRANSPORT_TimelineAlpha(), 1);
    TRANSPORT_SetPaused(false);
    // The timeline stays fully shown for 2000 ms of wall time after resuming, then fades linearly
    // over 500 ms: 2250 is halfway, so 0.5.
    const struct {
        int after;
        float alpha;
    } cases[] = {{0, 1}, {1999, 1}, {2000, 1}, {2250, 0.5f}, {2500, 0}, {60000, 0}};
    // The fade runs on wall time, which is kept apart from the show clock.
    uint32_t resumed = FakeShow::wall;
    for (const auto &c : cases) {
        FakeShow::wall = resumed + (uint32_t)c.after;
        EXPECT_NEAR(TRANSPORT_TimelineAlpha(), c.alpha, 1e-6) << c.after;
    }
    TRANSPORT_Key(WM_RBRACKET);
    EXPECT_EQ(TRANSPORT_TimelineAlpha(), 1) << "a jump shows it again";
}

TEST_F(Transport, FramesAreCounted)
{
    for (int i = 0; i < 5; i++)
        TRANSPORT_Frame();
    EXPECT_EQ(TRANSPORT_Frames(), 5);
    FakeShow::start();
    // Restarting the show resets the frame count.
    EXPECT_EQ(TRANSPORT_Frames(), 0);
}

}  // namespace
