// Display modes, screen saver / monitor power-off, adapter query.
#pragma once

struct wm_videomode_t {
  int w, h, depth;
  float freq;
};

int dmInit(void);
int dmDone(void);
int dmDesktop(int *w, int *h, int *depth, int *freq);  // the mode read by dmInit

// Newly allocated array of modes (release with wmFreeVideoModes); *count gets its length.
// Null with *count 0 when the system lists none.
wm_videomode_t *wmGetVideoModes(int *count);
void wmFreeVideoModes(wm_videomode_t **modes);
int wmSetVideoMode(int w, int h, int depth, int freq);
void wmResetVideoMode(void);
// The mode requested by wmSetVideoMode, applied when a full-screen window of that size is shown.
int dmPendingMode(int *w, int *h, int *freq);

int dpmsInit(void);
int dpmsEnable(int on);
int dpmsDone(void);

int ddInit(void);
int ddDone(void);
int ddCheckVideoMemory(void);
char *ddGetDriverName(void);  // owned by the caller (free())
