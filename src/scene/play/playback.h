// The scene player's clock: the scene frame at a wall-clock time, with pause, frame steps and
// restart; the animation loops over the scene's frames. No GL, no window.
#pragma once

struct PLAYBACK {
    int FRAMES;  // loop length, at least 1
    float FPS;   // scene frames a second, above 0
    bool PAUSED;
    double ORIGIN;  // ms at which the clock stood at FRAME0
    float FRAME0;
};

// Starts at frame 0, playing. FRAMES below 1 count as 1, FPS not above 0 as 30.
void PLAYBACK_Start(PLAYBACK &P, int FRAMES, float FPS, double NOW);
// The frame at NOW, in 0 .. FRAMES.
float PLAYBACK_Frame(const PLAYBACK &P, double NOW);
// Pause and resume; the frame does not jump.
void PLAYBACK_Pause(PLAYBACK &P, double NOW);
// Pauses (if playing) and moves to the whole frame DELTA frames away, wrapping round the loop.
void PLAYBACK_Step(PLAYBACK &P, int DELTA, double NOW);
// Back to frame 0, keeping the paused state.
void PLAYBACK_Restart(PLAYBACK &P, double NOW);
