// The window manager's, GL's and GLU's start-up and shutdown slot procedures.
#pragma once

void SYSWMINIT(void);
void SYSWMDONE(void);
void SYSGLINIT(void);
void SYSGLDONE(void);
void SYSGLUINIT(void);
void SYSGLUDONE(void);

// Register the WM, GL and GLU start-up and shutdown slots.
void FW_WM_START(void);
void FW_GL_START(void);
