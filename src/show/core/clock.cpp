/*
 * Keeps the show clock in one global, CLOCK. SHOW_SetClock derives pattern, row and scaled time
 * from milliseconds, and SHOW_RowStart inverts the row rounding. SHOW_FitBox letterboxes or
 * pillarboxes the 16:9 picture. SHOW_FrameStats turns counted frames into a rate string.
 */
#include "show/core/clock.h"

#include <cmath>
#include <cstdio>

SHOW_CLOCK_STATE CLOCK;

void SHOW_ClockReset()
{
    CLOCK = SHOW_CLOCK_STATE{};
}

void SHOW_SetClock(int ms)
{
    CLOCK.TIME = ms;
    CLOCK.TIME2 = (int)std::lrint(CLOCK.TIME / 0.6857143);
    CLOCK.PATTERN = SHOW_PatternOf(ms);
    CLOCK.ROW = SHOW_RowOf(ms);
}

int SHOW_PatternOf(int ms)
{
    return ms / PATTERN_MS;
}

int SHOW_RowOf(int ms)
{
    return (int)((ms % PATTERN_MS) / 107.14);
}

int SHOW_RowStart(int pattern, int row)
{
    // (MUSICLENGTH - 1) / PATTERN_MS is the last pattern holding any show time.
    if (pattern < 0 || row < 0 || row > 63 || pattern > (MUSICLENGTH - 1) / PATTERN_MS)
        return -1;
    // Searched with the very rounding of SHOW_RowOf, so the row read back is the row asked for.
    const int first = pattern * PATTERN_MS;
    // Starts one ms before the truncated estimate and skips times before the pattern. For row 1
    // the scan runs 106, 107 (0.9987, still row 0), then 108, the answer.
    for (int t = first + (int)(row * 107.14) - 1; t < first + PATTERN_MS && t < MUSICLENGTH; t++)
        if (t >= first && SHOW_RowOf(t) == row)
            return t;
    return -1;
}

int SHOW_BandHeight(int windowWidth)
{
    return (int)std::lrint(windowWidth / 16.0 * 9.0);
}

int SHOW_BandOffset(int windowHeight, int bandHeight)
{
    return (windowHeight - bandHeight) / 2;
}

SHOW_BOX SHOW_FitBox(int windowWidth, int windowHeight)
{
    const int band = SHOW_BandHeight(windowWidth);
    if (band <= windowHeight)
        return {0, SHOW_BandOffset(windowHeight, band), windowWidth, band};
    // Wider than 16:9: the width follows the height, and the bars split the leftover width.
    const int w = (int)std::lrint(windowHeight / 9.0 * 16.0);
    return {(windowWidth - w) / 2, 0, w, windowHeight};
}

void SHOW_ResetFrameStats()
{
    CLOCK.FRAMES = 0;
    CLOCK.FPSTIME = 0;
    std::snprintf(CLOCK.FPS, sizeof CLOCK.FPS, "0");
    std::snprintf(CLOCK.FPSSTR, sizeof CLOCK.FPSSTR, "FPS : [%s]", CLOCK.FPS);
}

void SHOW_FrameStats(int time)
{
    CLOCK.FRAMES++;
    if (time - CLOCK.FPSTIME >= 200) {
        // Twelve frames over 200 ms give 60.00.
        double rate = (double)CLOCK.FRAMES / (time - CLOCK.FPSTIME) * 1000;
        std::snprintf(CLOCK.FPS, sizeof CLOCK.FPS, "%.2f", rate);
        CLOCK.FPSTIME = time;
        CLOCK.FRAMES = 0;
    }
    std::snprintf(CLOCK.FPSSTR, sizeof CLOCK.FPSSTR, "FPS : [%s]", CLOCK.FPS);
}

void SHOW_PrintPosition(FILE *out)
{
    std::fprintf(out, "%d %d %d\n", CLOCK.TIME, CLOCK.ROW, CLOCK.PATTERN);
    std::fflush(out);
}
