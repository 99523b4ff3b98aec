// SDL2 backend of the window manager (X11 or Wayland; offscreen when SDL_VIDEODRIVER asks for it).
#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/log.h"
#include "wm/wm_backend.h"
#include "wm/wm_glx.h"
#include "wm/wm_sdl_event.h"
#include "wm/wm_session.h"
#include "wm/wm_x11.h"

namespace {

bool video_up = false;
// The first context ever made; every later one shares its objects. It lives until wmbDone even
// when its window is gone, so textures survive the window that made them.
SDL_GLContext root_ctx = nullptr;
SDL_Window *root_ctx_win = nullptr;
int swap_control = -1;  // unknown until asked with a context current
// Full-screen windows, kept apart from the window records: the desktop is put back from exit
// handlers, when the records may already be gone with the framework's memory.
const int kMaxFullscreen = 8;
SDL_Window *fs_windows[kMaxFullscreen];

void forget_fullscreen(SDL_Window *w)
{
    for (SDL_Window *&f : fs_windows)
        if (f == w)
            f = nullptr;
}

void remember_fullscreen(SDL_Window *w)
{
    for (SDL_Window *&f : fs_windows)
        if (!f) {
            f = w;
            return;
        }
}

// The X11 and GLX services only apply when SDL runs on an X display.
bool on_x11()
{
    const char *driver = video_up ? SDL_GetCurrentVideoDriver() : nullptr;
    return driver && strcmp(driver, "x11") == 0;
}

wm_window_t *find_window(Uint32 id)
{
    SDL_Window *native = SDL_GetWindowFromID(id);
    if (!native)
        return nullptr;
    for (wm_window_t *w = wmWindowList(); w; w = w->next)
        if (w->handle == native)
            return w;
    return nullptr;
}

Uint32 event_window_id(const SDL_Event &e)
{
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: return e.key.windowID;
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_MOUSEWHEEL: return e.wheel.windowID;
    case SDL_WINDOWEVENT: return e.window.windowID;
    default: return 0;
    }
}

// The pixel-format request for the next window; false when SDL refuses an attribute.
bool set_pixel_format(int alpha, int depth)
{
    const struct {
        SDL_GLattr attr;
        int value;
    } request[] = {{SDL_GL_RED_SIZE, 8},       {SDL_GL_GREEN_SIZE, 8},     {SDL_GL_BLUE_SIZE, 8},
                   {SDL_GL_ALPHA_SIZE, alpha}, {SDL_GL_DEPTH_SIZE, depth}, {SDL_GL_STENCIL_SIZE, 0},
                   {SDL_GL_DOUBLEBUFFER, 1}};
    for (const auto &r : request)
        if (SDL_GL_SetAttribute(r.attr, r.value) != 0)
            return false;
    return true;
}

// SDL chooses the visual (the pixel format) while it makes the window, so a window it can make
// without GL tells a missing format from a refused window. SDL's error text is kept.
int why_no_gl_window(const char *title, wm_window_t *win, Uint32 flags)
{
    char error[256];
    SDL_strlcpy(error, SDL_GetError(), sizeof error);
    Uint32 plain_flags = (flags & ~(SDL_WINDOW_OPENGL | SDL_WINDOW_FULLSCREEN)) | SDL_WINDOW_HIDDEN;
    SDL_Window *plain = SDL_CreateWindow(title, win->x, win->y, win->w, win->h, plain_flags);
    bool window_possible = plain != nullptr;
    if (plain)
        SDL_DestroyWindow(plain);
    SDL_SetError("%s", error);
    return window_possible ? WMB_NO_FORMAT : WMB_NO_WINDOW;
}

// The native window in the closest pixel format the system has: 0 with *out set, or a WMB_*
// failure.
int create_native(wm_window_t *win, Uint32 flags, SDL_Window **out)
{
    SDL_DisplayMode desk;
    int bpp = SDL_GetDesktopDisplayMode(0, &desk) == 0 ? (int)SDL_BYTESPERPIXEL(desk.format) * 8 : 32;
    // the system picks the closest format; GLX refuses unmet minimums, so step down by hand
    const int ladder[][2] = {{bpp >= 17 ? 8 : 0, 24}, {0, 24}, {0, 16}};
    const char *title = win->title ? win->title : "";
    for (const auto &step : ladder) {
        if (!set_pixel_format(step[0], step[1]))
            return WMB_FORMAT_NOT_SET;
        *out = SDL_CreateWindow(title, win->x, win->y, win->w, win->h, flags);
        if (*out)
            return 0;
    }
    return why_no_gl_window(title, win, flags);
}

}  // namespace

