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

extern int FIS_SCREEN_HEIGHT;

// Runs frames until *quit is set or the clock reaches MUSICLENGTH; a frame whose clock is past the
// end is neither sampled nor drawn.
void SHOW_LOOP(const SHOW_LOOP_T &loop);
