/*
 * Answers each native backend call from the one global FakeBackend record, so a test sets its
 * fields beforehand and reads its counters afterward. Most display calls do nothing; start-up,
 * mode queries, window creation and leaving full screen read or update the record.
 */
#include "fake_backend.h"

FakeBackend fake;

int wmbInit(void)
{
    return fake.init_result;
}
void wmbDone(void)
{}
const char *wmbError(void)
{
    return "fake backend";
}

int wmbDesktopMode(wmb_mode *mode)
{
    *mode = fake.desktop;
    return 0;
}

int wmbModeCount(void)
{
    return (int)fake.modes.size();
}

// An index that is negative or at or past the list's size returns -1 and leaves *mode untouched.
int wmbMode(int index, wmb_mode *mode)
{
    if (index < 0 || index >= (int)fake.modes.size())
        return -1;
    *mode = fake.modes[index];
    return 0;
}

int wmbCreate(wm_window_t *win, const wmb_mode *fs)
{
    // WMB_NO_WINDOW fails before any handle is set. Every other failure code sets the handle but
    // not HGL, so the caller is left with a partly made window to tear down through wmbDestroy.
    if (fake.create_result == WMB_NO_WINDOW)
        return WMB_NO_WINDOW;
    win->handle = win;  // any unique non-null value will do
    if (fake.create_result != 0)
        return fake.create_result;
    win->HGL = win;
    // Counted only when creation succeeds and a full-screen mode was passed.
    if (fs)
        fake.fullscreen_creates++;
    return 0;
}

void wmbDestroy(wm_window_t *win)
{
    win->handle = nullptr;
    win->HGL = nullptr;
}

void wmbShow(wm_window_t *)
{}
void wmbHide(wm_window_t *)
{}
void wmbSetTitle(wm_window_t *)
{}
void wmbSetBordered(wm_window_t *, int)
{}
void wmbSetResizable(wm_window_t *, int)
{}
void wmbSetGeometry(wm_window_t *)
{}
void wmbLeaveFullscreen(void)
{
    // Counted so a test can tell how many resets restored the desktop mode.
    fake.leave_fullscreen++;
}
void wmbShowCursor(int)
{}
int wmbMakeCurrent(wm_window_t *)
{
    return 0;
}
void wmbSwap(wm_window_t *)
{}
void wmbPump(void (*)(wm_event_t *))
{}

void *wmbGetProcAddress(const char *)
{
    return nullptr;
}
int wmbHasSwapControl(void)
{
    return 0;
}
int wmbSetSwapInterval(int)
{
    return -1;
}

void wmbSaverRead(int *saver_ok, int *saver_on, int *dpms_ok, int *dpms_on)
{
    *saver_ok = *saver_on = *dpms_ok = *dpms_on = 0;
}
void wmbSaverEnable(int)
{}

int wmbAdapterOpen(void)
{
    return 1;
}
char *wmbAdapterName(char **vendor)
{
    *vendor = nullptr;
    return nullptr;
}
int wmbAdapterMemory(void)
{
    return 0;
}
void wmbAdapterClose(void)
{}
