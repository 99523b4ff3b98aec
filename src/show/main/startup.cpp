#include "show/main/startup.h"

#include "show/core/clock.h"
#include "base/rng.h"
#include "show/core/win_music.h"
#include "show/fw/fw_base.h"
#include "show/fw/fw_wm.h"
#include "show/fw/settings.h"
#include "show/fw/window.h"
#include "show/loop/debug_overlay.h"
#include "show/loop/frame_cost.h"
#include "show/loop/frameloop.h"
#include "show/loop/live.h"
#include "show/loop/transport.h"
#include "show/main/content.h"
#include "show/main/devmode.h"
#include "show/main/fatal.h"
#include "show/main/phases.h"
#include "show/offline/bench.h"
#include "show/offline/offline.h"
#include "show/render/quality.h"
#include "show/render/show_gl.h"
#include "show/scenes/points_pool.h"
#include "show/scenes/scenes.h"

#include "base/file.h"
#include "base/log.h"
#include "base/mem.h"
#include "base/path.h"
#include "base/switches.h"
#include "base/timer.h"
#include "wm/wm.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

// "-width N" sizes the window of live play and offline renders alike, over the setup dialog's choice;
// the height follows 16:9 unless "-height N" gives another (the picture then gets bars). A video is
// 1280 wide unless told otherwise.
static void apply_size_switches(void)
{
    const bool video = SYS_CfgGet("video", SYS_CFG_PRESENT);
    if (!SYS_CfgGet("width", SYS_CFG_PRESENT) && !SYS_CfgGet("height", SYS_CFG_PRESENT) && !video)
        return;
    int w = SYS_CfgGet("width", SYS_CFG_PRESENT) ? (int)SYS_CfgGet("width", SYS_CFG_INT) : 1280;
    if (w < 64 || w > 8192)
        return;
    const int h = SHOW_IntSwitch("height", SHOW_BandHeight(w));
    WIN.FIS_WINDOW_WIDTH = w;
    WIN.FIS_WINDOW_HEIGHT = h >= 64 && h <= 8192 ? h : SHOW_BandHeight(w);
    wm_conf_t conf = {0, 0, 0, WIN.FIS_WINDOW_WIDTH, WIN.FIS_WINDOW_HEIGHT};
    wmOptions(WIN.WINDOW, WMSETSIZEPOS, (intptr_t)&conf);
}

// "-seed N" makes the clock-seeded part of the show repeatable.
static void seed(void)
{
    const bool seeded = SYS_CfgGet("seed", SYS_CFG_PRESENT);
    RANDOMIZE(seeded ? (uint64_t)SYS_CfgGet("seed", SYS_CFG_INT) : (uint64_t)std::time(nullptr));
}

// The music is decoded on a thread of its own while the content is built (offline renders have no use
// for it): the show plays what that load gave.
static void begin_music(void)
{
    if (CFG.CFG_NOSOUND || SHOW_OfflineAsked())
        return;
    // "-fss" streams the music through the framework's sound system.
    MUSIC_UseFSS((int)SYS_CfgGet("fss", SYS_CFG_PRESENT));
    MUSIC_LoadStart("music.ogg");
}

static void start_music(void)
{
    if (CFG.CFG_NOSOUND)
        return;
    // Music that is there but cannot be played leaves a silent show; missing music is missing content.
    if (MUSIC_LoadWait() == 0)
        MUSIC_PLAY(0);
    else if (SYS_FileExist("music.ogg") != 0)
        SHOW_FatalMissing("music.ogg");
}

// The pack beside the program (the build tree), else in the data folder an install puts it in.
static char *pack_path(void)
{
    char *beside = SYS_PathGet(SYS_PATH_PROGRAM, "demo.dat");
    if (!beside || access(beside, R_OK) == 0)
        return beside;
    char *installed = SYS_PathGet(SYS_PATH_DATA, "demo.dat");
    if (installed && access(installed, R_OK) == 0) {
        SYS_MemFree(&beside);
        return installed;
    }
    SYS_MemFree(&installed);
    return beside;
}

