// The show clock values derived from the framework clock each frame.
#pragma once

#include <cstdio>

constexpr int MUSICLENGTH = 264000;  // ms, the length of the show
constexpr int PATTERN_MS = 6857;     // four bars at 140 bpm

extern int TIME;     // show time in ms
extern int TIME2;    // TIME in ten-thousandths of a pattern
extern int TIME3;    // a scene's local TIME2 (set by the scenes)
extern int PATTERN;  // TIME div 6857
extern int ROW;      // sixteenth step 0 .. 63 inside the pattern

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

// Frame-rate statistics, updated once per frame at TIME.
extern int FRAMES;
extern int FPSTIME;
extern char FPS[32];
extern char FPSSTR[48];
void SHOW_FrameStats(int time);
void SHOW_ResetFrameStats();

// Writes "TIME ROW PATTERN" as one line and flushes it (the Q key).
void SHOW_PrintPosition(FILE *out);
