#include "show/startup.h"

#include "show/bench.h"
#include "show/clock.h"
#include "show/debug_overlay.h"
#include "show/frameloop.h"
#include "show/fw_base.h"
#include "show/fw_wm.h"
#include "show/loadfile.h"
#include "show/loading.h"
#include "base/rng.h"
#include "show/scenes.h"
#include "show/settings.h"
#include "show/show_gl.h"
#include "show/smallfont.h"
#include "show/snapshot.h"
#include "show/snapshot_list.h"
#include "show/sync.h"
#include "show/tables.h"
#include "show/win_music.h"
#include "show/window.h"

#include "base/file.h"
#include "base/mem.h"
#include "base/path.h"
#include "base/switches.h"
#include "base/timer.h"
#include "gfx/gfxio.h"
#include "gfx/gl/gl.h"
#include "ife/ife.h"
#include "tl/tx.h"
#include "tm/txman.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <string>
#include <unistd.h>
#include <strings.h>
#include <vector>

int FIS_WINDOW_WIDTH = 800, FIS_WINDOW_HEIGHT = 600, FIS_WINDOW_FULLSCREEN = 0;
unsigned FRAME_BUFFER_TEXTURE;
static TMESH MKOPONYA, MTORUS, MTORUS2;

// Every fatal start-up error: the window goes first so the desktop is back before the message,
// then the shutdown slots run and the process ends with 1.
[[noreturn]] static void fatal(const char *text)
{
    DESTROYWINDOW();
    MSGBOX(text);
}

[[noreturn]] static void fatal_content(const char *name, const char *why)
{
    char msg[320];
    std::snprintf(msg, sizeof msg, "Bad content file: %s (%s).", name, why);
    fatal(msg);
}

[[noreturn]] static void fatal_missing(const char *name)
{
    char msg[320];
    std::snprintf(msg, sizeof msg, "File not found: %s.", name);
    fatal(msg);
}

// A file that could not be read, when no error callback has ended the show on it already.
[[noreturn]] static void fatal_unreadable(const char *name)
{
    if (SYS_FileExist(name) != 0)
        fatal_missing(name);
    fatal_content(name, "unreadable");
}

[[noreturn]] static void fatal_effect(const char *name)
{
    char msg[128];
    std::snprintf(msg, sizeof msg, "Unable to create the %s effect.", name);
    fatal(msg);
}

// The texture cache and the effects report their failures and log lines through the show.
static void install_hooks(void)
{
    TXMAN_SETFAIL(fatal);
    GfxHooks hooks{};
    hooks.log = LOG;
    hooks.fatal = fatal;
    gfxSetHooks(hooks);
}

// A raw file kept in memory.
static const uint8_t *load_raw(const char *name, size_t minSize, size_t *size)
{
    uint32_t n = 0;
    void *p = LOADFILE(name, &n);
    if (!p)
        fatal_unreadable(name);
    if (n < minSize)
        fatal_content(name, "too short");
    LOADING();
    *size = n;
    return (const uint8_t *)p;
}

static void load_sync(void)
{
    for (int k = 1; k <= SYNC_LEVELTRACKS; k++) {
        char name[16];
        std::snprintf(name, sizeof name, "%02d.rms", k);
        size_t n;
        const uint8_t *p = load_raw(name, 2, &n);
        SYNC_SetLevelTrack(k - 1, p, n);
    }
    size_t n;
    const uint8_t *p = load_raw("music.msd", 8, &n);
    SYNC_SetEvents(p, n);
    LOADING();
}

static void create_effects(void)
{
    LOG("[ModernOpenGL - INIT] Start");
    const int16_t w = (int16_t)FIS_WINDOW_WIDTH, h = (int16_t)FIS_WINDOW_HEIGHT;
    if (!CONVOLUTION.CREATE(nullptr, "", w, h, 1))
        fatal_effect("convolution");
    if (!PARTICLES.CREATE(SCENE_MAXPOINTS, "envflare.tga"))
        fatal_effect("particles");
    if (!BOKEH.CREATE(nullptr, "", w, h))
        fatal_effect("bokeh");
    BOKEH.RINGS = 8;
    if (!DIRTY.CREATE(nullptr, "", w, h))
        fatal_effect("dirt");
    if (!SKYBOX.CREATE(nullptr, "skybox", "tga"))
        fatal_effect("sky box");
    if (!MASS.CREATE(nullptr, "", w, h))
        fatal_effect("glow");
}

