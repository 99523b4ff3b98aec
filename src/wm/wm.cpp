/*
 * Keeps every window record on one singly linked list and drives the native backend through it.
 * wmInit brings up the backend, opens the OpenGL library, resolves two GL query functions and
 * starts the adapter, screen-saver and display services; wmDone destroys every open window and
 * then undoes the rest. wmCreateWindow makes only a record, wmShowWindow makes the native window
 * and its context on its first call, and wmDestroyWindow tells the callback before tearing the
 * window down. wmOptions answers screen queries itself and passes per-window options to
 * window_option, while wmHandleEvents hands deliver to the backend pump so native events reach
 * each window's callback.
 */
#include "wm/wm.h"

#include <cstdlib>
#include <cstring>

#include "base/error.h"
#include "base/log.h"
#include "base/mem.h"
#include "base/dl.h"
#include "wm/wm_backend.h"
#include "wm/wm_display.h"

namespace {

// GL names as the driver spells them; the window manager logs the driver's abilities itself.
typedef const unsigned char *(*GetStringFn)(unsigned);
typedef void (*GetIntegervFn)(unsigned, int *);

// Head of the record list; wmCreateWindow inserts at the front, so the list runs newest first. The
// backend walks it through wmWindowList to map native events back to records.
wm_window_t *window_list = nullptr;
// Non-null only between a successful open in wmInit and release_gl; the backend reads it through
// wmGLLibrary.
void *gl_lib = nullptr;
GetStringFn wm_glGetString = nullptr;
GetIntegervFn wm_glGetIntegerv = nullptr;
// Adapter name from ddGetDriverName, owned here and freed by wmDone; vcard_mem is in MiB, 0 when
// the adapter could not be queried.
char *vcard_name = nullptr;
int vcard_mem = 0;
// True from the end of a successful wmInit until wmDone; it gates the exit handler and the GL
// services at the end of the file.
bool inited = false;
// atexit offers no way to unregister a handler, so it is registered at most once per process even
// across repeated wmInit/wmDone pairs.
bool atexit_set = false;

// style bits kept for the record; the backend reads hideTitle/resizeable directly
enum : unsigned {
    WS_POPUP = 0x80000000u,
    WS_VISIBLE = 0x10000000u,
    WS_CAPTION = 0x00C00000u,
    WS_SYSMENU = 0x00080000u,
    WS_THICKFRAME = 0x00040000u,
    WS_MINIMIZEBOX = 0x00020000u
};
// Set or cleared as a whole by set_title_style; every new record starts with all of it set.
const unsigned kTitleBits = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;

// Returns an empty string when the entry point is unresolved or the driver returns null, so the
// log never receives a null %s.
const char *gl_string(unsigned name)
{
    const unsigned char *s = wm_glGetString ? wm_glGetString(name) : nullptr;
    return s ? (const char *)s : "";
}

// 0 when glGetIntegerv is unresolved; otherwise whatever the driver writes into v.
int gl_int(unsigned name)
{
    int v = 0;
    if (wm_glGetIntegerv)
        wm_glGetIntegerv(name, &v);
    return v;
}

// These queries need a current context, so this runs only after wmShowWindow's wmbCreate has made
// the new context current.
void log_gl_abilities()
{
    static const struct {
        unsigned id;
        const char *name;
    } strs[] = {{0x1F00, "GL_VENDOR"},
                {0x1F01, "GL_RENDERER"},
                {0x1F02, "GL_VERSION"},
                {0x8B8C, "GL_SHADING_LANGUAGE_VERSION"},
                {0x1F03, "GL_EXTENSIONS"}};
    static const struct {
        unsigned id;
        const char *name;
    } ints[] = {{0x84E2, "GL_MAX_TEXTURE_UNITS"},
                {0x8869, "GL_MAX_VERTEX_ATTRIBS_ARB"},
                {0x8B4A, "GL_MAX_VERTEX_UNIFORM_COMPONENTS_ARB"},
                {0x8B4C, "GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS_ARB"},
                {0x8B4B, "GL_MAX_VARYING_FLOATS_ARB"},
                {0x8872, "GL_MAX_TEXTURE_IMAGE_UNITS_ARB"},
                {0x8871, "GL_MAX_TEXTURE_COORDS_ARB"},
                {0x8B4D, "GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS_ARB"},
                {0x8B49, "GL_MAX_FRAGMENT_UNIFORM_COMPONENTS_ARB"}};
    for (const auto &s : strs)
        SYS_DBG(2, "wm", " - %s: %s\n", s.name, gl_string(s.id));
    for (const auto &i : ints)
        SYS_DBG(2, "wm", " - %s: %d\n", i.name, gl_int(i.id));
}

// The GL calls the window manager makes itself; a library without them is no OpenGL.
bool load_gl_entry_points()
{
    wm_glGetString = (GetStringFn)SYS_DlGetProc(gl_lib, "glGetString");
    wm_glGetIntegerv = (GetIntegervFn)SYS_DlGetProc(gl_lib, "glGetIntegerv");
    // Both entry points are required; if either is missing, wmInit fails and closes the library
    // again.
    return wm_glGetString && wm_glGetIntegerv;
}

// Closes through wmGLCloseLibrary like any other user of the library. Clearing the pointers keeps
// gl_string and gl_int from calling into an unloaded library.
void release_gl()
{
    wmGLCloseLibrary(gl_lib);
    gl_lib = nullptr;
    wm_glGetString = nullptr;
    wm_glGetIntegerv = nullptr;
}

bool is_listed(wm_window_t *win)
{
    for (wm_window_t *w = window_list; w; w = w->next)
        if (w == win)
            return true;
    return false;
}

// Walks a pointer to each link, so the head and inner nodes are unlinked the same way; a record
// that is not on the list is left alone.
void unlink_window(wm_window_t *win)
{
    for (wm_window_t **p = &window_list; *p; p = &(*p)->next)
        if (*p == win) {
            *p = win->next;
            return;
        }
}

// Records not already on their way out.
wm_window_t *first_open_window()
{
    for (wm_window_t *w = window_list; w; w = w->next)
        if (!w->closing)
            return w;
    return nullptr;
}

// Drops events that have no window or whose window has no callback; the callback's return value is
// ignored.
void deliver(wm_event_t *event)
{
    wm_window_t *win = event->window;
    if (win && win->callback)
        win->callback(event);
}

// Example: hide=1 on a fresh record clears every kTitleBits bit and leaves style at 0, while
// hide=0 sets them all back. The native border is changed by the caller.
void set_title_style(wm_window_t *win, int hide)
{
    win->hideTitle = hide;
    if (hide)
        win->style &= ~kTitleBits;
    else
        win->style |= kTitleBits;
}

// Before the native window exists, only the record changes; wmbCreate later reads resizeable to
// choose its creation flags.
void set_resizeable(wm_window_t *win, int on)
{
    win->resizeable = on;
    if (on)
        win->style |= WS_THICKFRAME;
    else
        win->style &= ~WS_THICKFRAME;
    if (win->handle)
        wmbSetResizable(win, on);
}

// Maps a WMB_* failure code from wmbCreate to a log line; WMB_NO_CONTEXT and any unknown code
// share the generic message.
void log_context_failure(int step)
{
    switch (step) {
    case WMB_NO_FORMAT: SYS_DBG(2, "wm][gl", "error in choose pixel format.\n"); break;
    case WMB_FORMAT_NOT_SET: SYS_DBG(2, "wm][gl", "error in pixel format setting.\n"); break;
    case WMB_NOT_CURRENT: SYS_DBG(2, "wm][gl", "error in context switching.\n"); break;
    default: SYS_DBG(2, "wm][gl", "error in GL context creating.\n"); break;
    }
}

// Cursor visibility is global in the backend, so this shows or hides the cursor for every window,
// not only for win.
void hide_mouse(wm_window_t *win, int hide)
{
    win->hide_mouse = hide;
    wmbShowCursor(!hide);
}

// Per-window half of wmOptions. Codes not handled here return 0 and set no error.
intptr_t window_option(wm_window_t *win, int param, intptr_t value)
{
    switch (param) {
    case WMSETEVENTHANDLER: win->callback = (wm_callback_t)value; return 0;
    // value points to a wm_conf_t whose state field is ignored, and a null pointer changes
    // nothing. A window that is already shown is moved, resized and raised at once.
    case WMSETSIZEPOS: {
        const wm_conf_t *c = (const wm_conf_t *)value;
        if (!c)
            return 0;
        win->x = c->x;
        win->y = c->y;
        win->w = c->w;
        win->h = c->h;
        if (win->handle) {
            wmbSetGeometry(win);
            wmbShow(win);
        }
        return 0;
    }
    case WMGETWINDOWWIDTH: return win->w;
    case WMGETWINDOWHEIGHT: return win->h;
    case WMGETWINDOWX: return win->x;
    case WMGETWINDOWY: return win->y;
    // Copies position and size into the caller's wm_conf_t and leaves its state field untouched.
    case WMGETWINDOWCONF: {
        wm_conf_t *c = (wm_conf_t *)value;
        if (c) {
            c->x = win->x;
            c->y = win->y;
            c->w = win->w;
            c->h = win->h;
        }
        return 0;
    }
    case WMHIDEMOUSE: hide_mouse(win, (int)value); return 0;
    case WMSETFULLSCREEN:
        win->fullscreen = (int)value;
        if (win->handle)
            SYS_DBG(2, "wm", " ! TODO: switch fullscreen (%s:%d)\n", __FILE__, __LINE__);
        return 0;
    case WMSETTITLE: {
        // The new title is copied before the old one is freed, so on allocation failure the window
        // keeps its previous title and -1 is returned. A value of 0 clears the title.
        char *copy = value ? SYS_StrDup((const char *)value) : nullptr;
        if (value && !copy) {
            errSetLastError(SYS_ERR_NOMEM);
            return -1;
        }
        if (win->title)
            SYS_MemFree(&win->title);
        win->title = copy;
        if (win->handle)
            wmbSetTitle(win);
        return 0;
    }
    case WMHIDETITLE:
        set_title_style(win, value != 0);
        if (win->handle) {
            wmbHide(win);
            wmbSetBordered(win, !win->hideTitle);
            wmbShow(win);
        }
        return 0;
    case WMSETPARAM: win->param = value; return 0;
    case WMGETPARAM: return win->param;
    case WMSETRESIZEABLE: set_resizeable(win, value != 0); return 0;
    default: return 0;
    }
}

}  // namespace

