// The show's binding to the window manager.
#pragma once

// Shows the error box (caption "Error!"), logs S and leaves through SYS_SYSEXIT(1).
[[noreturn]] void MSGBOX(const char *S);
