// The show's dialogs: the dialog engine, the message dialog for fatal errors, the setup dialog and the
// framework error callback that leads to the message dialog.
#pragma once

#include "widgets/wdg.h"

// The dialogs' whole state, one object. CFG_QUIT is the result of the dialog on screen: 0 open,
// 1 accepted, 2 cancelled; the rest is this module's own.
struct DLG_STATE {
    int CFG_QUIT = 0;
    bool INITED = false;      // the engine runs
    bool SYS_DOEXIT = false;  // the error callback already ran
    wdgList *MSG = nullptr;   // the message dialog, loaded at its first use
};
extern DLG_STATE DLG;

// Starts the dialog engine (fonts, texture manager, widgets) once. 0, or -1 when no dialog can be shown
// here: no window manager or GL yet.
int INITDLG(void);
// Stops the engine and releases every loaded dialog; the next INITDLG starts it again.
void DONEDLG(void);
// Shows S in the message dialog until it is closed. 0, or -1 when the dialog cannot be shown, and where
// no one can answer it (SYS_MessageBoxUnattended: offline renders never wait for a click).
int SHOWMSG(const char *S);
// The default callbacks of the setup and message dialogs (always 0).
int DLG_CALLBACK(wdgi_t *ITEM, wm_event_t *EVENT);
int MSG_CALLBACK(wdgi_t *ITEM, wm_event_t *EVENT);

// The framework error callback: runs once; closes the window, puts the desktop mode back, shows
// "File not found: NAME." (file errors) or the text it was given, and leaves through SYS_SYSEXIT(1).
void ERRCB(int CODE, const char *TEXT);
// Registers ERRCB with the framework and the setup dialog with the settings step.
void FW_DlgStart(void);
