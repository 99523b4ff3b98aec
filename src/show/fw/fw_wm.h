// The show's binding to the window manager.
#pragma once

// Shows the error box (caption "Error!"), logs S and leaves through SYS_SYSEXIT(1).
[[noreturn]] void MSGBOX(const char *S);
// Called by MSGBOX before the box: ends the program's own threads before the framework goes away.
// Null (the default) calls nothing.
void MSGBOX_SetHook(void (*HOOK)(void));