const char wmGLLibraryName[] = "libGL.so.1";

wm_window_t *wmWindowList(void)
{
    return window_list;
}
void *wmGLLibrary(void)
{
    return gl_lib;
}

void *wmGLOpenLibrary(const char *name)
{
    return SYS_DlOpen(name);
}

void wmGLCloseLibrary(void *lib)
{
    if (lib)
        SYS_DlClose(lib);
}

// Each failure undoes the earlier steps in reverse order. A missing library shuts the backend
// down, and a missing entry point also closes the library. Returns 0, or -1 with WMERRORGLINIT.
int wmInit(void)
{
    errClear();
    SYS_DBG(2, "wm", "  - initialize WGL subsystem...\n");
    if (wmbInit() != 0) {
        SYS_DBG(2, "wm", " ! %s\n", wmbError());
        SYS_DBG(2, "wm", " ! FATAL ERROR in WGL initialization.\n");
        errSetLastError(WMERRORGLINIT);
        return -1;
    }
    SYS_DBG(2, "wm][gl", "loading %s ...\n", wmGLLibraryName);
    gl_lib = wmGLOpenLibrary(wmGLLibraryName);
    if (!gl_lib) {
        SYS_DBG(2, "wm][gl", "... failed.\n");
        SYS_DBG(2, "wm", " ! FATAL ERROR in WGL initialization.\n");
        wmbDone();
        errSetLastError(WMERRORGLINIT);
        return -1;
    }
    SYS_DBG(2, "wm][gl", "... loaded.\n");
    SYS_DBG(2, "wm", " ...done.\n");
    if (!load_gl_entry_points()) {
        SYS_DBG(2, "wm", " ! FATAL ERROR in OpenGL initialization.\n");
        release_gl();
        wmbDone();
        errSetLastError(WMERRORGLINIT);
        return -1;
    }

    SYS_DBG(2, "wm", "  - initialize DirectX subsystem...\n");
    // An adapter that cannot be opened is not fatal: vcard_name stays null and vcard_mem stays 0.
    if (ddInit() == 0) {
        vcard_name = ddGetDriverName();
        vcard_mem = ddCheckVideoMemory();
    }
    SYS_DBG(2, "wm", " ...done.\n");

    // dpmsInit reads the saver state before dpmsEnable(0) inhibits it, so that dpmsDone later
    // finds an inhibit to lift.
    dpmsInit();
    dpmsEnable(0);
    dmInit();
    inited = true;
    // X keeps a switched mode after the client is gone; every exit() must put the desktop back
    if (!atexit_set)
        atexit_set = atexit(wmRestoreDesktop) == 0;
    // Clears any error left by the optional adapter and mode steps, so a successful init leaves no
    // error set.
    errClear();
    return 0;
}

