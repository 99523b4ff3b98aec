// The seam between the window manager's logic and one native backend (SDL2 today).
// Every function works on the record's native fields only; error codes are set by the caller.
#pragma once
#include "wm/wm_window.h"

struct wmb_mode {
    int w, h, depth, freq;
};

int wmbInit(void);  // video service up; 0 or -1
void wmbDone(void);
const char *wmbError(void);

int wmbDesktopMode(wmb_mode *mode);
int wmbModeCount(void);
int wmbMode(int index, wmb_mode *mode);

// Failures of wmbCreate: the native window, then each step of making its GL context.
enum {
    WMB_NO_WINDOW = -1,       // the native window cannot be made
    WMB_NO_FORMAT = -2,       // no pixel format meets the request
    WMB_FORMAT_NOT_SET = -3,  // the pixel format cannot be set
    WMB_NO_CONTEXT = -4,      // the GL context cannot be created
    WMB_NOT_CURRENT = -5      // the new context cannot be made current
};

// Native window and GL context for the record; fs non-null makes it full screen in that mode.
// Returns 0 or a WMB_* failure; after a GL failure the caller takes the window down (wmbDestroy).
int wmbCreate(wm_window_t *win, const wmb_mode *fs);
void wmbDestroy(wm_window_t *win);
void wmbShow(wm_window_t *win);
void wmbHide(wm_window_t *win);
void wmbSetTitle(wm_window_t *win);
void wmbSetBordered(wm_window_t *win, int bordered);
void wmbSetResizable(wm_window_t *win, int resizable);
void wmbSetGeometry(wm_window_t *win);
// Every full-screen window back to a window (and the desktop to its mode); touches no record.
void wmbLeaveFullscreen(void);
void wmbShowCursor(int show);
int wmbMakeCurrent(wm_window_t *win);
void wmbSwap(wm_window_t *win);

// Drains the native queue; every translated event goes to deliver().
void wmbPump(void (*deliver)(wm_event_t *event));

void *wmbGetProcAddress(const char *name);
int wmbHasSwapControl(void);
int wmbSetSwapInterval(int interval);

// Screen saver and monitor power-off: read (ok flags tell whether a read worked) and inhibit.
void wmbSaverRead(int *saver_ok, int *saver_on, int *dpms_ok, int *dpms_on);
void wmbSaverEnable(int on);

// Adapter name (malloc'ed, null when unknown) and video memory in MiB (0 when unknown).
int wmbAdapterOpen(void);
char *wmbAdapterName(char **vendor);
int wmbAdapterMemory(void);
void wmbAdapterClose(void);

// From the logic to the backend: the OpenGL library wmInit opened, null outside wmInit/wmDone.
void *wmGLLibrary(void);
