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
    PATTERN = TIME / PATTERN_MS;
    ROW = (int)((TIME % PATTERN_MS) / 107.14);
}

int SHOW_BandHeight(int windowWidth)
{
    return (int)std::lrint(windowWidth / 16.0 * 9.0);
}

int SHOW_BandOffset(int windowHeight, int bandHeight)
{
    return (windowHeight - bandHeight) / 2;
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
