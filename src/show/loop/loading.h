// The loading screen redrawn while the show builds its content, and the whole-file reader.
#pragma once

#include "ife/ife.h"
#include "show/core/loadfile.h"
#include "show/loop/loop_state.h"

// Loads LOADBAR from "loading.ife" (a file that cannot be loaded is fatal), clears the screen and
// makes LOADING the redraw that follows every LOADFILE.
void LOADBAR_Load(void);

// One loading-screen redraw: the bar at PERCENT x 9.61 in the 16:9 band, then the window's events.
// Without a window only PERCENT moves.
void LOADING(void);
