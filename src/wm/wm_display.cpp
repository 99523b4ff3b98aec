/*
 * Caches the desktop mode read once by dmInit and hands it out through dmDesktop. A mode requested
 * with wmSetVideoMode is recorded as pending, for wmShowWindow to apply when it creates a
 * full-screen window of that size, and a flag notes whether a real switch was asked for so that
 * wmResetVideoMode acts only then. The file also inhibits the screen saver and monitor power-off,
 * remembering the inhibit so dpmsDone can lift it, and opens the adapter query that supplies the
 * adapter's name and memory. All state is file-local, and every system call goes through the
 * backend.
 */
#include "wm/wm_display.h"

#include <cstdio>
#include <cstdlib>

#include "base/error.h"
#include "base/list.h"
#include "base/log.h"
#include "base/mem.h"
#include "wm/wm.h"
#include "wm/wm_backend.h"

namespace {

// Zero until dmInit runs; all four stay 0 if the backend cannot read the desktop mode.
int ScreenWidth, ScreenHeight, ScreenDepth, ScreenFreq;
// Set only when wmSetVideoMode picked a mode other than the desktop's; wmResetVideoMode acts only
// when it is set.
int switch_mode = 0;
// Read by dmPendingMode; the stored freq may be 0, meaning any refresh rate.
bool pending = false;
wmb_mode pending_mode;

int saver_ok, saver_on, dpms_ok, dpms_on;
bool saver_read = false;
bool saver_inhibited = false;

bool adapter_open = false;

}  // namespace

int dmInit(void)
{
    wmb_mode m = {0, 0, 0, 0};
    wmbDesktopMode(&m);
    ScreenWidth = m.w;
    ScreenHeight = m.h;
    ScreenDepth = m.depth;
    ScreenFreq = m.freq;
    SYS_DBG(2, "wm][dm", "Screen size: %dx%d %.2fHz %dbits\n", ScreenWidth, ScreenHeight, (double)ScreenFreq,
            ScreenDepth);
    return 0;
}

int dmDesktop(int *w, int *h, int *depth, int *freq)
{
    *w = ScreenWidth;
    *h = ScreenHeight;
    *depth = ScreenDepth;
    *freq = ScreenFreq;
    return 0;
}

int dmDone(void)
{
    wmResetVideoMode();
    return 0;
}

SYS_List_t *wmGetVideoModes(void)
{
    errClear();
    SYS_List_t *list = nullptr;
    int n = wmbModeCount();
    for (int i = 0; i < n; i++) {
        wmb_mode m;
        // Modes the backend cannot read are skipped, so the list can be shorter than wmbModeCount.
        if (wmbMode(i, &m) != 0)
            continue;
        wm_videomode_t *mode = (wm_videomode_t *)SYS_MemGet(sizeof(wm_videomode_t), "wmGetVideoModes");
        SYS_List_t *longer = mode ? SYS_ListAddLast(list, mode) : nullptr;
        // On any allocation failure, the partial list and its records are released and null is
        // returned with SYS_ERR_NOMEM, so the caller never receives half a list.
        if (!longer) {
            SYS_MemFree(&mode);
            wmFreeVideoModes(&list);
            errSetLastError(SYS_ERR_NOMEM);
            return nullptr;
        }
        *mode = {m.w, m.h, m.depth, (float)m.freq};
        list = longer;
    }
    return list;
}

void wmFreeVideoModes(SYS_List_t **modes)
{
    if (!modes || !*modes)
        return;
    // Frees each record before the list nodes themselves are removed.
    for (SYS_List_t *n = *modes; n; n = n->next)
        SYS_MemFree(&n->data);
    SYS_ListRemove(*modes);
    *modes = nullptr;
}

