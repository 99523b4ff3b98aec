/*
 * Backs the setup dialog: it reads and writes the remembered choice in a settings file in the
 * configuration folder, fills the widgets from a choice and reads a choice back from them.
 * SETUP_Dialog runs these in order: recall, offer the display's modes, apply, run, read, then
 * remember. A resolution button's index in SETUP_RESOLUTIONS is its id minus SETUP_RES_FIRST, so
 * id 103 is 1280 x 720.
 */
#include "show/fw/setup_dlg.h"

#include <cstdio>
#include <cstring>

#include "base/cfg.h"
#include "base/error.h"
#include "base/file_save.h"
#include "base/log.h"
#include "base/mem.h"
#include "base/msgbox.h"
#include "base/path.h"
#include "base/switches.h"
#include "show/fw/dlg.h"
#include "show/fw/fw_base.h"
#include "wm/wm_display.h"

// A disabled resolution stays legible: its text, drawn over the button's dark slate, keeps a contrast
// of more than 3:1 (the grey 100 used to leave about 1.3:1), yet is plainly darker than an offered one.
const uint8_t SETUP_TEXT_ENABLED[4] = {228, 228, 228, 255};
const uint8_t SETUP_TEXT_DISABLED[4] = {184, 184, 184, 255};

const int SETUP_RESOLUTIONS[10][2] = {{800, 600},  {1024, 768},  {1280, 720},  {1280, 800},  {1280, 1024},
                                      {1440, 900}, {1600, 1200}, {1680, 1050}, {1920, 1080}, {1920, 1200}};

static const char SETTINGS_NAME[] = "demo.cfg";

char *SETUP_File(void)
{
    return SYS_PathGet(SYS_PATH_CONFIG, SETTINGS_NAME);
}

static int resolution_index(int w, int h)
{
    for (int i = 0; i < 10; i++)
        if (SETUP_RESOLUTIONS[i][0] == w && SETUP_RESOLUTIONS[i][1] == h)
            return i;
    return -1;
}

// The rows of the settings file, bound to one choice.
struct SettingsRows {
    SHOWCFG_CHOICE c;
    // Each row points into c, so loading the file writes straight into c and saving reads from it;
    // the null row ends the table. Because c is a copy, a load that fails leaves the caller's
    // choice as it was.
    SYS_CFG_t rows[8];
    SettingsRows(const SHOWCFG_CHOICE &from) : c(from)
    {
        rows[0] = {"width", &c.w, SYS_CFGT_INT, nullptr};
        rows[1] = {"height", &c.h, SYS_CFGT_INT, nullptr};
        rows[2] = {"windowed", &c.windowed, SYS_CFGT_BOOL, nullptr};
        rows[3] = {"vsync", &c.vsync, SYS_CFGT_BOOL, nullptr};
        rows[4] = {"nosound", &c.nosound, SYS_CFGT_BOOL, nullptr};
        rows[5] = {"texture_quality", &c.tq, SYS_CFGT_INT, nullptr};
        rows[6] = {"effects", &c.effects, SYS_CFGT_INT, nullptr};
        rows[7] = {nullptr, nullptr, 0, nullptr};
    }
};

bool SETUP_Recall(SHOWCFG_CHOICE *choice)
{
    char *file = SETUP_File();
    if (!file)
        return false;
    // A missing settings file is the first run, not a file error of the show.
    errSetCallback(nullptr);
    SettingsRows s(*choice);
    s.c.w = -1;  // a file without a size is not a complete one
    int r = SYS_CfgLoad(file, s.rows);
    errSetCallback(ERRCB);
    // A file with width 1280, height 720, texture_quality 1 and effects 0 passes. Width 1280 with
    // height 600 has no index in SETUP_RESOLUTIONS, so *choice is not touched.
    bool ok = r == 0 && resolution_index(s.c.w, s.c.h) >= 0 && s.c.tq >= 0 && s.c.tq <= 2 && s.c.effects >= 0 &&
              s.c.effects <= 2;
    if (r == 0 && !ok)
        SYS_DbgPrintfEx(3, "[cfg] ! settings in %s do not make sense, defaults used\n", file);
    else if (ok)
        SYS_DbgPrintfEx(2, "[cfg] settings from %s\n", file);
    SYS_MemFree(&file);
    if (ok)
        *choice = s.c;
    return ok;
}

