// The show's main sequence after the start-up procedures: content pack, window, content build behind
// the loading screen, music, then the frame loop (or an offline render) and the normal end.
#pragma once

// The window size and mode chosen in the setup dialog.
extern int FIS_WINDOW_WIDTH, FIS_WINDOW_HEIGHT, FIS_WINDOW_FULLSCREEN;

// Remembers the folder the demo was started in, before the start-up moves to the executable's.
void SHOW_KeepStartDir(void);
void SHOW_MAIN(void);
// One whole frame at show time MS as the frame loop draws it, without the clock, finished by the
// renderer: for offline renders and the bench mode.
void SHOW_DrawFrameAt(int ms);
