// The system message box: an error box with one OK button, owned by no window.
#pragma once

// Shows text with caption and waits for OK. Where no one can answer (SYS_MessageBoxUnattended), writes
// "caption: text" to standard error instead and returns at once.
void SYS_MessageBox(const char *text, const char *caption);
// True when no person can see a window: no display, a video driver that shows nothing (SDL_VIDEODRIVER
// offscreen or dummy), or a run declared unattended.
bool SYS_NoOneWatches(void);
// True when no box may wait for a click: SYS_NoOneWatches, or ORVELLE_MSGBOX=stderr (test runs).
bool SYS_MessageBoxUnattended(void);
// Declares the run unattended (offline renders, benchmarks): from now on no box waits for a click.
void SYS_MessageBoxSetUnattended(bool on);
