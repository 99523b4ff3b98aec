// sceneplay: plays a scene file's animation in a window in real time, looping, with its stencil
// shadows and the screen-space effects; or writes pictures of chosen frames without waiting. A SCENE
// of another format than ours (glTF, OBJ, COLLADA, ...) is imported on the fly.
//   sceneplay [-pack FILE.dat] [SCENE] [-cfg FILE] [-dumpcfg FILE] [-width N] [-height N] [-fps N]
//             [-snapshot FRAME FILE.png | -frames FPS DIR [-from FRAME] [-to FRAME] | -bench [N]]
//             [-noshadows] [-ssao] [-dof] [-glow] [-radial] [-msaa N] [-dev]
// Other single-dash switches, without a value, go to the framework (e.g. -c for the log).
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <filesystem>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "base/file.h"
#include "base/file_save.h"
#include "base/log.h"
#include "base/mem.h"
#include "base/msgbox.h"
#include "base/path.h"
#include "base/switch_check.h"
#include "base/watch.h"
#include "gfx/gfxio.h"
#include "gl/gl.h"
#include "gl/gl_load.h"
#include "scene/play/playback.h"
#include "scene/import/import.h"
#include "scene/play/player.h"
#include "scene/scene.h"
#include "scene/scene_render.h"
#include "tl/tx.h"
#include "tm/txman.h"
#include "wm/wm.h"

