
#include "base/timer.h"
#include "gl/gl.h"
#include "ife/ife.h"
#include "ife/ife_render.h"
#include "show/fw/fw_wm.h"
#include "show/loop/frameloop.h"
#include "show/loop/loading.h"
#include "show/fw/window.h"
#include "wm/wm.h"

int PERCENT;
ife_interface LOADBAR;

void LOADBAR_Load(void)
{
    IFE_SETFAIL(MSGBOX);
    IFE_LOAD(LOADBAR, "loading.ife", "");
    LOADING_PROC = LOADING;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void LOADING(void)
{
    PERCENT++;
    if (!WINDOW)
        return;
    int w = int(wmOptions(WINDOW, WMGETWINDOWWIDTH, 0));
    int h = int(wmOptions(WINDOW, WMGETWINDOWHEIGHT, 0));
    SHOW_BandViewport(w, h);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    IFE_RENDER(LOADBAR, float(PERCENT * 9.61));
    wmSwapBuffers(WINDOW);
    WM_KEY = 0;
    wmHandleEvents();
    SYS_Sleep(2);
}
