/*
 * Helpers that drive real X11 windows from tests: they find an SDL window's X id, send it a window
 * manager's close request, and run xdotool with a time limit.
 */
#include "xhelp.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

unsigned long xWindowOf(SDL_Window *w)
{
    SDL_SysWMinfo info;
    // The version must be filled in before SDL_GetWindowWMInfo, or the query fails.
    SDL_VERSION(&info.version);
    // Returns 0 for a null window, a failed query or a non-X11 backend.
    if (!w || !SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return info.info.x11.window;
}

bool xSendDelete(unsigned long xid)
{
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return false;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = xid;
    ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = (long)XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    ev.xclient.data.l[1] = CurrentTime;
    bool ok = XSendEvent(dpy, xid, False, NoEventMask, &ev) != 0;
    // Flushes the event before the private connection closes.
    XSync(dpy, False);
    XCloseDisplay(dpy);
    return ok;
}

bool xdo(const char *args)
{
    // a hung xdotool must not hang the test
    std::string cmd = std::string("timeout 10 xdotool ") + args + " >/dev/null 2>&1";
    // A hang stopped by timeout exits with a nonzero code, so it counts as false.
    return system(cmd.c_str()) == 0;
}