// Destroys the windows first, while the backend is still up for wmbDestroy, then shuts down the
// services and closes the GL library last.
int wmDone(void)
{
    errClear();
    // first_open_window skips records that are already closing, so a destroy still under way
    // further up the stack cannot make this loop spin. Each pass removes one record.
    while (wm_window_t *win = first_open_window())
        wmDestroyWindow(win);
    ddDone();
    if (vcard_name)
        free(vcard_name);
    vcard_name = nullptr;
    vcard_mem = 0;
    dpmsDone();
    dmDone();
    wmbDone();
    release_gl();
    inited = false;
    return 0;
}

// Also an exit handler: it may run after the framework released its memory, so it touches
// no window record.
void wmRestoreDesktop(void)
{
    // Before wmInit or after wmDone there is nothing to restore, which also makes repeated calls
    // harmless.
    if (!inited)
        return;
    wmResetVideoMode();
    dpmsDone();
}

// Only the record is made and listed here; no native window exists until wmShowWindow.
wmHANDLE wmCreateWindow(int x, int y, int w, int h)
{
    errClear();
    wm_window_t *win = (wm_window_t *)SYS_MemGet(sizeof(wm_window_t), "wmCreateWindow");
    if (!win) {
        errSetLastError(SYS_ERR_NOMEM);
        return nullptr;
    }
    win->x = x;
    win->y = y;
    win->w = w;
    win->h = h;
    win->resizeable = 0;  // a sizing frame only through option 108
    win->style = kTitleBits;
    win->next = window_list;
    window_list = win;
    return win;
}

