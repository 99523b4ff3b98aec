// The whole-file reader for content kept as raw bytes.
#pragma once

#include <cstdint>

// Called after every file read (the loading-screen redraw); null until the window exists.
extern void (*LOADING_PROC)(void);

// A new block holding the whole file NAME (one zero byte follows the data) and its size in *SIZE.
// The caller owns the block.
// A missing, empty or short-read file gives null, and the error callback is told the name.
void *LOADFILE(const char *NAME, uint32_t *SIZE);
