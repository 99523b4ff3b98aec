// The window manager's, GL's and GLU's start-up and shutdown slot procedures.
#pragma once

void SYSWMINIT(void);
void SYSWMDONE(void);
void SYSGLINIT(void);
void SYSGLDONE(void);
void SYSGLUINIT(void);
void SYSGLUDONE(void);

void SYSTLINIT(void);
void SYSTLDONE(void);

// Register the WM, GL and GLU, and image loader start-up and shutdown slots.
void FW_WmStart(void);
void FW_GlStart(void);
void FW_TlStart(void);
