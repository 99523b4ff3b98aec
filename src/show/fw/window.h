// The show's window: settings, window and GL context, its events.
#pragma once
#include "wm/wm.h"

// The window size and mode chosen in the settings step.
extern int FIS_WINDOW_WIDTH, FIS_WINDOW_HEIGHT, FIS_WINDOW_FULLSCREEN;
extern wmHANDLE WINDOW;
extern int WM_QUIT;  // -1 ends the show
extern int WM_KEY;   // last key code
extern int WMMOUSEX, WMMOUSEY;

// Settings step, window and GL context; returns only on success (failures end the process).
void CREATEWINDOW(const char *title, int *w, int *h, int *fs);
void DESTROYWINDOW(void);
int WINDOW_CALLBACK(wm_event_t *event);
