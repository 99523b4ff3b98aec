// The show's bindings to the window manager and GL: start-up and shutdown slots.
#pragma once

// Provided by the show's base binding.
void LOG(const char *s);
[[noreturn]] void MSGBOX(const char *s);
[[noreturn]] void SYS_SYSEXIT(int code);

void SYSWMINIT(void);
void SYSWMDONE(void);
void SYSGLINIT(void);
void SYSGLDONE(void);
void SYSGLUINIT(void);
void SYSGLUDONE(void);

// Register the WM, GL and GLU start-up and shutdown slots.
void FW_WM_START(void);
void FW_GL_START(void);
