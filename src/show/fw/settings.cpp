/*
 * Runs the settings step. It starts from the dialog widgets' initial states, lets the optional
 * setup dialog edit them, turns the result into the -1/0 values of CFG and logs each value.
 */
#include "show/fw/settings.h"

#include <cstdio>

#include "base/log.h"

SHOWCFG_STATE CFG;

void SHOWCFG_Reset(void)
{
    CFG = SHOWCFG_STATE{};
}

namespace {

void log_line(const char *s)
{
    SYS_DbgLog(s);
    SYS_DbgLog("\n");
}

void log_int(const char *prefix, int v)
{
    char buf[64];
    snprintf(buf, sizeof buf, "%s%d", prefix, v);
    log_line(buf);
}

}  // namespace

SHOWCFG_CHOICE SHOWCFG_Defaults(void)
{
    return {800, 600, 1, 1, 0, 0, 0};
}

int SHOWCFG(void)
{
    CFG.CFG_W = 800;
    CFG.CFG_H = 600;
    CFG.CFG_FS = -1;
    SHOWCFG_CHOICE choice = SHOWCFG_Defaults();
    if (CFG.SHOWCFG_DIALOG && CFG.SHOWCFG_DIALOG(&choice) != 0)
        return 1;
    CFG.CFG_W = choice.w;
    CFG.CFG_H = choice.h;
    // Windowed becomes CFG_FS 0 and full screen becomes -1. An effects value outside 0..2 falls
    // back to 0 (auto), so 5 becomes 0.
    CFG.CFG_FS = choice.windowed ? 0 : -1;
    CFG.CFG_VSYNC = choice.vsync ? 1 : 0;
    CFG.CFG_NOSOUND = choice.nosound ? 1 : 0;
    CFG.CFG_TQ = choice.tq;
    CFG.CFG_EFFECTS = choice.effects >= 0 && choice.effects <= 2 ? choice.effects : 0;
    // A windowed run always gets 1024 x 576 with CFG_RATIO 169, whatever resolution the dialog
    // held.
    if (!CFG.CFG_FS) {  // the resolution buttons only matter for full screen
        CFG.CFG_W = 1024;
        CFG.CFG_H = 576;
        CFG.CFG_RATIO = 169;
    }
    log_int("[cfg] width: ", CFG.CFG_W);
    log_int("[cfg] height: ", CFG.CFG_H);
    log_line(CFG.CFG_FS ? "[cfg] windowed: false" : "[cfg] windowed: true");
    log_line(CFG.CFG_VSYNC ? "[cfg] vsync on" : "[cfg] vsync off");
    log_line(CFG.CFG_NOSOUND ? "[cfg] nosound" : "[cfg] sound on");
    static const char *const quality[] = {"[cfg] texture quality high", "[cfg] texture quality medium",
                                          "[cfg] texture quality low"};
    // CFG_TQ is copied as the dialog gave it; only the index into the log texts is held to 0..2.
    log_line(quality[CFG.CFG_TQ >= 0 && CFG.CFG_TQ <= 2 ? CFG.CFG_TQ : 0]);
    static const char *const effects[] = {"[cfg] effects auto", "[cfg] effects full", "[cfg] effects fast"};
    log_line(effects[CFG.CFG_EFFECTS]);
    return 0;
}
