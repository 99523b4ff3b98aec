// The show's window: settings, window and GL context, its events.
#pragma once
#include "wm/wm.h"

// The window's whole state, one object: the size and mode chosen in the settings step, the window,
// and what its events left (read by the frame loop directly).
struct SHOW_WINDOW_STATE {
    int FIS_WINDOW_WIDTH = 800, FIS_WINDOW_HEIGHT = 600, FIS_WINDOW_FULLSCREEN = 0;
    wmHANDLE WINDOW = nullptr;
    int WM_QUIT = 0;  // -1 ends the show
    int WM_KEY = 0;   // last key code
    int WMMOUSEX = 0, WMMOUSEY = 0;
};
extern SHOW_WINDOW_STATE WIN;

// Back to the values above; forgets the window, so destroy it first (for tests).
void SHOW_WindowReset(void);

// Settings step, window and GL context; returns only on success (failures end the process).
void CREATEWINDOW(const char *title, int *w, int *h, int *fs);
void DESTROYWINDOW(void);
int WINDOW_CALLBACK(wm_event_t *event);