int wmShowWindow(wmHANDLE win)
{
    errClear();
    if (!win) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    if (win->handle) {  // shown before: show the same window again, never a second one
        wmbShow(win);
        wmbMakeCurrent(win);
        return 0;
    }
    set_resizeable(win, win->resizeable);
    wmb_mode fs;
    int pw, ph, pf;
    // The window goes full screen only when a mode is pending and the window exactly covers it
    // from the origin. Example: with 1024x768 pending, a 1024x768 window at 0,0 goes full screen,
    // while the same size at 10,0 opens as a plain window.
    bool full = dmPendingMode(&pw, &ph, &pf) == 0 && win->x == 0 && win->y == 0 && win->w == pw && win->h == ph;
    // Depth is fixed at 32; the third value from dmPendingMode is the refresh rate.
    fs = {pw, ph, 32, pf};
    int rc = wmbCreate(win, full ? &fs : nullptr);
    if (rc == WMB_NO_WINDOW) {
        SYS_DBG(2, "wm", " ! %s\n", wmbError());
        errSetLastError(WMERRORWINDOWCREATING);
        return -1;
    }
    // A failure in a GL step leaves a native window behind; it is taken down here so that a later
    // wmShowWindow starts fresh.
    if (rc != 0) {
        log_context_failure(rc);
        SYS_DBG(2, "wm", " ! %s\n", wmbError());
        wmbDestroy(win);
        errSetLastError(WMERRORGLINIT);
        return -1;
    }
    // Applies a cursor hide that was requested before the native window existed.
    if (win->hide_mouse)
        hide_mouse(win, 1);
    log_gl_abilities();
    return 0;
}