bool SETUP_Remember(const SHOWCFG_CHOICE &choice)
{
    char *file = SETUP_File();
    char *dir = SYS_PathGet(SYS_PATH_CONFIG, "");
    if (dir)
        SYS_MkDir(dir);
    SettingsRows s(choice);
    // Settings that cannot be kept are no reason to stop the show: a warning, not a file error.
    errSetCallback(nullptr);
    bool ok = file && SYS_CfgSave(file, s.rows) == 0;
    errSetCallback(ERRCB);
    if (!ok) {
        const char *why = file ? SYS_FileSaveWhy() : "no settings folder";
        SYS_DbgPrintfEx(1, "[cfg] settings cannot be kept: %s\n", why);
        fprintf(stderr, "warning: the settings cannot be kept: %s\n", why);
    }
    if (dir)
        SYS_MemFree(&dir);
    if (file)
        SYS_MemFree(&file);
    return ok;
}

static void set_value(wdgi_t *item, int value)
{
    if (item)
        item->value_int = value;
}

// The resolution of the choice when the display offers it, else the first one it offers.
static wdgi_t *offered_resolution(wdgList *set, const SHOWCFG_CHOICE &c)
{
    int res = resolution_index(c.w, c.h);
    // The search starts from the choice's own button and walks ids 101..110 while none is found or
    // the current one is disabled. For example, 1920 x 1200 (id 110) disabled with 800 x 600
    // offered ends on 101. The result is null when no resolution is offered.
    wdgi_t *chosen = res >= 0 ? wdgGetByID(set, SETUP_RES_FIRST + res) : nullptr;
    for (int id = SETUP_RES_FIRST; id <= SETUP_RES_LAST && (!chosen || chosen->disabled); id++)
        chosen = wdgGetByID(set, id);
    return chosen && !chosen->disabled ? chosen : nullptr;
}

void SETUP_Apply(wdgList *set, const SHOWCFG_CHOICE &c)
{
    // Exactly one resolution gets value 1 and the others 0. When nothing is offered, the buttons
    // keep their states.
    if (wdgi_t *chosen = offered_resolution(set, c))
        for (int id = SETUP_RES_FIRST; id <= SETUP_RES_LAST; id++)
            set_value(wdgGetByID(set, id), id == chosen->id);
    for (int q = 0; q < 3; q++) {
        // Each group of three gets value 1 only at the index equal to the choice, so a tq or
        // effects outside 0..2 leaves the whole group at 0.
        set_value(wdgGetByID(set, SETUP_TQ_HIGH + q), q == c.tq);
        set_value(wdgGetByID(set, SETUP_EFFECTS_AUTO + q), q == c.effects);
    }
    set_value(wdgGetByID(set, SETUP_NOSOUND), c.nosound != 0);
    set_value(wdgGetByID(set, SETUP_VSYNC), c.vsync != 0);
    set_value(wdgGetByID(set, SETUP_WINDOWED), c.windowed != 0);
}

static int value_of(wdgList *set, int id)
{
    wdgi_t *item = wdgGetByID(set, id);
    return item ? item->value_int : 0;
}

SHOWCFG_CHOICE SETUP_Read(wdgList *set, const SHOWCFG_CHOICE &before)
{
    SHOWCFG_CHOICE c = before;
    for (int id = SETUP_RES_FIRST; id <= SETUP_RES_LAST; id++) {
        wdgi_t *item = wdgGetByID(set, id);
        // Disabled buttons are skipped, so a set value on a mode the display does not offer is not
        // chosen. With two buttons set, the higher id wins.
        if (item && item->value_int && !item->disabled) {
            c.w = SETUP_RESOLUTIONS[id - SETUP_RES_FIRST][0];
            c.h = SETUP_RESOLUTIONS[id - SETUP_RES_FIRST][1];
        }
    }
    for (int q = 0; q < 3; q++) {  // later ones win
        if (value_of(set, SETUP_TQ_HIGH + q))
            c.tq = q;
        if (value_of(set, SETUP_EFFECTS_AUTO + q))
            c.effects = q;
    }
    c.nosound = value_of(set, SETUP_NOSOUND) != 0;
    c.vsync = value_of(set, SETUP_VSYNC) != 0;
    c.windowed = value_of(set, SETUP_WINDOWED) != 0;
    return c;
}

