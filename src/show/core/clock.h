// The show clock values derived from the framework clock each frame.
#pragma once

#include <cstdio>

constexpr int MUSICLENGTH = 264000;  // ms, the length of the show
constexpr int PATTERN_MS = 6857;     // four bars at 140 bpm

// The clock's whole state, one object read directly by the frame's hot paths. SHOW_SetClock,
// SHOW_FrameStats and SHOW_ClockReset write it; the scenes also write TIME3.
struct SHOW_CLOCK_STATE {
    int TIME = 0;     // show time in ms
    int TIME2 = 0;    // TIME in ten-thousandths of a pattern
    int TIME3 = 0;    // a scene's local TIME2 (set by the scenes)
    int PATTERN = 0;  // TIME div 6857
    int ROW = 0;      // sixteenth step 0 .. 63 inside the pattern
    // Frame-rate statistics, updated once per frame at TIME.
    int FRAMES = 0;
    int FPSTIME = 0;
    char FPS[32] = "0";
    char FPSSTR[48] = "FPS : [0]";
};
extern SHOW_CLOCK_STATE CLOCK;

// Back to the start values above (time 0, no frames counted).
void SHOW_ClockReset();

// Sets TIME and derives TIME2, PATTERN and ROW from it.
void SHOW_SetClock(int ms);
// PATTERN and ROW of a show time, as SHOW_SetClock derives them.
int SHOW_PatternOf(int ms);
int SHOW_RowOf(int ms);
// The first show time at PATTERN and ROW, or -1 when that row is not inside the show.
int SHOW_RowStart(int pattern, int row);

// Height of the centred 16:9 band for a window width: width / 16 x 9 rounded half to even, the one
// rounding of every band in the show.
int SHOW_BandHeight(int windowWidth);
// Distance of that band from the bottom of a window of the given height.
int SHOW_BandOffset(int windowHeight, int bandHeight);

// Where the 16:9 picture goes in a window, in GL's pixel terms (x, y from the bottom left).
struct SHOW_BOX {
    int x, y, w, h;
};
// The picture fitted inside the window: the full width with bars above and below when the window is
// narrower than 16:9 (the band above), the full height with bars left and right when it is wider.
SHOW_BOX SHOW_FitBox(int windowWidth, int windowHeight);

// Counts a frame at time; FPS and FPSSTR give the rate over the last 200 ms or more.
void SHOW_FrameStats(int time);
void SHOW_ResetFrameStats();

// Writes "TIME ROW PATTERN" as one line and flushes it (the Q key).
void SHOW_PrintPosition(FILE *out);
