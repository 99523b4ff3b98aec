// Small X11 helpers for driving real windows in tests.
#pragma once
#include <SDL2/SDL.h>

// X window id of an SDL window, 0 when it has none.
unsigned long xWindowOf(SDL_Window *w);
// Sends WM_DELETE_WINDOW as a window manager would (the window is not destroyed).
bool xSendDelete(unsigned long xid);
// Runs xdotool with the arguments; true when it exits with 0.
bool xdo(const char *args);
