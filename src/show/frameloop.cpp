/*
 * Runs the show's frames. Each pass letterboxes the viewport, reads the timer and stops on quit or
 * at MUSICLENGTH, then sets the clock, samples sync and draws the body. It then switches to a
 * full-window 2D state for statistics and debug output before presenting and pumping window
 * events.
 */
#include "show/frameloop.h"

#include "show/clock.h"
#include "show/debug_overlay.h"
#include "show/sync.h"

#include "base/timer.h"
#include "gfx/gl/gl.h"
#include "wm/wm.h"

#include <cstdio>

int FIS_SCREEN_HEIGHT = 0;

static void band_viewport(int width, int height)
{
    glViewport(0, 0, width, height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The whole window is cleared first, then drawing is limited to a band of SHOW_BandHeight rows
    // centred vertically.
    FIS_SCREEN_HEIGHT = SHOW_BandHeight(width);
    glViewport(0, (height - FIS_SCREEN_HEIGHT) / 2, width, FIS_SCREEN_HEIGHT);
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
        band_viewport(loop.width, loop.height);
        uint32_t now = SYS_TimerGet();
        // Tested before anything is sampled: the sync data covers the show's length only.
        if (*loop.quit || now >= (uint32_t)MUSICLENGTH)
            break;
        SHOW_SetClock((int)now);
        SYNC_SAMPLE();

        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glColor3f(1, 1, 1);
        if (loop.body)
            loop.body();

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
