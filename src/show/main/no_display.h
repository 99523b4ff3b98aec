// A start where no display can take the show's window: what is missing, and how to render the show
// without one.
#pragma once
#include <string>

// The lines the user sees for PROBLEM (what the session lacks) when PROGRAM was started as given.
std::string SHOW_NoDisplayText(const char *program, const char *problem);

// Asks the window manager which video drivers can work; with none, writes the text to standard error
// and the log and ends the program with status 1.
void SHOW_RequireDisplay(void);
