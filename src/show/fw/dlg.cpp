/*
 * Runs the setup and message dialogs on the widget toolkit and installs the fatal-error callback.
 * INITDLG brings up the font, texture and widget layers once the window manager and GL exist, and
 * DONEDLG releases them. DLG_Load reads a dialog file, and DLG_Run shows it and pumps events until
 * a callback sets DLG.CFG_QUIT. SHOWMSG shuts the engine down after every message, so the next
 * message initialises it again.
 */
#include "show/fw/dlg.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/error.h"
#include "base/log.h"
#include "base/msgbox.h"
#include "base/timer.h"
#include "fr/fr.h"
#include "gl/gl.h"
#include "show/fw/fw_base.h"
#include "show/fw/fw_wm.h"
#include "show/fw/settings.h"
#include "show/fw/setup_dlg.h"
#include "show/fw/window.h"
#include "tm/tm.h"
#include "wm/wm_display.h"

DLG_STATE DLG;

enum { MSG_TEXT = 100, DLG_QUIT = 23 };

int INITDLG(void)
{
    if (DLG.INITED)
        return 0;
    // The window manager and GL come up in the start-up slots; before that there is nothing to draw with.
    if (!orv_glBegin || wmOptions(nullptr, WMGETSCREENWIDTH, 0) <= 0)
        return -1;
    if (ftInit() != 0 || tmInit() != 0 || wdgInit() != 0) {
        LOG("Unable to initialize dialog engine.");
        ftDone();
        return -1;
    }
    txOptions(TXSETBYTEORDER, 1);
    DLG.INITED = true;
    return 0;
}

void DONEDLG(void)
{
    if (DLG.MSG)
        wdgUnload(DLG.MSG);
    DLG.MSG = nullptr;
    if (!DLG.INITED)
        return;
    tmDone();
    ftDone();
    DLG.INITED = false;
}

wdgList *DLG_Load(const char *file, wdg_callback_t callback)
{
    // A dialog file that is missing is not a fatal file error: the caller falls back.
    errSetCallback(nullptr);
    wdgList *set = wdgLoad(1, file);
    errSetCallback(ERRCB);
    if (!set || !wdgGetByType(set, WDG_WINDOW)) {
        SYS_DbgPrintfEx(3, "[dlg] ! %s cannot be loaded\n", file);
        if (set)
            wdgUnload(set);
        return nullptr;
    }
    wdgSetDefaultEventCB(set, callback);
    return set;
}

void DLG_Run(wdgList *set)
{
    wdgShow(set);
    DLG.CFG_QUIT = 0;
    // CFG_QUIT stays 0 while the dialog runs; the callbacks set 1 to accept and 2 to cancel.
    while (DLG.CFG_QUIT == 0) {
        wdgHandleEvent(set);
        SYS_Sleep(10);
        for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
            SYS_DbgPrintfEx(3, "[dlg] GL error %u\n", e);
    }
    wdgHide(set);
}

// Enter, the keypad's Enter or the close button accept; Escape and the window's close cancel.
static bool released(const wm_event_t *e, int key)
{
    return e->type == WMKEYEVENT && e->key.state == WMKEYRELEASED && e->key.keycode == key;
}

static bool closed(const wm_event_t *e)
{
    return e->type == WMCONFEVENT && e->conf.state == WMCLOSE;
}

static bool clicked(const wdgi_t *item, const wm_event_t *e, int id)
{
    return e->type == WMMOUSEEVENT && e->mouse.left_button == 1 && item->id == id;
}

int DLG_CALLBACK(wdgi_t *ITEM, wm_event_t *EVENT)
{
    // DLG_QUIT and SETUP_START are item ids from the dialog file; a left click on them counts like
    // Escape and Enter.
    if (closed(EVENT) || released(EVENT, WM_ESC))
        DLG.CFG_QUIT = 2;
    else if (released(EVENT, WM_ENTER) || released(EVENT, WM_PAD_ENTER))
        DLG.CFG_QUIT = 1;
    else if (clicked(ITEM, EVENT, DLG_QUIT))
        DLG.CFG_QUIT = 2;
    else if (clicked(ITEM, EVENT, SETUP_START))
        DLG.CFG_QUIT = 1;
    return 0;
}

int MSG_CALLBACK(wdgi_t *ITEM, wm_event_t *EVENT)
{
    // The message box has a single outcome, so every way out sets 1.
    if (closed(EVENT) || released(EVENT, WM_ESC) || released(EVENT, WM_ENTER) || released(EVENT, WM_PAD_ENTER) ||
        clicked(ITEM, EVENT, DLG_QUIT))
        DLG.CFG_QUIT = 1;
    return 0;
}

int SHOWMSG(const char *S)
{
    if (SYS_MessageBoxUnattended() || INITDLG() != 0)
        return -1;
    if (!DLG.MSG)
        DLG.MSG = DLG_Load("msgbox.xml", MSG_CALLBACK);
    wdgi_t *text = DLG.MSG ? wdgGetByID(DLG.MSG, MSG_TEXT) : nullptr;
    // A message file without its text item cannot be used: the engine is shut down and -1 is
    // returned, as when it cannot start.
    if (!text) {
        DONEDLG();
        return -1;
    }
    wdgSetTitle(text, S);
    SYS_DbgPrintfEx(2, "[dlg] message dialog: %s\n", S);
    DLG_Run(DLG.MSG);
    DONEDLG();
    return 0;
}

static bool is_file_error(int code)
{
    return code == SYS_ERR_NOTFOUND || code == SYS_ERR_OPEN || code == SYS_ERR_READ || code == SYS_ERR_NOBACKEND;
}

void ERRCB(int CODE, const char *TEXT)
{
    // The exit below releases files, which may fail and call back again.
    if (DLG.SYS_DOEXIT)
        return;
    DLG.SYS_DOEXIT = true;
    DESTROYWINDOW();
    wmResetVideoMode();
    std::string s = TEXT ? TEXT : "Unknown error.";
    // Code SYS_ERR_NOTFOUND with TEXT "data.bin" shows "File not found: data.bin.".
    if (is_file_error(CODE))
        s = "File not found: " + s + ".";
    MSGBOX(s.c_str());
}

void FW_DlgStart(void)
{
    // From here every file error reaches ERRCB, except during DLG_Load, which lifts it around its
    // own loads.
    errSetCallback(ERRCB);
    CFG.SHOWCFG_DIALOG = SETUP_Dialog;
}
