// What a program on the framework does around its work, beside the show's own start-up table: the
// framework run with its switches, the window manager with GL and GLU loaded by name, a pack named
// by the user, and the back buffer read as a picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// SYS_BaseInit with ARGS (the program's name first, then the framework's switches), RUN(DATA), then
// SYS_BaseDone; RUN's code.
int APP_Run(const std::vector<const char *> &ARGS, int (*RUN)(const void *DATA), const void *DATA);

// What APP_GlStart brought up, for APP_GlStop.
struct APP_GL {
    bool WM = false, GL = false, GLU = false;
};

// Starts the window manager and loads GL and GLU: null, or why not in words for the user.
const char *APP_GlStart(APP_GL &A);
// Unloads GLU and GL and puts the desktop back; the window manager (and with it the GL driver) stays
// loaded until the process ends, as in the show.
void APP_GlStop(APP_GL &A);

// Opens the pack PATH unless it is empty: true, or false after "PROG: PATH: cannot open the pack".
bool APP_OpenPack(const char *PROG, const std::string &PATH);

// The current context's back buffer, W x H, as RGB rows top first.
std::vector<uint8_t> APP_ReadBack(int W, int H);
