/*
 * Stops a start with no usable display before any window is made, and tells the user how to render
 * the show offline instead. SHOW_RequireDisplay asks the window manager session for its video
 * drivers; when drivers[0] is empty it logs the session's problem, prints SHOW_NoDisplayText to
 * standard error and calls SYS_SYSEXIT(1).
 */
#include "show/main/no_display.h"

#include <cstdio>

#include "base/log.h"
#include "base/switches.h"
#include "show/fw/fw_base.h"
#include "wm/wm_session.h"

std::string SHOW_NoDisplayText(const char *program, const char *problem)
{
    // A null or empty program name falls back to "demo", so the example commands in the text still
    // read as runnable.
    const std::string p = program && *program ? program : "demo";
    return p + ": cannot open a window: " + (problem ? problem : "") +
           ".\n"
           "The show needs an X11 or Wayland desktop. Without one it can still be rendered offline,\n"
           "as a video with its music, as pictures, or without any X server:\n"
           "  xvfb-run -a " +
           p + " -default -video stardrift.mp4\n" + "  xvfb-run -a " + p + " -default -snapshot 13714 frame.png\n" +
           "  SDL_VIDEODRIVER=offscreen " + p + " -default -snapshot 13714 frame.png\n" +
           "-help lists the other offline switches (-snapshots, -frames, -width, -bench).\n";
}

void SHOW_RequireDisplay(void)
{
    wmSession_t session;
    wmSessionGet(&session);
    if (session.drivers[0])
        return;
    SYS_DbgPrintfEx(3, "[wm] cannot open a window: %s\n", session.problem);
    std::fputs(SHOW_NoDisplayText(SYS_CfgArgv(0), session.problem).c_str(), stderr);
    SYS_SYSEXIT(1);
}
