// WINDOW: the set's window-manager window, its background and the events of the window itself.
#include "base/error.h"
#include "base/mem.h"
#include "gl/gl.h"
#include "tm/tm.h"
#include "widgets/wdg_int.h"

// The window-manager option code through which the DND flag is passed.
enum { WMSETDND = 109 };

static int window_init(wdgi_t *item, int num, const char *const *attrs, const char *const *values)
{
    item->type = WDG_WINDOW;
    int sw = int(wmOptions(nullptr, WMGETSCREENWIDTH, 0)), sh = int(wmOptions(nullptr, WMGETSCREENHEIGHT, 0));
    // -1 marks an unset place. After the attributes, an unset place centres the window: a screen
    // 1920 wide with w = 640 gives x = 640.
    item->x = item->y = -1;
    item->w = 640;
    item->h = 480;
    item->style = wdgStyleDefaultWindow;
    if (wdgProcessDefaultParams(item, num, attrs, values, 1) != 0)
        return -1;
    if (item->x == -1)
        item->x = (sw - item->w) / 2;
    if (item->y == -1)
        item->y = (sh - item->h) / 2;
    item->window = wmCreateWindow(item->x, item->y, item->w, item->h);
    // A failed window fails the init without setting an error here.
    if (!item->window)
        return -1;
    wmOptions(item->window, WMSETTITLE, reinterpret_cast<intptr_t>(item->title ? item->title : ""));
    // The set's handler receives this window's events from the window manager.
    wmOptions(item->window, WMSETEVENTHANDLER, reinterpret_cast<intptr_t>(&wdg_window_handler));
    wmOptions(item->window, WMSETRESIZEABLE, item->resizeable);
    wmOptions(item->window, WMSETDND, item->dnd);
    // Clearing the error keeps the option calls from leaving one behind after a successful init.
    errClear();
    WDG_LOG("widget][window", " - new widget: WINDOW (%d) : %d, %d %dx%d (%d)\n", item->id, item->x, item->y, item->w,
            item->h, item->fs);
    return 0;
}

static void draw_background(wdgi_t *item, int W, int H)
{
    // The background is drawn only when it is named, activates and has a positive handle.
    if (!item->bg_texture || tmActivate(item->bg_texture) != 0 || tmGetHandle(item->bg_texture) <= 0)
        return;
    wdg_color(item->style.fc);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    // Texture row 0 goes at the top (y = H), so the picture appears upright.
    glVertex2f(0, H);
    glTexCoord2f(0, 1);
    glVertex2f(0, 0);
    glTexCoord2f(1, 1);
    glVertex2f(W, 0);
    glTexCoord2f(1, 0);
    glVertex2f(W, H);
    glEnd();
}

static void draw(wdgi_t *item)
{
    wmActiveGLPlane(item->window);
    glViewport(0, 0, item->w, item->h);
    const widget_color_t &bc = item->style.bc;
    glClearColor(bc.r, bc.g, bc.b, bc.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glLineWidth(1.0f);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_DEPTH_TEST);
    // The projection uses the size the window has now, so the origin is at the bottom left and y
    // points up; items flip their y to match.
    int W = int(wmOptions(item->window, WMGETWINDOWWIDTH, 0)), H = int(wmOptions(item->window, WMGETWINDOWHEIGHT, 0));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, W, 0, H, -10, 10);
    draw_background(item, W, H);
}

static int window_event(wdgi_t *item, wm_event_t *ev)
{
    switch (ev->type) {
    case WDG_EV_SHOW:
        if (!item->show)
            return 0;
        WDG_LOG("widget][window", " - show window.\n");
        wmShowWindow(item->window);
        WDG_LOG("widget][window", " - load texutre.\n");
        // The background is loaded only while it has no handle, so repeated shows do not load it
        // again.
        if (item->bg_texture && tmGetHandle(item->bg_texture) <= 0)
            tmLoad(item->bg_texture, item->bg_filter);
        draw(item);
        // The callback runs after the window is cleared and its background drawn.
        return wdg_call(item, ev);
    case WDG_EV_DRAW:
        if (!item->show)
            return 0;
        draw(item);
        return wdg_call(item, ev);
    case WDG_EV_HIDE:
        WDG_LOG("widget][window", " ! hide window (%s).\n", item->title ? item->title : "");
        wmHideWindow(item->window);
        return 0;
    case WDG_EV_DESTROY:
        if (item->window)
            wmDestroyWindow(item->window);
        // The pointer is nulled so that a second destroy skips the window.
        item->window = nullptr;
        if (item->bg_texture)
            tmUnload(item->bg_texture);
        return 0;
    case WMKEYEVENT:
    case WMMOUSEEVENT:
    case WMCONFEVENT:
        // On focus-in this window's GL plane is made current before the callback runs.
        if (ev->conf.state == WMFOCUSIN)
            wmActiveGLPlane(item->window);
        return wdg_call(item, ev);
    default: return 0;
    }
}

const widget_t widget_window = {"WINDOW", WDG_WINDOW, window_init, window_event};
