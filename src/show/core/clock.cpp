#include "show/core/clock.h"

#include <cmath>
#include <cstdio>

int TIME = 0;
int TIME2 = 0;
int TIME3 = 0;
int PATTERN = 0;
int ROW = 0;

void SHOW_SetClock(int ms)
{
    TIME = ms;
    TIME2 = (int)std::lrint(TIME / 0.6857143);
    PATTERN = SHOW_PatternOf(ms);
    ROW = SHOW_RowOf(ms);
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
    if (pattern < 0 || row < 0 || row > 63 || pattern > (MUSICLENGTH - 1) / PATTERN_MS)
        return -1;
    // Searched with the very rounding of SHOW_RowOf, so the row read back is the row asked for.
    const int first = pattern * PATTERN_MS;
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
    const int w = (int)std::lrint(windowHeight / 9.0 * 16.0);
    return {(windowWidth - w) / 2, 0, w, windowHeight};
}

int FRAMES = 0;
int FPSTIME = 0;
char FPS[32] = "0";
char FPSSTR[48] = "FPS : [0]";

void SHOW_ResetFrameStats()
{
    FRAMES = 0;
    FPSTIME = 0;
    std::snprintf(FPS, sizeof FPS, "0");
    std::snprintf(FPSSTR, sizeof FPSSTR, "FPS : [%s]", FPS);
}

void SHOW_FrameStats(int time)
{
    FRAMES++;
    if (time - FPSTIME >= 200) {
        double rate = (double)FRAMES / (time - FPSTIME) * 1000;
        std::snprintf(FPS, sizeof FPS, "%.2f", rate);
        FPSTIME = time;
        FRAMES = 0;
    }
    std::snprintf(FPSSTR, sizeof FPSSTR, "FPS : [%s]", FPS);
}

void SHOW_PrintPosition(FILE *out)
{
    std::fprintf(out, "%d %d %d\n", TIME, ROW, PATTERN);
    std::fflush(out);
}
