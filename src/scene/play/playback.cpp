// The scene player's clock.
#include "scene/play/playback.h"

#include <cmath>

namespace {

float wrap(double frame, int frames)
{
    double f = std::fmod(frame, double(frames));
    // std::fmod keeps the sign of the frame, so a step back before 0 is moved into the loop: -1
    // over 10 frames gives 9.
    if (f < 0)
        f += frames;
    return float(f);
}

}  // namespace

void PLAYBACK_Start(PLAYBACK &P, int FRAMES, float FPS, double NOW)
{
    P.FRAMES = FRAMES < 1 ? 1 : FRAMES;
    P.FPS = FPS > 0 && std::isfinite(FPS) ? FPS : 30;
    P.PAUSED = false;
    P.ORIGIN = NOW;
    P.FRAME0 = 0;
}

float PLAYBACK_Frame(const PLAYBACK &P, double NOW)
{
    // Milliseconds become scene frames: 500 ms at 30 FPS is 15 frames.
    double run = P.PAUSED ? 0 : (NOW - P.ORIGIN) * P.FPS / 1000.0;
    return wrap(P.FRAME0 + run, P.FRAMES);
}

void PLAYBACK_Pause(PLAYBACK &P, double NOW)
{
    // Read before PAUSED flips, so pausing freezes the running frame and resuming starts from the
    // frozen one.
    P.FRAME0 = PLAYBACK_Frame(P, NOW);
    P.ORIGIN = NOW;
    P.PAUSED = !P.PAUSED;
}

void PLAYBACK_Step(PLAYBACK &P, int DELTA, double NOW)
{
    if (!P.PAUSED)
        PLAYBACK_Pause(P, NOW);
    // Snaps to a whole frame before stepping.
    P.FRAME0 = wrap(std::floor(P.FRAME0) + DELTA, P.FRAMES);
    P.ORIGIN = NOW;
}

void PLAYBACK_Restart(PLAYBACK &P, double NOW)
{
    P.FRAME0 = 0;
    P.ORIGIN = NOW;
}
