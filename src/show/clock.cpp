/*
 * Sets the global show time, its scaled form, pattern and row from milliseconds, and the 16:9 band
 * height.
 */
#include "show/clock.h"

#include <cmath>

int TIME = 0;
int TIME2 = 0;
int TIME3 = 0;
int PATTERN = 0;
int ROW = 0;

void SHOW_SetClock(int ms)
{
    TIME = ms;
    TIME2 = (int)std::lrint(TIME / 0.6857143);
    PATTERN = TIME / PATTERN_MS;
    ROW = (int)((TIME % PATTERN_MS) / 107.14);
}

int SHOW_BandHeight(int windowWidth)
{
    return (int)std::lrint(windowWidth / 16.0 * 9.0);
}