int wmSetVideoMode(int w, int h, int depth, int freq)
{
    errClear();
    // Example: if the desktop is 1920x1080, depth 32, at 60 and exactly that is requested, the
    // mode is recorded as pending but switch_mode stays 0, so wmResetVideoMode later does nothing.
    if (w == ScreenWidth && h == ScreenHeight && depth == ScreenDepth && freq == ScreenFreq) {
        // nothing to switch, but a full-screen window of this size still covers the desktop
        pending = true;
        pending_mode = {w, h, depth, freq};
        return 0;
    }
    SYS_DBG(2, "wm][dm", "switch to %dx%d (%.2fHz) %d bits\n", w, h, (double)freq, depth);
    int n = wmbModeCount();
    for (int i = 0; i < n; i++) {
        wmb_mode m;
        if (wmbMode(i, &m) != 0)
            continue;
        // A freq of 0 accepts the first listed mode of that size and depth, whatever its refresh
        // rate.
        if (m.w == w && m.h == h && m.depth == depth && (freq == 0 || m.freq == freq)) {
            pending = true;
            pending_mode = {w, h, depth, freq};
            switch_mode = 1;
            return 0;
        }
    }
    SYS_DBG(2, "wm][dm", " ! unable to switch to requested mode.\n");
    errSetLastError(WMERRORUNKNOWNSCREENSIZE);
    return -1;
}

int dmPendingMode(int *w, int *h, int *freq)
{
    if (!pending)
        return -1;
    *w = pending_mode.w;
    *h = pending_mode.h;
    *freq = pending_mode.freq;
    return 0;
}

void wmResetVideoMode(void)
{
    if (!switch_mode)
        return;
    // leaving full screen gives the desktop its own mode back
    wmbLeaveFullscreen();
    // Once pending is cleared, dmPendingMode fails, and later windows are no longer made full
    // screen.
    pending = false;
}

void wmLeaveFullscreen(void)
{
    wmbLeaveFullscreen();
}

int dpmsInit(void)
{
    wmbSaverRead(&saver_ok, &saver_on, &dpms_ok, &dpms_on);
    saver_read = true;
    SYS_DBG(2, "wm][dpms", "ScreenSaver: %d (%d)\n", saver_ok, saver_on);
    SYS_DBG(2, "wm][dpms", "DPMS: %d (%d)\n", dpms_ok, dpms_on);
    return 0;
}

int dpmsEnable(int on)
{
    SYS_DBG(2, "wm][dpms", "ScreenSaver & DPMS %s.\n", on ? "enabled" : "disabled");
    wmbSaverEnable(on);
    saver_inhibited = !on;
    return 0;
}

int dpmsDone(void)
{
    if (saver_read && saver_inhibited) {
        // the inhibit is ours; lifting it restores whatever the user had
        wmbSaverEnable(1);
        saver_inhibited = false;
    }
    return 0;
}

int ddInit(void)
{
    SYS_DBG(2, "wm][ddraw", "lib: %s ...\n", wmGLLibraryName);
    // Failure returns 1 rather than -1; wmInit tests only for 0.
    if (wmbAdapterOpen() != 0) {
        SYS_DBG(2, "wm][ddraw", "...failed\n");
        return 1;
    }
    adapter_open = true;
    SYS_DBG(2, "wm][ddraw", "...loaded.\n");
    return 0;
}

int ddCheckVideoMemory(void)
{
    int mem = adapter_open ? wmbAdapterMemory() : 0;
    SYS_DBG(2, "wm][ddraw", "Total video memory: %d MB\n", mem);
    SYS_DBG(2, "wm][ddraw", "Free video memory: %d MB\n", mem);
    return mem;
}

char *ddGetDriverName(void)
{
    char *vendor = nullptr;
    char *name = adapter_open ? wmbAdapterName(&vendor) : nullptr;
    if (!name) {
        free(vendor);
        // "Unknown" plus its terminator is exactly 8 bytes. The string is still malloc'ed so the
        // caller can free every result the same way, and vendor is freed on this path as well.
        char *unknown = (char *)malloc(8);
        if (unknown)
            snprintf(unknown, 8, "%s", "Unknown");
        return unknown;
    }
    SYS_DBG(2, "wm][ddraw", "Direct3D adapters: %d\n", 1);
    SYS_DBG(2, "wm][ddraw", " - %d: %s (%s)\n", 0, name, vendor ? vendor : "");
    free(vendor);
    return name;
}

int ddDone(void)
{
    errClear();
    if (adapter_open)
        wmbAdapterClose();
    SYS_DBG(2, "wm][ddraw", "%s: %d\n", "glLib", adapter_open ? 1 : 0);
    adapter_open = false;
    return 0;
}