int wmbInit(void)
{
    if (video_up)
        return 0;
    // SDL is offered only the drivers whose server answers; with none, the session says what is missing.
    wmSession_t session;
    wmSessionGet(&session);
    if (!session.drivers[0]) {
        wmSessionRelease();
        SDL_SetError("%s", session.problem);
        return -1;
    }
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, session.drivers, SDL_HINT_OVERRIDE);
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");  // the window manager inhibits it itself
    // A click that brings a dialog window into focus is a click on its button, not only a focus change.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    int up = SDL_InitSubSystem(SDL_INIT_VIDEO);
    wmSessionRelease();  // SDL has its own connection now
    if (up != 0)
        return -1;
    SYS_DBG(2, "wm", "video driver: %s (of %s)\n", SDL_GetCurrentVideoDriver(), session.drivers);
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return -1;
    }
    video_up = true;
    return 0;
}

void wmbDone(void)
{
    wmxSaverClose();
    if (!video_up)
        return;
    if (root_ctx) {
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(root_ctx);
    }
    root_ctx = nullptr;
    root_ctx_win = nullptr;
    swap_control = -1;
    SDL_GL_UnloadLibrary();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    video_up = false;
}

const char *wmbError(void)
{
    return SDL_GetError();
}

int wmbDesktopMode(wmb_mode *mode)
{
    SDL_DisplayMode m;
    if (!video_up || SDL_GetDesktopDisplayMode(0, &m) != 0)
        return -1;
    *mode = {m.w, m.h, (int)SDL_BYTESPERPIXEL(m.format) * 8, m.refresh_rate};
    return 0;
}

int wmbModeCount(void)
{
    return video_up ? SDL_GetNumDisplayModes(0) : 0;
}

int wmbMode(int index, wmb_mode *mode)
{
    SDL_DisplayMode m;
    if (!video_up || SDL_GetDisplayMode(0, index, &m) != 0)
        return -1;
    // 24-bit colour in 32-bit pixels is reported as 32, the depth callers ask for
    *mode = {m.w, m.h, (int)SDL_BYTESPERPIXEL(m.format) * 8, m.refresh_rate};
    return 0;
}

