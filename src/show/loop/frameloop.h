// The show's frame loop: clock, sync sampling, frame body, statistics, debug overlay, present.
#pragma once

#include "show/core/clock.h"
#include "show/loop/loop_state.h"

struct wm_window_t;
struct wm_event_t;

struct SHOW_LOOP_T {
    wm_window_t *window;
    int width, height;   // the window's size; a window that is resized is followed
    int *quit;           // set by the window callback
    int *key;            // the last key code of this frame, set by the window callback
    const int *vsync;    // the vertical-sync setting
    void (*body)(void);  // the scene and the overlays of the current PATTERN; may be null
    // The window's own event callback. When given, the loop sees the events first and hands key
    // presses to the transport controls and the left button's presses, drags and releases to the
    // timeline; the callback gets every event as before.
    int (*events)(wm_event_t *event) = nullptr;
    int resizable = 0;  // the window gets a sizing frame
};

// Sets FIS_SCREEN_HEIGHT and SHOW_PICTURE for a window of WIDTH x HEIGHT and the GL viewport to the
// 16:9 picture fitted inside it.
void SHOW_BandViewport(int width, int height);

// One frame's drawing at show time MS, the same live and offline: the window cleared, the band
// viewport, the clock and the sync values for MS, then BODY (may be null). Presents nothing.
void SHOW_DrawFrame(int ms, int width, int height, void (*body)(void));

// Runs frames until *quit is set or the picture time reaches MUSICLENGTH; a frame whose time is past
// the end is neither sampled nor drawn. The picture time comes from the transport; remote commands and
// transport keys are taken at the start of a frame, the timeline is drawn over the picture, and remote
// snapshots read the window once all of it is drawn, before it is shown.
void SHOW_Loop(const SHOW_LOOP_T &loop);

// Creator mode's work in every frame: FRAME before the controls are taken (reloads), OVERLAY after the
// timeline (its messages over the picture). Null for none, as without creator mode.
void SHOW_SetDevHooks(void (*frame)(void), void (*overlay)(void));
