#include "wm/wm_x11.h"

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
#include <X11/extensions/scrnsaver.h>

namespace {

// A suspend belongs to the connection that made it and ends with it, so a dying process gives the
// saver back by itself. (SDL's own uninhibit never reaches X without a session bus.)
Display *saver_dpy = nullptr;

}  // namespace

void wmxSaverRead(int *saver_ok, int *saver_on, int *dpms_ok, int *dpms_on)
{
    *saver_ok = *saver_on = *dpms_ok = *dpms_on = 0;
    if (!saver_dpy)
        saver_dpy = XOpenDisplay(nullptr);
    Display *dpy = saver_dpy;
    if (!dpy)
        return;
    int timeout, interval, blanking, exposures;
    if (XGetScreenSaver(dpy, &timeout, &interval, &blanking, &exposures)) {
        *saver_ok = 1;
        *saver_on = timeout > 0;
    }
    int ev, er;
    if (DPMSQueryExtension(dpy, &ev, &er) && DPMSCapable(dpy)) {
        CARD16 level;
        BOOL state;
        if (DPMSInfo(dpy, &level, &state)) {
            *dpms_ok = 1;
            *dpms_on = state ? 1 : 0;
        }
    }
}

void wmxSaverEnable(int on)
{
    int event_base, error_base;
    if (!saver_dpy || !XScreenSaverQueryExtension(saver_dpy, &event_base, &error_base))
        return;
    XScreenSaverSuspend(saver_dpy, on ? False : True);
    if (on)
        XResetScreenSaver(saver_dpy);
    XFlush(saver_dpy);
}

void wmxSaverClose(void)
{
    if (saver_dpy)
        XCloseDisplay(saver_dpy);
    saver_dpy = nullptr;
}