int wmbCreate(wm_window_t *win, const wmb_mode *fs)
{
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (win->resizeable)
        flags |= SDL_WINDOW_RESIZABLE;
    if (win->hideTitle)
        flags |= SDL_WINDOW_BORDERLESS;
    if (fs)
        flags |= SDL_WINDOW_FULLSCREEN;
    SDL_Window *w = nullptr;
    int rc = create_native(win, flags, &w);
    if (rc != 0)
        return rc;
    win->handle = w;
    if (fs) {
        SDL_DisplayMode want = {SDL_PIXELFORMAT_UNKNOWN, fs->w, fs->h, fs->freq, nullptr};
        SDL_DisplayMode got;
        if (SDL_GetClosestDisplayMode(0, &want, &got))
            SDL_SetWindowDisplayMode(w, &got);
        remember_fullscreen(w);
    }
    if (root_ctx) {
        SDL_GL_MakeCurrent(w, root_ctx);
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    } else {
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    if (!ctx)
        return WMB_NO_CONTEXT;
    if (!root_ctx) {
        root_ctx = ctx;
        root_ctx_win = w;
    }
    win->HGL = ctx;
    SDL_ShowWindow(w);
    SDL_RaiseWindow(w);
    if (SDL_GL_MakeCurrent(w, ctx) != 0)
        return WMB_NOT_CURRENT;
    return 0;
}

void wmbDestroy(wm_window_t *win)
{
    SDL_Window *w = (SDL_Window *)win->handle;
    if (!w)
        return;
    if (SDL_GL_GetCurrentWindow() == w)
        SDL_GL_MakeCurrent(nullptr, nullptr);
    if (win->HGL && win->HGL != root_ctx)
        SDL_GL_DeleteContext((SDL_GLContext)win->HGL);
    if (w == root_ctx_win)
        root_ctx_win = nullptr;
    forget_fullscreen(w);
    SDL_DestroyWindow(w);
    win->handle = nullptr;
    win->HGL = nullptr;
}

void wmbShow(wm_window_t *win)
{
    SDL_ShowWindow((SDL_Window *)win->handle);
    SDL_RaiseWindow((SDL_Window *)win->handle);
}

void wmbHide(wm_window_t *win)
{
    SDL_HideWindow((SDL_Window *)win->handle);
}
void wmbSetTitle(wm_window_t *win)
{
    SDL_SetWindowTitle((SDL_Window *)win->handle, win->title ? win->title : "");
}

void wmbSetBordered(wm_window_t *win, int bordered)
{
    SDL_SetWindowBordered((SDL_Window *)win->handle, bordered ? SDL_TRUE : SDL_FALSE);
}

void wmbSetResizable(wm_window_t *win, int resizable)
{
    SDL_SetWindowResizable((SDL_Window *)win->handle, resizable ? SDL_TRUE : SDL_FALSE);
}

void wmbSetGeometry(wm_window_t *win)
{
    SDL_SetWindowPosition((SDL_Window *)win->handle, win->x, win->y);
    SDL_SetWindowSize((SDL_Window *)win->handle, win->w, win->h);
}

void wmbLeaveFullscreen(void)
{
    for (SDL_Window *&f : fs_windows)
        if (f) {
            SDL_SetWindowFullscreen(f, 0);
            f = nullptr;
        }
}

void wmbShowCursor(int show)
{
    if (video_up)
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

int wmbMakeCurrent(wm_window_t *win)
{
    return SDL_GL_MakeCurrent((SDL_Window *)win->handle, (SDL_GLContext)win->HGL);
}

void wmbSwap(wm_window_t *win)
{
    SDL_GL_SwapWindow((SDL_Window *)win->handle);
}

void wmbPump(void (*deliver)(wm_event_t *event))
{
    if (!video_up)
        return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        wm_event_t event;
        if (e.type == SDL_QUIT) {
            // SIGINT/SIGTERM and session ends: every window with a callback hears a close request
            std::vector<wm_window_t *> targets;
            for (wm_window_t *w = wmWindowList(); w; w = w->next)
                if (w->handle && w->callback)
                    targets.push_back(w);
            for (wm_window_t *w : targets) {
                bool alive = false;
                for (wm_window_t *l = wmWindowList(); l; l = l->next)
                    alive |= l == w;
                if (!alive)
                    continue;
                memset(&event, 0, sizeof(event));
                event.type = WMCONFEVENT;
                event.window = w;
                event.conf.state = WMCLOSE;
                deliver(&event);
            }
            continue;
        }
        wm_window_t *win = find_window(event_window_id(e));
        if (!win)
            continue;
        int sx = 0, sy = 0;
        if (e.type == SDL_MOUSEWHEEL)
            SDL_GetWindowPosition((SDL_Window *)win->handle, &sx, &sy);
        if (wmSdlTranslate(&e, win, sx, sy, &event))
            deliver(&event);
    }
}

void *wmbGetProcAddress(const char *name)
{
    return video_up ? SDL_GL_GetProcAddress(name) : nullptr;
}

int wmbHasSwapControl(void)
{
    if (swap_control >= 0)
        return swap_control;
    if (!SDL_GL_GetCurrentContext())
        return 0;
    // EGL always offers an interval; GLX only with one of its swap extensions
    swap_control = on_x11() ? wmxSwapControl(wmGLLibrary()) : 1;
    return swap_control;
}

int wmbSetSwapInterval(int interval)
{
    return SDL_GL_SetSwapInterval(interval);
}

void wmbSaverRead(int *saver_ok, int *saver_on, int *dpms_ok, int *dpms_on)
{
    *saver_ok = *saver_on = *dpms_ok = *dpms_on = 0;
    if (on_x11())
        wmxSaverRead(saver_ok, saver_on, dpms_ok, dpms_on);
}

void wmbSaverEnable(int on)
{
    wmxSaverEnable(on);
}

int wmbAdapterOpen(void)
{
    return on_x11() ? wmxAdapterOpen(wmGLLibrary()) : 1;
}
char *wmbAdapterName(char **vendor)
{
    return wmxAdapterName(vendor);
}
int wmbAdapterMemory(void)
{
    return wmxAdapterMemory();
}
void wmbAdapterClose(void)
{
    wmxAdapterClose();
}