int wmHideWindow(wmHANDLE win)
{
    errClear();
    if (!win) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    if (win->handle)
        wmbHide(win);
    return 0;
}

int wmDestroyWindow(wmHANDLE win)
{
    errClear();
    // Checking list membership means a stale or foreign handle is refused rather than freed.
    if (!win || !is_listed(win)) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    // A callback that answers the close event below by destroying its window lands here again;
    // the destroy already under way finishes the job.
    if (win->closing)
        return 0;
    // Set before the callback runs, so that a reentry from inside the callback sees it.
    win->closing = 1;
    if (win->handle) {
        // a destroyed native window says goodbye to its callback, as the system's destroy message does
        wm_event_t event;
        memset(&event, 0, sizeof(event));
        event.type = WMCONFEVENT;
        event.window = win;
        event.conf.state = WMCLOSE;
        deliver(&event);
        wmbHide(win);
        wmbShowCursor(1);
        wmbDestroy(win);
    }
    // A window that was never shown gets no close event and goes straight to unlinking and
    // freeing.
    unlink_window(win);
    if (win->title)
        SYS_MemFree(&win->title);
    SYS_MemFree(&win);
    return 0;
}

// Screen and adapter queries need no window and are answered even for a null handle. Every other
// code needs a window, and without one the call returns -1 with WMERRORINVALIDHANDLE.
intptr_t wmOptions(wmHANDLE win, int param, intptr_t value)
{
    errClear();
    int w, h, depth, freq;
    switch (param) {
    case WMGETVCARDNAME: return (intptr_t)vcard_name;
    case WMGETVCARDMEM: return vcard_mem;
    case WMGETSCREENWIDTH: dmDesktop(&w, &h, &depth, &freq); return w;
    case WMGETSCREENHEIGHT: dmDesktop(&w, &h, &depth, &freq); return h;
    case WMGETSCREENDEPTH: dmDesktop(&w, &h, &depth, &freq); return depth;
    case WMGETSCREENFREQ: dmDesktop(&w, &h, &depth, &freq); return freq;
    default: break;
    }
    if (!win) {
        errSetLastError(WMERRORINVALIDHANDLE);
        return -1;
    }
    return window_option(win, param, value);
}

void wmHandleEvents(void)
{
    wmbPump(deliver);
}

void wmSwapBuffers(wmHANDLE win)
{
    if (win && win->handle)
        wmbSwap(win);
}

void wmActiveGLPlane(wmHANDLE win)
{
    if (win && win->handle)
        wmbMakeCurrent(win);
}

void wmFadeScreen(int way, float sec)
{
    (void)way;
    (void)sec;
    errClear();
}

void wmFadeRelease(void)
{
    errClear();
}

// Null before wmInit, after wmDone, and for a null name.
void *wmGLGetProcAddress(const char *name)
{
    return inited && name ? wmbGetProcAddress(name) : nullptr;
}
// 0 outside the span from wmInit to wmDone.
int wmGLHasSwapControl(void)
{
    return inited ? wmbHasSwapControl() : 0;
}
int wmGLSetSwapInterval(int interval)
{
    return inited ? wmbSetSwapInterval(interval) : -1;
}
