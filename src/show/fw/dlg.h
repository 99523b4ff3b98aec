// The show's dialogs: for now the framework error callback, which ends the show with a message on
// the first failed operation on a named file.
#pragma once

// The framework error callback: runs once; closes the window, puts the desktop mode back, shows
// "File not found: NAME." (file errors) or the text it was given, and leaves through SYS_SYSEXIT(1).
void ERRCB(int CODE, const char *TEXT);
// Registers ERRCB with the framework.
void FW_DLG_START(void);
