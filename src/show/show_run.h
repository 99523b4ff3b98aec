// The show after the start-up procedures: content pack, window, sync data, small font and music,
// then the frame loop and the normal end. Scenes and overlays come in later.
#pragma once

extern int FIS_WINDOW_WIDTH, FIS_WINDOW_HEIGHT, FIS_WINDOW_FULLSCREEN;

void SHOW_RUN(void);
