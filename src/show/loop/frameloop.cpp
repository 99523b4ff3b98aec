#include "show/loop/frameloop.h"

#include "show/core/clock.h"
#include "show/loop/debug_overlay.h"
#include "show/core/sync.h"

#include "base/timer.h"
#include "gfx/gl/gl.h"
#include "wm/wm.h"

#include <cstdio>

int FIS_SCREEN_HEIGHT = 0;

void SHOW_BandViewport(int width, int height)
{
    FIS_SCREEN_HEIGHT = SHOW_BandHeight(width);
    glViewport(0, SHOW_BandOffset(height, FIS_SCREEN_HEIGHT), width, FIS_SCREEN_HEIGHT);
}

void SHOW_DrawFrame(int ms, int width, int height, void (*body)(void))
{
    glViewport(0, 0, width, height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SHOW_BandViewport(width, height);
    SHOW_SetClock(ms);
    SYNC_SAMPLE();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor3f(1, 1, 1);
    if (body)
        body();
}

static void state_2d(int width, int height)
{
    glDisable(GL_LIGHTING);
    glViewport(0, 0, width, height);
    glColor3f(1, 1, 1);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
}

void SHOW_LOOP(const SHOW_LOOP_T &loop)
{
    for (;;) {
        uint32_t now = SYS_TimerGet();
        // Tested before anything is sampled: the sync data covers the show's length only.
        if (*loop.quit || now >= (uint32_t)MUSICLENGTH)
            break;
        SHOW_DrawFrame((int)now, loop.width, loop.height, loop.body);

        SHOW_FrameStats(TIME);
        if (wglSwapIntervalEXT)
            wglSwapIntervalEXT(*loop.vsync ? 1 : 0);
        state_2d(loop.width, loop.height);
        if (FIS_DEBUG)
            DEBUG_FRAME(*loop.key);
        if (*loop.key == WM_Q)
            SHOW_PrintPosition(stdout);

        wmSwapBuffers(loop.window);
        glFlush();
        *loop.key = 0;
        wmHandleEvents();
        SYS_Sleep(0);
    }
}