void SETUP_OfferModes(wdgList *set)
{
    for (int id = SETUP_RES_FIRST; id <= SETUP_RES_LAST; id++) {
        wdgDisableWidget(wdgGetByID(set, id));
        const uint8_t *c = SETUP_TEXT_DISABLED;
        wdgSetTextColor(wdgGetByID(set, id), c[0], c[1], c[2], c[3]);
    }
    SYS_List_t *modes = wmGetVideoModes();
    LOG(modes ? "[cfg] yep." : "[cfg] ! no available video modes?");
    for (SYS_List_t *n = modes; n; n = n->next) {
        const wm_videomode_t *m = static_cast<const wm_videomode_t *>(n->data);
        // Only 32-bit modes count, the depth CREATEWINDOW asks for. Sizes outside
        // SETUP_RESOLUTIONS are logged and skipped.
        if (m->depth != 32)
            continue;
        SYS_DbgPrintfEx(2, "[cfg] - %dx%d %dbits\n", m->w, m->h, m->depth);
        int res = resolution_index(m->w, m->h);
        if (res < 0)
            continue;
        wdgEnableWidget(wdgGetByID(set, SETUP_RES_FIRST + res));
        const uint8_t *c = SETUP_TEXT_ENABLED;
        wdgSetTextColor(wdgGetByID(set, SETUP_RES_FIRST + res), c[0], c[1], c[2], c[3]);
    }
    wmFreeVideoModes(&modes);
}

int SETUP_Dialog(SHOWCFG_CHOICE *choice)
{
    // Tests and reference pictures need the same settings every time.
    if (SYS_CfgGet("default", 0))
        return 0;
    // The recalled settings replace *choice only when they make sense; otherwise the initial
    // states stay.
    SETUP_Recall(choice);
    // A dialog no one can see would wait for ever.
    if (SYS_NoOneWatches()) {
        LOG("[cfg] no one to ask: the remembered or initial settings are used");
        return 0;
    }
    // If INITDLG fails or the file does not load, the step falls back to the remembered or initial
    // settings. DONEDLG releases whatever INITDLG started.
    wdgList *set = INITDLG() == 0 ? DLG_Load("cfg.xml", DLG_CALLBACK) : nullptr;
    if (!set) {
        LOG("[cfg] no setup dialog here: the remembered or initial settings are used");
        DONEDLG();
        return 0;
    }
    SETUP_OfferModes(set);
    SETUP_Apply(set, *choice);
    // This is read back before the run only to log what the dialog shows. It can differ from
    // *choice when that resolution is not offered.
    SHOWCFG_CHOICE offered = SETUP_Read(set, *choice);
    SYS_DbgPrintfEx(2, "[cfg] setup dialog: %dx%d, %s, vsync %s, sound %s, texture quality %d, effects %d\n", offered.w,
                    offered.h, offered.windowed ? "windowed" : "full screen", offered.vsync ? "on" : "off",
                    offered.nosound ? "off" : "on", offered.tq, offered.effects);
    DLG_Run(set);
    int quit = DLG.CFG_QUIT;
    SHOWCFG_CHOICE chosen = SETUP_Read(set, *choice);
    wdgUnload(set);
    DONEDLG();
    // A cancel (2) ends the process with status 0 before anything is remembered. Any other result
    // is taken as accepted and saved.
    if (quit == 2) {
        LOG("[cfg] setup cancelled");
        SYS_SYSEXIT(0);
    }
    *choice = chosen;
    SETUP_Remember(chosen);
    return 0;
}
