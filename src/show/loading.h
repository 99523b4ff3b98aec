// The loading screen redrawn while the show builds its content, and the whole-file reader.
#pragma once

#include "ife/ife.h"

extern int PERCENT;            // loading-screen redraws so far
extern ife_interface LOADBAR;  // "loading.ife"

// Loads LOADBAR from "loading.ife" (a file that cannot be loaded is fatal) and clears the screen.
void LOADBAR_LOAD(void);

// One loading-screen redraw: the bar at PERCENT x 9.61 in the 16:9 band, then the window's events.
// Without a window only PERCENT moves.
void LOADING(void);

// The whole file NAME in a new block of the memory manager (one zero byte follows the data),
// its size in *SIZE when SIZE is not null; then one LOADING. A file that cannot be opened or read
// whole, or is empty, is a fatal file error naming it. The caller owns the block.
void *LOADFILE(const char *NAME, int *SIZE);
