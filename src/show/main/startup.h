// The show's main sequence after the start-up procedures: content pack, window, content build behind
// the loading screen, music, then the frame loop (or an offline render or the bench) and the normal end.
#pragma once

void SHOW_Main(void);
