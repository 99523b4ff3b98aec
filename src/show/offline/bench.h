// Bench mode: the cost of each scene's point generation and of its whole frame under each effects
// quality (time, fragment-shader invocations, screen passes, and the frame as a multiple of one
// window-sized copy), the time from process start to the first frame and the peak memory, printed
// as a table (and with "-bench-csv FILE" written as CSV) without waiting in real time.
#pragma once

// Runs the bench when "-bench" is on the command line (content built, window open) and sets
// *exitCode; false when the bench was not asked for.
bool SHOW_Bench(int *exitCode);