static void load_mesh(TMESH &m, const char *name)
{
    if (LOADMESH2(m, name) != 0) {
        for (const char *ext : {".face", ".vertex", ".vertexnormal"}) {
            char file[256];
            std::snprintf(file, sizeof file, "%s%s", name, ext);
            if (SYS_FileExist(file) != 0)
                fatal_missing(file);
        }
        fatal_content(name, "bad mesh");
    }
    LOADING();
}

static void create_frame_buffer_texture(void)
{
    FIS_SCREEN_HEIGHT = SHOW_BandHeight(FIS_WINDOW_WIDTH);
    glGenTextures(1, &FRAME_BUFFER_TEXTURE);
    glBindTexture(GL_TEXTURE_2D, FRAME_BUFFER_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, FIS_WINDOW_WIDTH, FIS_SCREEN_HEIGHT, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    IFE_BUFFERS[0] = FRAME_BUFFER_TEXTURE;
}

static void load_point_model(void)
{
    size_t nv, nc, nn;
    const uint8_t *v = load_raw("0001_Box001.vertex", 12, &nv);
    const uint8_t *c = load_raw("0001_Box001.color", 12, &nc);
    const uint8_t *n = load_raw("0001_Box001.vertexnormal", 12, &nn);
    size_t count = nv / 12;
    count = nc / 12 < count ? nc / 12 : count;
    count = nn / 12 < count ? nn / 12 : count;
    SCONTENT.KOCKN = count < (size_t)KOCK_VERTICES ? (int)count : KOCK_VERTICES;
    SCONTENT.KOCKAV = (const float *)v;
    SCONTENT.KOCKAC = (const float *)c;
    SCONTENT.KOCKAN = (const float *)n;
    CENTERGEOMETRY((float *)v, SCONTENT.KOCKN);
    LOADING();
}

// The redraw count and where the loading bar ended, for the log.
static void log_loading_screen(void)
{
    const double last = PERCENT * 9.61;
    char line[96];
    std::snprintf(line, sizeof line, "[init] loading screen: %d redraws, bar at %.2f (%ld%%)", PERCENT, last,
                  std::lround(last / 10.0));
    LOG(line);
}

static void build_content(void)
{
    install_hooks();
    // The overlay loader reports a missing file through the same exit as the other fatal errors.
    LOADBAR_LOAD();
    txOptions(3, 1);
    txOptions(2, CFG_TQ);
    TXMAN_INIT();
    SMALLFONT_Build();
    create_frame_buffer_texture();
    load_sync();
    create_effects();

    TABLES_ALLOC();
    TABLES_BUILD_RAND(LOADING);

    load_mesh(MKOPONYA, "0000_Box01");
    load_mesh(MTORUS, "0000_Torus Knot001");
    load_mesh(MTORUS2, "0000_Torus Knot001");
    for (TMESH *m : {&MKOPONYA, &MTORUS, &MTORUS2}) {
        CENTERGEOMETRY(m->VERTEX, m->VERTICES);
        LOADING();
    }
    SCONTENT.MKOPONYA = &MKOPONYA;
    SCONTENT.MTORUS = &MTORUS;
    SCONTENT.MTORUS2 = &MTORUS2;

    SCONTENT.CHROME = load_raw("chrome.tga", CHROME_MINSIZE, &SCONTENT.CHROME_SIZE);
    static const char *const portraits[4] = {"ebi.tga", "quon.tga", "zul.tga", "title.tga"};
    static const int order[4] = {1, 0, 2, 3};  // read as quon, ebi, zul, title
    for (int i : order)
        SCONTENT.PORTRAIT[i] = load_raw(portraits[i], PORTRAIT_MINSIZE, &SCONTENT.PORTRAIT_SIZE[i]);
    SCONTENT.GREETS = load_raw("greets.tga", GREETS_MINSIZE, &SCONTENT.GREETS_SIZE);

    BRENLOW = TXMAN_LOAD("brenlow.tga", 3);
    LOADING();

    // Everything from here on is the same on every run.
    RANDOMIZE(771);
    TABLES_BUILD_KOCK();
    TABLES_BUILD_SP(LOADING);
    TABLES_BUILD_RAND2(LOADING);

    IFE_LOAD(FLASH, "flash.ife", "");
    IFE_LOAD(DRUMFLASH, "drumflash.ife", "");
    LOADING();
    IFE_LOAD(FADEIN, "fadein.ife", "");
    LOADING();
    IFE_LOAD(KERET, "keret.ife", "");
    LOADING();
    IFE_LOAD(VEGEA, "vege.ife", "");
    LOADING();

    load_point_model();
    glEnable(GL_NORMALIZE);
    log_loading_screen();
}

// The convolution runs its passes at Unbind, before the chains set its radius for the frame, so a
// frame blurs with the previous frame's radius. Live, that is one frame of lag; an offline render
// that jumps would blur with a radius from another scene. Such a frame is drawn twice.
static const int OFFLINE_WARM_MS = 100;

void SHOW_DrawFrameAt(int ms)
{
    const int w = FIS_WINDOW_WIDTH, h = FIS_WINDOW_HEIGHT;
    glViewport(0, 0, w, h);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    FIS_SCREEN_HEIGHT = SHOW_BandHeight(w);
    glViewport(0, (h - FIS_SCREEN_HEIGHT) / 2, w, FIS_SCREEN_HEIGHT);
    SHOW_SetClock(ms);
    SYNC_SAMPLE();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor3f(1, 1, 1);
    SHOW_BODY();
    glFinish();
}

// One frame at show time MS without the clock: for snapshots and fixed-rate renders.
static void render_at(int ms)
{
    static int last = -1;
    if (last < 0 || ms < last || ms - last > OFFLINE_WARM_MS)
        SHOW_DrawFrameAt(ms);
    SHOW_DrawFrameAt(ms);
    last = ms;
}

static std::string start_dir;

void SHOW_KeepStartDir(void)
{
    char buf[4096];
    if (getcwd(buf, sizeof buf))
        start_dir = buf;
}

// The K-th argument after the switch NAME, or null.
static const char *switch_arg(const char *name, int k)
{
    for (int i = 0; i + k < SYS_CfgArgc(); i++) {
        const char *a = SYS_CfgArgv(i);
        if (a && (a[0] == '-' || a[0] == '/') && strcasecmp(a + 1, name) == 0)
            return SYS_CfgArgv(i + k);
    }
    return nullptr;
}

// A file or folder named on the command line: relative to where the demo was started, not to the
// executable's folder the start-up moves into.
static const char *path_arg(const char *name, int k)
{
    static std::deque<std::string> kept;
    const char *a = switch_arg(name, k);
    if (!a || !*a || a[0] == '/' || start_dir.empty())
        return a;
    kept.push_back(start_dir + "/" + a);
    return kept.back().c_str();
}

static int write_frame(const char *path, std::vector<uint8_t> &rgb)
{
    const int w = FIS_WINDOW_WIDTH, band = FIS_SCREEN_HEIGHT;
    rgb.resize((size_t)w * band * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, (FIS_WINDOW_HEIGHT - band) / 2, w, band, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return SNAPSHOT_WRITEPNG(path, w, band, rgb.data());
}

// "-snapshots LIST DIR": every time of the list, in show order so that effect settings carry over
// as in a real run, into DIR/MMMMMM.png. One start-up for many pictures.
static int snapshots(const char *list, const char *dir, std::vector<uint8_t> &rgb)
{
    std::vector<int> times;
    int bad = 0;
    if (!list || !dir || SNAPSHOT_READLIST(list, MUSICLENGTH, times, &bad) != 0) {
        if (bad > 0)
            std::fprintf(stderr, "%s:%d: not a show time in ms (0 <= MS < %d)\n", list, bad, MUSICLENGTH);
        else
            std::fprintf(stderr, "usage: -snapshots LIST DIR (LIST: a readable file of MS lines)\n");
        return 2;
    }
    for (int ms : times) {
        render_at(ms);
        char path[4096];
        std::snprintf(path, sizeof path, "%s/%06d.png", dir, ms);
        if (write_frame(path, rgb) != 0) {
            std::fprintf(stderr, "cannot write %s\n", path);
            return 1;
        }
        wmSwapBuffers(WINDOW);
        wmHandleEvents();
    }
    return 0;
}

// "-snapshot MS FILE", "-snapshots LIST DIR" or "-frames FPS DIR" with "-from MS" and "-to MS":
// renders without waiting in real time. Returns false when none was asked for.
static bool offline(int *exitCode)
{
    std::vector<uint8_t> rgb;
    if (SYS_CfgGet("snapshots", SYS_CFG_PRESENT)) {
        *exitCode = snapshots(path_arg("snapshots", 1), path_arg("snapshots", 2), rgb);
        return true;
    }
    if (SYS_CfgGet("snapshot", SYS_CFG_PRESENT)) {
        int ms = (int)SYS_CfgGet("snapshot", SYS_CFG_INT);
        const char *file = path_arg("snapshot", 2);
        if (!file || ms < 0 || ms >= MUSICLENGTH) {
            std::fprintf(stderr, "usage: -snapshot MS FILE.png (0 <= MS < %d)\n", MUSICLENGTH);
            *exitCode = 2;
            return true;
        }
        render_at(ms);
        *exitCode = write_frame(file, rgb) == 0 ? 0 : 1;
        return true;
    }
    if (SYS_CfgGet("frames", SYS_CFG_PRESENT)) {
        int fps = (int)SYS_CfgGet("frames", SYS_CFG_INT);
        const char *dir = path_arg("frames", 2);
        int from = SYS_CfgGet("from", SYS_CFG_PRESENT) ? (int)SYS_CfgGet("from", SYS_CFG_INT) : 0;
        int to = SYS_CfgGet("to", SYS_CFG_PRESENT) ? (int)SYS_CfgGet("to", SYS_CFG_INT) : MUSICLENGTH;
        if (!dir || fps <= 0 || from < 0 || to > MUSICLENGTH || from >= to) {
            std::fprintf(stderr, "usage: -frames FPS DIR [-from MS] [-to MS]\n");
            *exitCode = 2;
            return true;
        }
        *exitCode = 0;
        for (long f = 0;; f++) {
            long ms = from + f * 1000 / fps;
            if (ms >= to)
                break;
            render_at((int)ms);
            char path[4096];
            std::snprintf(path, sizeof path, "%s/%06ld.png", dir, f);
            if (write_frame(path, rgb) != 0) {
                *exitCode = 1;
                break;
            }
            wmSwapBuffers(WINDOW);
            wmHandleEvents();
            if (WM_QUIT)
                break;
        }
        return true;
    }
    return false;
}

static void apply_size_switches(void)
{
    // Offline renders choose their picture size: "-width N", the window height follows 16:9.
    if (!SYS_CfgGet("width", SYS_CFG_PRESENT))
        return;
    int w = (int)SYS_CfgGet("width", SYS_CFG_INT);
    if (w < 64 || w > 8192)
        return;
    FIS_WINDOW_WIDTH = w;
    FIS_WINDOW_HEIGHT = SHOW_BandHeight(w);
    wm_conf_t conf = {0, 0, 0, FIS_WINDOW_WIDTH, FIS_WINDOW_HEIGHT};
    wmOptions(WINDOW, WMSETSIZEPOS, (intptr_t)&conf);
}

void SHOW_MAIN(void)
{
    char *pack = SYS_PathGet(1, "demo.dat");
    SYS_FilePackOpen(pack);  // without the pack the same names are read as plain files
    SYS_MemFree(&pack);

    FIS_WINDOW_WIDTH = 800;
    FIS_WINDOW_HEIGHT = 600;
    FIS_WINDOW_FULLSCREEN = 0;
    CREATEWINDOW("demo", &FIS_WINDOW_WIDTH, &FIS_WINDOW_HEIGHT, &FIS_WINDOW_FULLSCREEN);
    apply_size_switches();
    FIS_DEBUG = (int)SYS_CfgGet("debug", 0);
    const bool seeded = SYS_CfgGet("seed", SYS_CFG_PRESENT);
    RANDOMIZE(seeded ? (uint64_t)SYS_CfgGet("seed", SYS_CFG_INT) : (uint64_t)std::time(nullptr));

    build_content();

    SHOW_SetClock(0);
    SHOW_ResetFrameStats();
    SCREEN_FACTOR = FIS_WINDOW_WIDTH / 800.0f;

    int code = 0;
    if (offline(&code) || SHOW_BENCH(&code)) {
        DESTROYWINDOW();
        std::exit(code);
    }
    if (!CFG_NOSOUND) {
        // Music that is there but cannot be played leaves a silent show; missing music is missing content.
        if (MUSIC_LOAD("music.ogg") == 0)
            MUSIC_PLAY(0);
        else if (SYS_FileExist("music.ogg") != 0)
            fatal_missing("music.ogg");
    }
    SYS_TimerReset();

    SHOW_LOOP_T loop{WINDOW, FIS_WINDOW_WIDTH, FIS_WINDOW_HEIGHT, &WM_QUIT, &WM_KEY, &CFG_VSYNC, SHOW_BODY};
    SHOW_LOOP(loop);

    if (!CFG_NOSOUND)
        MUSIC_STOP();
    DESTROYWINDOW();
}
