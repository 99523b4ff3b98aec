// Display modes, screen saver / monitor power-off, adapter query.
#pragma once

struct SYS_List_t;

struct wm_videomode_t {
    int w, h, depth;
    float freq;
};

int dmInit(void);
int dmDone(void);
int dmDesktop(int *w, int *h, int *depth, int *freq);  // the mode read by dmInit

// A new list of newly allocated records, one per mode the system offers, in its order; null when
// there is none. The caller releases records and list (wmFreeVideoModes does both).
SYS_List_t *wmGetVideoModes(void);
void wmFreeVideoModes(SYS_List_t **modes);
int wmSetVideoMode(int w, int h, int depth, int freq);
// Puts the desktop mode back after a switch by wmSetVideoMode; without one it does nothing.
void wmResetVideoMode(void);
// Every full-screen window back to a window, switched mode or not (a switched mode goes back
// with it): for a message that must not be hidden behind the show.
void wmLeaveFullscreen(void);
// The mode requested by wmSetVideoMode, applied when a full-screen window of that size is shown.
int dmPendingMode(int *w, int *h, int *freq);

int dpmsInit(void);
int dpmsEnable(int on);
int dpmsDone(void);

int ddInit(void);
int ddDone(void);
int ddCheckVideoMemory(void);
char *ddGetDriverName(void);  // owned by the caller (free())
