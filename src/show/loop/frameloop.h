// The show's frame loop: clock, sync sampling, frame body, statistics, debug overlay, present.
#pragma once

struct wm_window_t;

struct SHOW_LOOP_T {
    wm_window_t *window;
    int width, height;   // the window's size
    int *quit;           // set by the window callback
    int *key;            // the last key code of this frame, set by the window callback
    const int *vsync;    // the vertical-sync setting
    void (*body)(void);  // the scene and the overlays of the current PATTERN; may be null
};

// Height of the 16:9 band, set by every band viewport.
extern int FIS_SCREEN_HEIGHT;

// Sets FIS_SCREEN_HEIGHT for a window of WIDTH x HEIGHT and the GL viewport to the centred band.
void SHOW_BandViewport(int width, int height);

// One frame's drawing at show time MS, the same live and offline: the window cleared, the band
// viewport, the clock and the sync values for MS, then BODY (may be null). Presents nothing.
void SHOW_DrawFrame(int ms, int width, int height, void (*body)(void));

// Runs frames until *quit is set or the clock reaches MUSICLENGTH; a frame whose clock is past the
// end is neither sampled nor drawn.
void SHOW_LOOP(const SHOW_LOOP_T &loop);
