// The frame loop's state, one object for its units (band viewport, loading screen, small font), read
// directly by the frames and the offline renders.
#pragma once

#include "ife/ife.h"
#include "show/core/clock.h"

struct SHOW_LOOP_STATE {
    int FIS_SCREEN_HEIGHT = 0;             // height of the 16:9 band, set by every band viewport
    SHOW_BOX SHOW_PICTURE = {0, 0, 0, 0};  // the picture's box in the window, likewise
    unsigned MINIFONTTXT = 0;              // the small font's GL texture name
    int PERCENT = 0;                       // loading-screen redraws so far
    ife_interface LOADBAR = {};            // "loading.ife"
};
extern SHOW_LOOP_STATE LOOP;

// Back to the values above; frees nothing (LOADBAR and the font texture stay with their owners).
void SHOW_LoopReset(void);
