// The window record behind wmHANDLE; shared by the window manager's units only.
#pragma once
#include "wm/wm.h"

struct wm_window_t {
    void *handle;  // native window, null until shown
    int x, y, w, h;
    int fullscreen;
    int FSAA;
    int show;
    int hideTitle;
    int resizeable;
    unsigned style;
    int hide_mouse;
    int prev_mouse_x, prev_mouse_y;
    int left_button, middle_button, right_button;
    void *HGL;  // GL context
    wm_callback_t callback;
    char *title;
    intptr_t param;
    int closing;        // wmDestroyWindow under way: a destroy from the close callback waits for it
    wm_window_t *next;  // wmWindowList, newest first
};

// Newest first; the backend walks it to find a window by its native handle.
wm_window_t *wmWindowList(void);
