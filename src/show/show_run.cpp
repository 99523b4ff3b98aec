/*
 * Runs the show without scenes: it opens the content pack, creates the window, and loads the sync
 * data and music. It then passes SHOW_LOOP a loop whose last member is null and closes the window
 * after the loop returns.
 */
#include "show/show_run.h"

#include "show/clock.h"
#include "show/debug_overlay.h"
#include "show/frameloop.h"
#include "show/settings.h"
#include "show/smallfont.h"
#include "show/sync.h"
#include "show/win_music.h"
#include "show/window.h"

#include "base/file.h"
#include "base/mem.h"
#include "base/path.h"
#include "base/switches.h"
#include "base/timer.h"
#include "gfx/gl/gl.h"

#include <cstdlib>

int FIS_WINDOW_WIDTH = 800, FIS_WINDOW_HEIGHT = 600, FIS_WINDOW_FULLSCREEN = 0;

void SHOW_RUN(void)
{
    char *pack = SYS_PathGet(1, "demo.dat");
    SYS_FilePackOpen(pack);   // without the pack the same names are read as plain files
    SYS_MemFree(&pack);

    CREATEWINDOW("demo", &FIS_WINDOW_WIDTH, &FIS_WINDOW_HEIGHT, &FIS_WINDOW_FULLSCREEN);
    FIS_DEBUG = (int)SYS_CfgGet("debug", 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SMALLFONT_Build();
    FIS_SCREEN_HEIGHT = SHOW_BandHeight(FIS_WINDOW_WIDTH);
    // A missing file has already ended the show through the error callback.
    if (SYNC_LOAD() != 0)
        std::exit(1);

    SHOW_SetClock(0);
    SHOW_ResetFrameStats();
    // Music plays only when sound is on and the load succeeded; a failed load leaves a silent
    // show.
    if (!CFG_NOSOUND && MUSIC_LOAD("music.ogg") == 0)
        MUSIC_PLAY(0);
    SYS_TimerReset();

    SHOW_LOOP_T loop{WINDOW, FIS_WINDOW_WIDTH, FIS_WINDOW_HEIGHT, &WM_QUIT, &WM_KEY, &CFG_VSYNC, nullptr};
    SHOW_LOOP(loop);

    // Music is stopped under the same switch it was loaded under.
    if (!CFG_NOSOUND)
        MUSIC_STOP();
    DESTROYWINDOW();
}
