/*
 * Runs the settings step, then creates the show's one window and its GL context with the window
 * manager and the GL library loaded by their slots. It also turns window events into the fields of
 * WIN that the frame loop reads. Every failure leaves through MSGBOX or SYS_SYSEXIT, so
 * CREATEWINDOW returns only with a shown window.
 */
#include "show/fw/window.h"

#include <cstdio>

#include "base/log.h"
#include "gl/gl.h"
#include "gl/gl_load.h"
#include "show/fw/fw_base.h"
#include "show/fw/fw_wm.h"
#include "show/fw/settings.h"
#include "wm/wm_display.h"

SHOW_WINDOW_STATE WIN;

void SHOW_WindowReset(void)
{
    WIN = SHOW_WINDOW_STATE{};
}

namespace {

void check_gl_features(void)
{
    const char *missing = GLMISSINGFEATURE();
    if (!missing)
        return;
    char msg[160];
    snprintf(msg, sizeof msg, "Required OpenGL extension not available: %s.", missing);
    MSGBOX(msg);
}

// A display that does not offer the mode gets the windowed size instead of a wrong full screen.
void fall_back_to_window(int *w, int *h, int *fs)
{
    char msg[128];
    snprintf(msg, sizeof msg, "[cfg] ! %dx%d not available, windowed", *w, *h);
    LOG(msg);
    // CFG changes too, so the rest of the show sees the windowed mode it actually got.
    CFG.CFG_FS = 0;
    CFG.CFG_W = 1024;
    CFG.CFG_H = 576;
    CFG.CFG_RATIO = 169;
    *w = CFG.CFG_W;
    *h = CFG.CFG_H;
    *fs = CFG.CFG_FS;
    // The window is centred on the screen: a 1920 x 1080 screen gives x = (1920 - 1024) / 2 = 448
    // and y = (1080 - 576) / 2 = 252. The mouse, hidden for full screen, is shown again.
    wm_conf_t conf = {0, (int)(wmOptions(nullptr, WMGETSCREENWIDTH, 0) - *w) / 2,
                      (int)(wmOptions(nullptr, WMGETSCREENHEIGHT, 0) - *h) / 2, *w, *h};
    wmOptions(WIN.WINDOW, WMSETSIZEPOS, (intptr_t)&conf);
    wmOptions(WIN.WINDOW, WMHIDEMOUSE, 0);
}

}  // namespace

void CREATEWINDOW(const char *title, int *w, int *h, int *fs)
{
    LOG("creatwindow");
    // A settings step that does not complete ends the process with status 0.
    if (SHOWCFG() != 0)
        SYS_SYSEXIT(0);
    LOG("creatwindow2");
    *w = CFG.CFG_W;
    *h = CFG.CFG_H;
    *fs = CFG.CFG_FS;
    int x = 0, y = 0;
    if (!*fs) {
        x = (int)(wmOptions(nullptr, WMGETSCREENWIDTH, 0) - *w) / 2;
        y = (int)(wmOptions(nullptr, WMGETSCREENHEIGHT, 0) - *h) / 2;
    }
    WIN.WINDOW = wmCreateWindow(x, y, *w, *h);
    // MSGBOX does not return, so the lines below never see a null window.
    if (!WIN.WINDOW)
        MSGBOX("Unable to create window.");
    wmOptions(WIN.WINDOW, WMSETTITLE, (intptr_t)title);
    wmOptions(WIN.WINDOW, WMSETEVENTHANDLER, (intptr_t)WINDOW_CALLBACK);
    LOG(" - set view mode.");
    wmFadeScreen(WMFADESCREENIN, 0.5f);
    if (*fs) {
        wmOptions(WIN.WINDOW, WMHIDEMOUSE, 1);
        // A display mode that cannot be set is not fatal: the window is resized to the windowed
        // fallback and shown instead.
        if (wmSetVideoMode(*w, *h, 32, 0) != 0)
            fall_back_to_window(w, h, fs);
    }
    if (wmShowWindow(WIN.WINDOW) != 0)
        MSGBOX("Unable to create window.");
    GLINITEXT();
    check_gl_features();
    for (int i = 0; i < 4; i++) {  // the first frames are black
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        wmSwapBuffers(WIN.WINDOW);
    }
    if (*fs) {
        wmOptions(WIN.WINDOW, WMHIDETITLE, 1);
        wmOptions(WIN.WINDOW, WMSETFULLSCREEN, 1);
    }
    wmFadeRelease();
}

void DESTROYWINDOW(void)
{
    wmFadeRelease();
    if (!WIN.WINDOW)
        return;
    wmHideWindow(WIN.WINDOW);
    wmDestroyWindow(WIN.WINDOW);
    WIN.WINDOW = nullptr;
}

int WINDOW_CALLBACK(wm_event_t *event)
{
    switch (event->type) {
    case WMMOUSEEVENT:
        WIN.WMMOUSEX = event->mouse.x;
        WIN.WMMOUSEY = event->mouse.y;
        break;
    case WMKEYEVENT:
        WIN.WM_KEY = event->key.keycode;
        // Esc and closing the window both set WM_QUIT to -1, the true value of the show's 32-bit
        // booleans. WM_KEY keeps every key, Esc included.
        if (WIN.WM_KEY == WM_ESC)
            WIN.WM_QUIT = -1;
        break;
    case WMCONFEVENT:
        if (event->conf.state == WMCLOSE)
            WIN.WM_QUIT = -1;
        if (event->conf.state == WMRESIZE) {
            // The window the event came from becomes the active plane before its viewport follows
            // the new size. With orv_glViewport null, only the plane changes.
            wmActiveGLPlane(event->window);
            if (orv_glViewport)
                glViewport(0, 0, event->conf.w, event->conf.h);
        }
        break;
    }
    return 0;
}