namespace {

// Printed on standard error after a bad command line, together with kKeys; the full list of
// switches comes from help.
const char kUsage[] =
    "usage: sceneplay [-pack FILE.dat] [SCENE] [-cfg FILE] [-dumpcfg FILE] [-width N] [-height N] [-fps N]\n"
    "                 [-snapshot FRAME FILE.png | -frames FPS DIR [-from FRAME] [-to FRAME] | -bench [N]]\n"
    "                 [-noshadows] [-ssao] [-dof] [-glow] [-radial] [-msaa N] [-dev]\n"
    "-dev: the scene file and the -cfg file are read again when saved, keeping the frame\n";
const char kKeys[] = "space pause, '.' / ',' one frame forward / back, R or Home restart, S shadows,\n"
                     "      1 ambient occlusion, 2 depth of field, 3 glow, 4 radial blur, Escape quit\n";

// The switches as "--help" and the manual page show them.
const SYS_Switch_t SWITCHES[] = {
    {nullptr, 0, nullptr, "Scene"},
    {"pack", 1, "FILE.dat", "the pack the scene and its pictures are read from (default: scene.dat, see FILES)"},
    {"cfg", 1, "FILE", "settings text file read over the scene's own settings"},
    {"dumpcfg", 1, "FILE", "write the scene's settings as a text file, then end"},
    {"dev", 0, nullptr, "read the scene file and the -cfg file again when they are saved, keeping the frame"},
    {nullptr, 0, nullptr, "Picture"},
    {"width", 1, "N", "window width, 16 to 4096 (default 1280)"},
    {"height", 1, "N", "window height, 16 to 4096 (default 720)"},
    {"fps", 1, "N", "animation frames per second, 1 to 1000 (default 30)"},
    {"msaa", 1, "N", "samples per pixel of the scene's multisampled target (0: none)"},
    {"noshadows", 0, nullptr, "start with the stencil shadows off"},
    {"ssao", 0, nullptr, "start with the ambient occlusion on"},
    {"dof", 0, nullptr, "start with the depth of field on"},
    {"glow", 0, nullptr, "start with the glow on"},
    {"radial", 0, nullptr, "start with the radial blur on"},
    {nullptr, 0, nullptr, "Without waiting (no real display needed: under xvfb-run)"},
    {"snapshot", 2, "FRAME FILE.png", "draw animation frame FRAME into FILE.png, then end"},
    {"frames", 2, "FPS DIR", "draw FPS pictures per second of animation into DIR/000000.png, ..."},
    {"from", 1, "FRAME", "-frames starts at FRAME"},
    {"to", 1, "FRAME", "-frames ends at FRAME (default: the last)"},
    {"bench", 0, nullptr, "draw 120 frames (or the number after it) spread over the animation, print the times"},
    {nullptr, 0, nullptr, "Program"},
    {"help", 0, nullptr, "this text"},
    {"-help", 0, nullptr, nullptr},
    {"h", 0, nullptr, nullptr},
    {"-version", 0, nullptr, "the program's version"},
};

void help(const char *prog)
{
    std::printf("Usage: %s [switches] [SCENE]\n\n"
                "Plays an animated scene (default stage.snv) in a window, looping; a model of another format\n"
                "(glTF, OBJ, COLLADA, ...) is imported on the fly. Other single-dash switches without a value\n"
                "go to the framework (-c: logging to the log file and the terminal).\n",
                prog);
    // The count is taken from the array, so a new entry in SWITCHES needs no other change here.
    SYS_SwitchUsage(stdout, SWITCHES, int(sizeof SWITCHES / sizeof SWITCHES[0]));
    std::printf("\nKeys: %s", kKeys);
}

// A negative snapshotFrame or to, and a zero framesFps or bench, mean the switch was not given; fx
// is indexed like the effect keys 1 to 4.
struct Options {
    std::string pack, scene = "stage.snv", cfg, dumpcfg, snapshotFile, framesDir;
    int width = 1280, height = 720, bench = 0, samples = 0;
    float fps = 30, snapshotFrame = -1, framesFps = 0, from = 0, to = -1;
    bool shadows = true, fx[FX_COUNT] = {}, dev = false;
};

int usage(const std::string &why)
{
    // Exit code 2 marks a bad command line, apart from 1 for a run that failed.
    std::fprintf(stderr, "sceneplay: %s\n%skeys: %s", why.c_str(), kUsage, kKeys);
    return 2;
}

bool number(const char *text, float lo, float hi, float *out)
{
    char *end = nullptr;
    float v = std::strtof(text, &end);
    // Rejects empty text, trailing characters, infinities, NaN and values outside lo to hi: "12x"
    // fails because end points at the 'x'.
    if (!*text || *end || !std::isfinite(v) || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

// Switches with values, in the order of their values; false with WHY for a missing or bad value.
bool parse(int argc, char **argv, Options *o, std::vector<const char *> *framework, std::string *why)
{
    // argv[0] always leads the framework's argument list.
    framework->push_back(argv[0]);
    bool sceneGiven = false;
    // The next argument as the value of switch SW (i is moved onto it).
    auto text = [&](int &i, const char *sw, std::string *out) {
        // An empty next argument counts as missing; the comma expression sets WHY and yields
        // false.
        if (i + 1 >= argc || !*argv[i + 1])
            return *why = std::string(sw) + " needs a value", false;
        *out = argv[++i];
        return true;
    };
    auto num = [&](int &i, const char *sw, float lo, float hi, float *out) {
        // i moves only on success. The bounds show as integers in the message, so "-snapshot"
        // reports "a number from 0 to 10000000"; for "-snapshot" and "-frames", && stops at the
        // first value that is missing or bad.
        if (i + 1 >= argc || !number(argv[i + 1], lo, hi, out))
            return *why = std::string(sw) + " needs a number from " + std::to_string(int(lo)) + " to " +
                          std::to_string(int(hi)),
                   false;
        i++;
        return true;
    };
    // Switch fxSwitch[k] sets o->fx[k], the same index that key k+1 toggles in play.
    static const char *const fxSwitch[FX_COUNT] = {"-ssao", "-dof", "-glow", "-radial"};
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        float v = 0;
        bool ok = true, fx = false;
        // The comparison ignores case, so "-SSAO" works too; the effect switches are tried before
        // all others.
        for (int k = 0; k < FX_COUNT; k++)
            if (!strcasecmp(a, fxSwitch[k]))
                o->fx[k] = fx = true;
        if (fx)
            continue;
        // A help switch returns false with an empty WHY, which main reads as a request for help.
        // Other dash switches go to the framework only after every known one fails to match; a
        // lone "-" is read as a plain argument. The first plain argument is the scene, and a
        // second one ends parsing with an error.
        if (!strcasecmp(a, "-pack"))
            ok = text(i, a, &o->pack);
        else if (!strcasecmp(a, "-cfg"))
            ok = text(i, a, &o->cfg);
        else if (!strcasecmp(a, "-dumpcfg"))
            ok = text(i, a, &o->dumpcfg);
        else if (!strcasecmp(a, "-width") || !strcasecmp(a, "-height")) {
            // One branch serves both switches; the letter after the dash tells which field gets
            // the value.
            ok = num(i, a, 16, 4096, &v);
            (a[1] == 'w' || a[1] == 'W' ? o->width : o->height) = int(v);
        } else if (!strcasecmp(a, "-fps"))
            ok = num(i, a, 1, 1000, &o->fps);
        else if (!strcasecmp(a, "-msaa")) {
            ok = num(i, a, 0, 256, &v);
            // The value is truncated: "-msaa 4.7" gives 4 samples.
            o->samples = int(v);
        } else if (!strcasecmp(a, "-snapshot"))
            ok = num(i, a, 0, 1e7f, &o->snapshotFrame) && text(i, a, &o->snapshotFile);
        else if (!strcasecmp(a, "-frames"))
            ok = num(i, a, 1, 1000, &o->framesFps) && text(i, a, &o->framesDir);
        else if (!strcasecmp(a, "-from"))
            ok = num(i, a, 0, 1e7f, &o->from);
        else if (!strcasecmp(a, "-to"))
            ok = num(i, a, 0, 1e7f, &o->to);
        else if (!strcasecmp(a, "-bench")) {
            o->bench = 120;
            // The count is optional: the next argument is taken only if it is a number from 1 to
            // 100000, so "-bench scene.snv" keeps 120 and scene.snv is read as the scene.
            if (i + 1 < argc && number(argv[i + 1], 1, 100000, &v))
                o->bench = int(v), i++;
        } else if (!strcasecmp(a, "-noshadows"))
            o->shadows = false;
        else if (!strcasecmp(a, "-dev"))
            o->dev = true;
        else if (!strcasecmp(a, "-help") || !strcasecmp(a, "--help") || !strcasecmp(a, "-h"))
            return *why = "", false;
        else if (a[0] == '-' && a[1])
            framework->push_back(a);
        else if (!sceneGiven && a[0])
            o->scene = a, sceneGiven = true;
        else
            return *why = "more than one scene: " + std::string(a), false;
        if (!ok)
            return false;
    }
    return true;
}

// The pack named with -pack, else scene.dat beside the program, else in the working folder, else in
// the installed data folder.
std::string findPack(const Options &o)
{
    if (!o.pack.empty())
        return o.pack;
    char self[4096];
    // readlink does not end the text with a zero byte; the size leaves room for the one written
    // below.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        self[n] = 0;
        // Keeps the text up to the last slash: "/opt/p/bin/sceneplay" gives
        // "/opt/p/bin/scene.dat".
        std::string beside = std::string(self).substr(0, std::string(self).rfind('/') + 1) + "scene.dat";
        if (access(beside.c_str(), R_OK) == 0)
            return beside;
    }
    if (access("scene.dat", R_OK) == 0)
        return "scene.dat";
    char *data = SYS_PathGet(SYS_PATH_DATA, "scene.dat");
    // An empty string when no candidate can be read; the path from SYS_PathGet is freed either
    // way.
    std::string installed = data && access(data, R_OK) == 0 ? data : "";
    SYS_MemFree(&data);
    return installed;
}

double nowMs()
{
    using namespace std::chrono;
    // A steady clock cannot jump when the system time is set, and only differences between
    // readings are used.
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void gfxLogLine(const char *line)
{
    SYS_DbgPrintf(1, "%s\n", line);
}

void gfxFatalLine(const char *text)
{
    std::fprintf(stderr, "sceneplay: %s\n", text);
}

void textureFailed(const char *text)
{
    std::fprintf(stderr, "sceneplay: %s\n", text);
}

// Adapts TXMAN_LOAD to the loader function SNV_LoadTextures takes.
uint32_t loadTexture(const char *name, int kind)
{
    return TXMAN_LOAD(name, kind);
}

// Keys of a frame; the window's close counts as Escape.
std::vector<int> keys;
// Set by the window's close or by Escape; play's loop ends on it.
bool quit = false;

int onEvent(wm_event_t *e)
{
    // Only presses are kept; play empties keys before each wmHandleEvents, so keys holds the
    // presses of one frame.
    if (e->type == WMKEYEVENT && e->key.state == WMKEYPRESSED)
        keys.push_back(e->key.keycode);
    if (e->type == WMCONFEVENT && e->conf.state == WMCLOSE)
        quit = true;
    return 0;
}

struct Window {
    wmHANDLE win = nullptr;
    APP_GL libs;
    const char *open(int w, int h, const std::string &title)
    {
        // The order matters: the GL libraries start before the window, the window's context is
        // made current before GLINITEXT loads extensions, and the feature check runs last. Null
        // means success, otherwise the reason.
        if (const char *why = APP_GlStart(libs))
            return why;
        win = wmCreateWindow(0, 0, w, h);
        if (!win || wmShowWindow(win) != 0)
            return "cannot open a window with an OpenGL context";
        wmOptions(win, WMSETTITLE, intptr_t(title.c_str()));
        wmOptions(win, WMSETEVENTHANDLER, intptr_t(onEvent));
        wmActiveGLPlane(win);
        GLINITEXT();
        if (const char *missing = GLMISSINGFEATURE())
            return missing;
        return nullptr;
    }
    void close()
    {
        // win is destroyed only when it was created; the GL libraries are stopped in every case.
        if (win)
            wmDestroyWindow(win);
        APP_GlStop(libs);
    }
    // Asked each frame, so a resized window is drawn at its new size.
    int width() const { return int(wmOptions(win, WMGETWINDOWWIDTH, 0)); }
    int height() const { return int(wmOptions(win, WMGETWINDOWHEIGHT, 0)); }
};

bool writePicture(const std::string &path, int w, int h)
{
    // glFinish waits until the frame is drawn, and the default framebuffer is bound so the
    // read-back takes the window's picture rather than a target the player left bound.
    glFinish();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const std::vector<uint8_t> rgb = APP_ReadBack(w, h);
    if (txSavePNG(path.c_str(), w, h, rgb.data(), 6) == 0)
        return true;
    const char *why = SYS_FileSaveWhy();
    // The file layer's reason when it gives one, else the path.
    std::fprintf(stderr, "sceneplay: cannot write the picture %s\n", *why ? why : path.c_str());
    return false;
}

int frames(PLAYER &p, const Options &o)
{
    // Without -to the run ends at the scene's FRAMES.
    const float last = o.to >= 0 ? o.to : float(p.SCENE->FRAMES);
    // Animation frames per picture: at -fps 30 and -frames 10, each picture advances 3 frames.
    const float step = o.fps / o.framesFps;
    int n = 0;
    // f is computed from n each time rather than summed, so rounding does not drift, and the 1e-4
    // margin keeps the last frame. From 0 to 9 with step 3 this draws frames 0, 3, 6 and 9 into
    // 000000.png to 000003.png, and n ends as the count.
    for (float f = o.from; f <= last + 1e-4f && n < 1000000; f = o.from + step * float(++n)) {
        PLAYER_Draw(p, f, o.width, o.height);
        char name[32];
        std::snprintf(name, sizeof name, "/%06d.png", n);
        if (!writePicture(o.framesDir + name, o.width, o.height))
            return 1;
    }
    std::printf("sceneplay: %d pictures in %s\n", n, o.framesDir.c_str());
    return 0;
}

// Whole frames drawn without waiting, spread over the animation; prints the median and mean.
int bench(PLAYER &p, const Options &o)
{
    std::vector<double> ms;
    // At least 1, so a scene of zero frames still gets sample times.
    const int frames = std::max(p.SCENE->FRAMES, 1);
    // This draw is not timed.
    PLAYER_Draw(p, 0, o.width, o.height);  // first use: textures and programs settle
    glFinish();
    for (int i = 0; i < o.bench; i++) {
        double t0 = nowMs();
        // Frames are spread evenly from 0 up to, but not reaching, FRAMES: 120 samples over 240
        // frames draw 0, 2, ..., 238.
        PLAYER_Draw(p, float(i) * float(frames) / float(o.bench), o.width, o.height);
        // glFinish inside the timing counts the GPU's work, not only the submission.
        glFinish();
        ms.push_back(nowMs() - t0);
    }
    std::vector<double> sorted = ms;
    // A sorted copy gives the median as the upper middle for an even count: index 60 of 120.
    std::sort(sorted.begin(), sorted.end());
    double mean = 0;
    for (double v : ms)
        mean += v / double(ms.size());
    std::printf("sceneplay: %dx%d, %d frames, frame ms median %.2f mean %.2f min %.2f max %.2f\n", o.width, o.height,
                o.bench, sorted[sorted.size() / 2], mean, sorted.front(), sorted.back());
    return 0;
}

// What a key changed, one line on standard output at once.
void say(const char *format, ...) __attribute__((format(printf, 1, 2)));
void say(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    // Flushed so each line appears at once even when standard output is a pipe.
    std::fflush(stdout);
}

void toggle(PLAYER &p, int fx)
{
    // Prints the state PLAYER_SetFx returns, which is what the player now has, not necessarily
    // what was asked.
    bool on = PLAYER_SetFx(p, fx, !p.FX[fx]);
    say("%s %s\n", PLAYER_FxName(fx), on ? "on" : "off");
}

// The scene file and its settings read again into SCENE; a file that does not load leaves SCENE as it
// was and gives the reason.
bool reloadScene(_SNV_SCENE &scene, const Options &o, std::string *why)
{
    _SNV_SCENE fresh{};
    if (_SNV_LOAD(fresh, o.scene.c_str(), why) != 0) {
        *why = o.scene + ": cannot be loaded: " + *why;
        return false;
    }
    // The -cfg settings are applied again, since a fresh load carries only the scene file's own;
    // the camera check matches the one run makes at start.
    if (!o.cfg.empty() && _SNV_LOADCFG(fresh, o.cfg.c_str()) != 0)
        *why = o.cfg + ": cannot read the settings";
    else if (!SNV_HasCamera(fresh))
        *why = o.scene + ": the scene has no camera path";
    else
        why->clear();
    if (!why->empty()) {
        SNV_Free(fresh);
        return false;
    }
    // Ownership moves: the old scene's GPU objects and memory are released, FRESH's contents are
    // copied in and not freed, and they are then uploaded with their textures.
    SNV_ReleaseGpu(scene);
    SNV_Free(scene);
    scene = fresh;
    SNV_Upload(scene);
    SNV_LoadTextures(scene, loadTexture);
    return true;
}

// "-dev": the files of the scene, watched; null without it or when the system has no watcher.
SYS_Watch_t *watchScene(const Options &o)
{
    if (!o.dev)
        return nullptr;
    // Imported models are converted once at start, so their source file is not watched.
    if (IMPORT_IsForeign(o.scene.c_str())) {
        say("sceneplay: -dev reloads scene files of our own format only; %s is imported once\n", o.scene.c_str());
        return nullptr;
    }
    SYS_Watch_t *watch = SYS_WatchOpen(nullptr, nullptr);
    if (!watch)
        return std::fprintf(stderr, "sceneplay: no file watcher: -dev reloads nothing\n"), nullptr;
    // The -cfg file is watched too when one was given; an empty name is skipped.
    for (const std::string *f : {&o.scene, &o.cfg})
        if (!f->empty()) {
            SYS_WatchAdd(watch, f->c_str());
            say("sceneplay: watching %s\n", f->c_str());
        }
    return watch;
}

// Saves since the last frame: the scene is loaded again at the same frame, or the last good one stays
// with the reason in the window's title (and on standard error) and *FAILED set until the next good save.
void reloadOnSave(SYS_Watch_t *watch, PLAYER &p, PLAYBACK &clock, Window &w, const Options &o, bool *failed)
{
    SYS_WatchEvent_t ev;
    // Drains every event queued since the last frame; when several arrive, the last one decides
    // *FAILED.
    while (watch && SYS_WatchPoll(watch, &ev)) {
        // Message events carry their own text; a changed file whose reload fails gets its reason
        // from reloadScene.
        std::string why = ev.kind == SYS_WATCH_MESSAGE ? ev.message : "";
        if (ev.kind == SYS_WATCH_CHANGED && reloadScene(*p.SCENE, o, &why)) {
            // The clock keeps its position; only the loop length follows the new scene, at least 1
            // frame.
            clock.FRAMES = std::max(p.SCENE->FRAMES, 1);
            wmOptions(w.win, WMSETTITLE, intptr_t("sceneplay"));
            say("sceneplay: reloaded %s\n", ev.path);
            *failed = false;
            continue;
        }
        const std::string title = "sceneplay - " + why + " (the last good scene stays)";
        wmOptions(w.win, WMSETTITLE, intptr_t(title.c_str()));
        std::fprintf(stderr, "sceneplay: %s (the last good scene stays)\n", why.c_str());
        *failed = true;
    }
}

// The player links no font: a failed reload is a red band along the bottom of the picture, the reason
// itself in the title and on standard error.
void drawFailureBand(int width, int height)
{
    glEnable(GL_SCISSOR_TEST);
    // The scissor limits the clear to a band a twelfth of the height, at least 4 pixels: 60 pixels
    // in a 720-high window. It is turned off afterwards so the next frame's clears cover the whole
    // window.
    glScissor(0, 0, width, std::max(height / 12, 4));
    glClearColor(0.75f, 0.1f, 0.05f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

int play(PLAYER &p, Window &w, const Options &o)
{
    PLAYBACK clock;
    PLAYBACK_Start(clock, p.SCENE->FRAMES, o.fps, nowMs());
    SYS_Watch_t *watch = watchScene(o);
    bool failed = false;
    while (!quit) {
        reloadOnSave(watch, p, clock, w, o, &failed);
        // Cleared before the events are read, so only this frame's presses are handled.
        keys.clear();
        wmHandleEvents();
        // One time serves the keys and the draw of this frame, so a step or pause shows the frame
        // it reports.
        double now = nowMs();
        for (int k : keys) {
            switch (k) {
            case WM_ESC: quit = true; break;
            case WM_SPACE:
                PLAYBACK_Pause(clock, now);
                // PAUSED is read after PLAYBACK_Pause, so the message tells the new state.
                say(clock.PAUSED ? "paused at frame %.2f\n" : "playing from frame %.2f\n", PLAYBACK_Frame(clock, now));
                break;
            case WM_PERIOD:
            case WM_COMMA:
                PLAYBACK_Step(clock, k == WM_PERIOD ? 1 : -1, now);
                say("frame %.0f\n", PLAYBACK_Frame(clock, now));
                break;
            case WM_R:
            case WM_HOME:
                PLAYBACK_Restart(clock, now);
                say("frame 0\n");
                break;
            case WM_S:
                p.SHADOWS = !p.SHADOWS;
                say("shadows %s\n", p.SHADOWS ? "on" : "off");
                break;
            case WM_1:
            case WM_2:
            case WM_3:
            // The keys 1 to 4 need consecutive codes: WM_3 gives effect 2.
            case WM_4: toggle(p, k - WM_1); break;
            default: break;
            }
        }
        PLAYER_Draw(p, PLAYBACK_Frame(clock, now), w.width(), w.height());
        // The band is drawn over the finished picture, before the swap.
        if (failed)
            drawFailureBand(w.width(), w.height());
        wmSwapBuffers(w.win);
    }
    SYS_WatchClose(&watch);
    return 0;
}

void printLine(const char *line)
{
    // The import's progress lines, through say so that they appear at once.
    say("sceneplay: %s\n", line);
}

// A model of another format, imported on the fly; its textures go to a folder of their own that the
// file layer maps, removed again at the end.
struct Imported {
    std::string dir;
    // The texture folder is removed when run returns, on any path out of it.
    ~Imported()
    {
        std::error_code ec;
        if (!dir.empty())
            std::filesystem::remove_all(dir, ec);
    }
    bool load(const Options &o, _SNV_SCENE &scene)
    {
        IMPORT_OPTIONS io;
        // The import uses the playing rate, and its texture names start with the model's base
        // name.
        io.FPS = o.fps;
        io.PREFIX = IMPORT_BaseName(o.scene.c_str());
        io.PROGRESS = printLine;
        IMPORT_RESULT r;
        bool ok = IMPORT_FileIsolated(o.scene.c_str(), io, scene, r);
        // Warnings are printed even when the import failed.
        for (const std::string &w : r.WARNINGS)
            std::fprintf(stderr, "sceneplay: warning: %s\n", w.c_str());
        if (!ok) {
            std::fprintf(stderr, "sceneplay: %s: %s\n", o.scene.c_str(), r.ERROR.c_str());
            return false;
        }
        char tmpl[] = "/tmp/sceneplay-XXXXXX";
        // mkdtemp replaces the X's and creates the folder.
        if (!mkdtemp(tmpl))
            return std::fprintf(stderr, "sceneplay: no folder for the textures\n"), false;
        dir = tmpl;
        for (const IMPORT_IMAGE &i : r.IMAGES) {
            FILE *f = std::fopen((dir + "/" + i.NAME).c_str(), "wb");
            bool written = f && std::fwrite(i.DATA.data(), 1, i.DATA.size(), f) == i.DATA.size();
            // fclose's result counts, since buffered write errors may show only when the file is
            // closed.
            if (f)
                written = std::fclose(f) == 0 && written;
            if (!written)
                return std::fprintf(stderr, "sceneplay: %s: cannot be written\n", i.NAME.c_str()), false;
        }
        // With no images no folder is mapped; dir is still set, so the empty folder is removed at
        // the end.
        return r.IMAGES.empty() || SYS_FilePackOpen(dir.c_str()) == 0;
    }
};

int run(const Options &o)
{
    // Opened before the scene is loaded; the scene and its pictures may come from it.
    if (!APP_OpenPack("sceneplay", findPack(o)))
        return 1;
    _SNV_SCENE scene{};
    Imported imported;
    std::string why;
    if (IMPORT_IsForeign(o.scene.c_str())) {
        if (!imported.load(o, scene))
            return 1;
    } else if (_SNV_LOAD(scene, o.scene.c_str(), &why) != 0) {
        std::fprintf(stderr, "sceneplay: %s: cannot be loaded: %s\n", o.scene.c_str(), why.c_str());
        return 1;
    }
    // -cfg applies to imported scenes and to our own alike.
    if (!o.cfg.empty() && _SNV_LOADCFG(scene, o.cfg.c_str()) != 0) {
        std::fprintf(stderr, "sceneplay: %s: cannot read the settings\n", o.cfg.c_str());
        SNV_Free(scene);
        return 1;
    }
    if (!o.dumpcfg.empty()) {
        // -dumpcfg ends before any window opens, so it needs no display.
        int rc = _SNV_DUMPCFG(scene, o.dumpcfg.c_str()) == 0 ? 0 : 1;
        if (rc)
            std::fprintf(stderr, "sceneplay: %s: cannot write the settings (%s)\n", o.dumpcfg.c_str(),
                         SYS_FileSaveWhy());
        SNV_Free(scene);
        return rc;
    }
    // The renderer would draw nothing but the background.
    if (!SNV_HasCamera(scene)) {
        std::fprintf(stderr,
                     "sceneplay: %s: the scene has no camera path (position and target keys); nothing to show\n",
                     o.scene.c_str());
        SNV_Free(scene);
        return 1;
    }
    Window w;
    int code = 1;
    PLAYER p{};
    // dir is set only after a successful import, so the scene's name appears in the title only for
    // imported models.
    if (const char *why = w.open(o.width, o.height, imported.dir.empty() ? "sceneplay" : "sceneplay - " + o.scene)) {
        std::fprintf(stderr, "sceneplay: %s\n", why);
    } else {
        // The texture layers are set up before SNV_Upload and SNV_LoadTextures, which load through
        // TXMAN_LOAD.
        gfxSetHooks({gfxLogLine, gfxFatalLine, nullptr, nullptr, nullptr});
        txInit(nullptr);
        txOptions(TXSETBYTEORDER, TXBGR);
        TXMAN_SETFAIL(textureFailed);
        TXMAN_INIT();
        SNV_Upload(scene);
        SNV_LoadTextures(scene, loadTexture);
        // The aspect comes from the requested size; play reads the window's own size when drawing.
        SNV._SNV_ASPECT = float(o.width) / float(o.height);
        if (PLAYER_Create(p, scene, o.width, o.height, o.samples)) {
            p.SHADOWS = o.shadows;
            for (int k = 0; k < FX_COUNT; k++)
                if (o.fx[k])
                    PLAYER_SetFx(p, k, true);
            // One mode per run, in this order: a snapshot, then frames, then the bench, else
            // playing.
            if (o.snapshotFrame >= 0) {
                PLAYER_Draw(p, o.snapshotFrame, o.width, o.height);
                code = writePicture(o.snapshotFile, o.width, o.height) ? 0 : 1;
            } else if (o.framesFps > 0) {
                code = frames(p, o);
            } else if (o.bench > 0) {
                code = bench(p, o);
            } else {
                code = play(p, w, o);
            }
            PLAYER_Destroy(p);
        }
        // GPU objects and textures are released while the window's context still exists; the
        // scene's memory and the window follow.
        _SNV_FREEPARTICLES();
        SNV_ReleaseGpu(scene);
        TXMAN_RELEASE_ALL();
    }
    // Reached on both branches, also when the window did not open.
    SNV_Free(scene);
    w.close();
    return code;
}

}  // namespace

int main(int argc, char **argv)
{
    // --version is answered before any parsing.
    if (SYS_SwitchVersion(argc, argv, ORV_VERSION))
        return 0;
    const char *name = SYS_SwitchProgram(argv[0]);
    Options o;
    std::vector<const char *> framework;
    std::string why;
    // False with an empty reason is the help request and ends with 0; any other reason prints the
    // usage text and returns 2.
    if (!parse(argc, argv, &o, &framework, &why)) {
        if (why.empty()) {
            help(name);
            return 0;
        }
        return usage(why);
    }
    // Pictures, frames and the bench are made unattended: no message may wait for a click.
    if (!o.snapshotFile.empty() || !o.framesDir.empty() || o.bench || !o.dumpcfg.empty())
        SYS_MessageBoxSetUnattended(true);
    SYS_MemKeepFreed(64u << 20);
    // The lambda captures nothing; the options reach run through the pointer handed to APP_Run.
    return APP_Run(
        framework, [](const void *d) { return run(*static_cast<const Options *>(d)); }, &o);
}
