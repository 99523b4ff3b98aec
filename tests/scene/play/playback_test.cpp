// The player's clock: real time, pause, frame steps, restart and the loop.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/play/playback.h"

namespace {

TEST(Playback, StepsOfAUserSession)
{
    PLAYBACK p;
    PLAYBACK_Start(p, 100, 25, 1000);
    // One row per action at a wall time (ms); the frame shown right after it.
    enum Act { NONE, PAUSE, FWD, BACK, RESTART };
    const struct {
        double at;
        Act act;
        float frame;
    } steps[] = {
        {1000, NONE, 0},  {1400, NONE, 10}, {5000, NONE, 0},  // 125 frames: round the 100-frame loop
        {5200, NONE, 5},  {5200, PAUSE, 5}, {9000, NONE, 5},  // paused: time passes, the frame stays
        {9000, FWD, 6},   {9100, FWD, 7},   {9200, BACK, 6},  {9300, RESTART, 0},
        {9300, BACK, 99}, {9400, FWD, 0},   {9500, PAUSE, 0}, {9540, NONE, 1},  // playing again from where it stood
        {9560, FWD, 2},   {9800, NONE, 2},                                      // a step while playing pauses
    };
    for (const auto &s : steps) {
        switch (s.act) {
        case PAUSE: PLAYBACK_Pause(p, s.at); break;
        case FWD: PLAYBACK_Step(p, 1, s.at); break;
        case BACK: PLAYBACK_Step(p, -1, s.at); break;
        case RESTART: PLAYBACK_Restart(p, s.at); break;
        case NONE: break;
        }
        EXPECT_NEAR(PLAYBACK_Frame(p, s.at), s.frame, 1e-3) << "at " << s.at << " action " << s.act;
    }
}

TEST(Playback, UnusableLengthAndRateFallBack)
{
    const struct {
        int frames;
        float fps;
        float frameAfterOneSecond;
    } cases[] = {{0, 30, 0}, {-5, 30, 0}, {100, 0, 30}, {100, -1, 30}, {100, NAN, 30}};
    for (const auto &c : cases) {
        PLAYBACK p;
        PLAYBACK_Start(p, c.frames, c.fps, 0);
        EXPECT_NEAR(PLAYBACK_Frame(p, 1000), c.frameAfterOneSecond, 1e-3) << c.frames << " " << c.fps;
    }
}

}  // namespace