void SHOW_Main(void)
{
    SHOW_Phase("framework");
    SYS_MemKeepFreed(64u << 20);
    MSGBOX_SetHook(SHOW_EndThreads);
    char *pack = pack_path();
    SYS_DbgPrintfEx(2, "[pack] %s\n", pack ? pack : "");
    SYS_FilePackOpen(pack);  // without the pack the same names are read as plain files
    SYS_MemFree(&pack);

    if (int bad = SHOW_DevSwitches())
        std::exit(bad);
    if (int bad = LIVE_Switches())
        std::exit(bad);
    if (int bad = SHOW_QualitySwitch())
        std::exit(bad);
    const bool live = !SHOW_OfflineAsked() && !SYS_CfgGet("bench", SYS_CFG_PRESENT);
    if (live && SHOW_FrameLogCheck(SHOW_PathArg("frame-log", 1)) != 0)
        std::exit(1);

    WIN.FIS_WINDOW_WIDTH = 800;
    WIN.FIS_WINDOW_HEIGHT = 600;
    WIN.FIS_WINDOW_FULLSCREEN = 0;
    CREATEWINDOW("demo", &WIN.FIS_WINDOW_WIDTH, &WIN.FIS_WINDOW_HEIGHT, &WIN.FIS_WINDOW_FULLSCREEN);
    apply_size_switches();
    SHOWDEBUG.FIS_DEBUG = (int)SYS_CfgGet("debug", SYS_CFG_PRESENT);
    seed();
    SHOW_Phase("window");
    begin_music();

    SHOW_BuildContent();
    BASE_CpuWait();  // its clock measurement reads the timer that is reset from here on

    SHOW_SetClock(0);
    SHOW_ResetFrameStats();
    // The picture's width, not the bars'.
    SCENES.SCREEN_FACTOR = SHOW_FitBox(WIN.FIS_WINDOW_WIDTH, WIN.FIS_WINDOW_HEIGHT).w / 800.0f;

    int code = 0;
    if (SHOW_Offline(&code) || SHOW_Bench(&code)) {
        SHOW_ContentWait();
        POINTS_Stop();
        DESTROYWINDOW();
        std::exit(code);
    }
    SHOW_DevStart();
    if (LIVE_Start(&WIN.WM_QUIT) != 0 || SHOW_FrameCostStart(SHOW_PathArg("frame-log", 1)) != 0) {
        LIVE_Done();
        MUSIC_LoadWait();  // no decoder or table builder left running at the exit
        SHOW_ContentWait();
        DESTROYWINDOW();
        std::exit(1);
    }
    SHOW_LiveRenderStart((int)wmOptions(WIN.WINDOW, WMGETSCREENFREQ, 0), CFG.CFG_EFFECTS);
    start_music();
    SHOW_Phase("music decoded");
    LIVE_LogLatency();
    SYS_TimerReset();
    if (SYS_CfgGet("from", SYS_CFG_PRESENT))
        TRANSPORT_Seek(SHOW_IntSwitch("from", 0));  // the music follows at the first frame

    SHOW_LOOP_T loop{WIN.WINDOW,   WIN.FIS_WINDOW_WIDTH, WIN.FIS_WINDOW_HEIGHT,
                     &WIN.WM_QUIT, &WIN.WM_KEY,          &CFG.CFG_VSYNC,
                     SHOW_Body,    WINDOW_CALLBACK,      !WIN.FIS_WINDOW_FULLSCREEN};
    SHOW_Loop(loop);
    LIVE_Done();
    const int logged = SHOW_FrameCostDone();
    SHOW_DevDone();

    if (!CFG.CFG_NOSOUND)
        MUSIC_STOP();
    SHOW_ContentWait();
    POINTS_Stop();
    DESTROYWINDOW();
    if (logged != 0)
        std::exit(logged);
}
