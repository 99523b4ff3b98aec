
/*
 * Loads the loading-bar interface and redraws it once per call, counting the calls in
 * LOOP.PERCENT. LOADBAR_Load installs LOADING as LOADING_PROC, so each file load advances the bar.
 */
#include "base/timer.h"
#include "gl/gl.h"
#include "ife/ife.h"
#include "ife/ife_render.h"
#include "show/fw/fw_wm.h"
#include "show/loop/frameloop.h"
#include "show/loop/loading.h"
#include "show/fw/window.h"
#include "wm/wm.h"

void LOADBAR_Load(void)
{
    // The failure handler is set before the load, so an unreadable "loading.ife" ends the program
    // through MSGBOX.
    IFE_SETFAIL(MSGBOX);
    IFE_LOAD(LOOP.LOADBAR, "loading.ife", "");
    LOADING_PROC = LOADING;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void LOADING(void)
{
    LOOP.PERCENT++;
    if (!WIN.WINDOW)
        return;
    int w = int(wmOptions(WIN.WINDOW, WMGETWINDOWWIDTH, 0));
    int h = int(wmOptions(WIN.WINDOW, WMGETWINDOWHEIGHT, 0));
    SHOW_BandViewport(w, h);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The bar grows by 9.61 per redraw. For example, the 10th redraw renders it at 96.1.
    IFE_RENDER(LOOP.LOADBAR, float(LOOP.PERCENT * 9.61));
    wmSwapBuffers(WIN.WINDOW);
    WIN.WM_KEY = 0;
    wmHandleEvents();
    SYS_Sleep(2);
}
