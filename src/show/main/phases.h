// Start-up timing for the log: how long each step before the first frame took.
#pragma once

// Logs "[init] time of WHAT: N ms (at T ms)": N since the previous step, T since the first call.
void SHOW_Phase(const char *what);
