#include "show/offline/offline.h"

#include "show/core/clock.h"
#include "show/fw/window.h"
#include "show/loop/frameloop.h"
#include "show/loop/remote.h"
#include "show/offline/snapshot_list.h"
#include "show/offline/video.h"
#include "show/render/show_gl.h"

#include "base/file_save.h"
#include "base/switches.h"
#include "gl/gl.h"
#include "tl/tx.h"
#include "wm/wm.h"

#include <unistd.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

// The convolution runs its passes at Unbind, before the chains set its radius for the frame, so a
// frame blurs with the previous frame's radius. Live, that is one frame of lag; an offline render
// that jumps would blur with a radius from another scene. Such a frame is drawn twice.
static const int OFFLINE_WARM_MS = 100;

void SHOW_DrawFrameAt(int ms)
{
    SHOW_DrawFrame(ms, WIN.FIS_WINDOW_WIDTH, WIN.FIS_WINDOW_HEIGHT, SHOW_Body);
    glFinish();
}

void SHOW_RenderAt(int ms)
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
    REMOTE_SetStartDir(start_dir.c_str());  // its snapshots take relative names from there too
}

const char *SHOW_StartDir(void)
{
    return start_dir.c_str();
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
const char *SHOW_PathArg(const char *name, int k)
{
    static std::deque<std::string> kept;
    const char *a = switch_arg(name, k);
    if (!a || !*a || a[0] == '/' || start_dir.empty())
        return a;
    kept.push_back(start_dir + "/" + a);
    return kept.back().c_str();
}

int SHOW_IntSwitch(const char *name, int fallback)
{
    return SYS_CfgGet(name, SYS_CFG_PRESENT) ? (int)SYS_CfgGet(name, SYS_CFG_INT) : fallback;
}

// Frames are written by the thousand: zlib's default level, not its slow best.
static const int FRAME_PNG_LEVEL = 6;

// GL reads the bottom row first; the picture file starts at the top.
static void flip_rows(std::vector<uint8_t> &rgb, size_t row)
{
    if (row == 0)
        return;
    const size_t n = rgb.size() / row;
    for (size_t y = 0; y < n / 2; y++)
        std::swap_ranges(rgb.begin() + y * row, rgb.begin() + (y + 1) * row, rgb.begin() + (n - 1 - y) * row);
}

static void read_pixels(const SHOW_BOX &box, std::vector<uint8_t> &rgb)
{
    rgb.resize((size_t)box.w * box.h * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(box.x, box.y, box.w, box.h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
}

void SHOW_ReadBand(std::vector<uint8_t> &rgb)
{
    read_pixels(LOOP.SHOW_PICTURE, rgb);
}

// The whole window, bars included: the same as the picture for a 16:9 window.
static int write_frame(const char *path, std::vector<uint8_t> &rgb)
{
    const SHOW_BOX window = {0, 0, WIN.FIS_WINDOW_WIDTH, WIN.FIS_WINDOW_HEIGHT};
    read_pixels(window, rgb);
    flip_rows(rgb, (size_t)window.w * 3);
    return txSavePNG(path, window.w, window.h, rgb.data(), FRAME_PNG_LEVEL);
}

// "cannot write PATH: REASON" on standard error.
static void cannot_write(const char *path)
{
    const char *why = SYS_FileSaveWhy();
    std::fprintf(stderr, "cannot write %s\n", *why ? why : path);
}

// Writes DIR/NNNNNN.png and presents the frame so the window stays alive; 0 or -1.
static int write_numbered(const char *dir, long number, std::vector<uint8_t> &rgb)
{
    char path[4096];
    std::snprintf(path, sizeof path, "%s/%06ld.png", dir, number);
    if (write_frame(path, rgb) != 0) {
        cannot_write(path);
        return -1;
    }
    wmSwapBuffers(WIN.WINDOW);
    wmHandleEvents();
    return 0;
}

// DIR of the numbered pictures, made with its parents when missing, before any frame is rendered;
// false, and why on stderr, when it cannot be.
static bool make_folder(const char *dir)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!ec && std::filesystem::is_directory(dir, ec))
        return true;
    std::fprintf(stderr, "cannot make the folder %s: %s\n", dir, ec ? ec.message().c_str() : "not a folder");
    return false;
}

// "-snapshots LIST DIR": every time of the list, in show order so that effect settings carry over
// as in a real run, into DIR/MMMMMM.png. One start-up for many pictures.
static int snapshots(const char *list, const char *dir, std::vector<uint8_t> &rgb)
{
    std::vector<int> times;
    int bad = 0;
    if (!list || !dir || SNAPSHOT_ReadList(list, MUSICLENGTH, times, &bad) != 0) {
        if (bad > 0)
            std::fprintf(stderr, "%s:%d: not a show time in ms (0 <= MS < %d)\n", list, bad, MUSICLENGTH);
        else
            std::fprintf(stderr, "usage: -snapshots LIST DIR (LIST: a readable file of MS lines)\n");
        return 2;
    }
    if (!make_folder(dir))
        return 1;
    for (int ms : times) {
        SHOW_RenderAt(ms);
        if (write_numbered(dir, ms, rgb) != 0)
            return 1;
    }
    return 0;
}

static int snapshot(int ms, const char *file, std::vector<uint8_t> &rgb)
{
    if (!file || ms < 0 || ms >= MUSICLENGTH) {
        std::fprintf(stderr, "usage: -snapshot MS FILE.png (0 <= MS < %d)\n", MUSICLENGTH);
        return 2;
    }
    SHOW_RenderAt(ms);
    if (write_frame(file, rgb) == 0)
        return 0;
    cannot_write(file);
    return 1;
}

static int frames(int fps, const char *dir, int from, int to, std::vector<uint8_t> &rgb)
{
    if (!dir || fps <= 0 || from < 0 || to > MUSICLENGTH || from >= to) {
        std::fprintf(stderr, "usage: -frames FPS DIR [-from MS] [-to MS]\n");
        return 2;
    }
    if (!make_folder(dir))
        return 1;
    for (long f = 0; !WIN.WM_QUIT; f++) {
        long ms = from + f * 1000 / fps;
        if (ms >= to)
            break;
        SHOW_RenderAt((int)ms);
        if (write_numbered(dir, f, rgb) != 0)
            return 1;
    }
    return 0;
}

bool SHOW_OfflineAsked(void)
{
    for (const char *name : {"snapshots", "snapshot", "video", "frames"})
        if (SYS_CfgGet(name, SYS_CFG_PRESENT))
            return true;
    return false;
}

bool SHOW_Offline(int *exitCode)
{
    std::vector<uint8_t> rgb;
    if (SYS_CfgGet("snapshots", SYS_CFG_PRESENT))
        *exitCode = snapshots(SHOW_PathArg("snapshots", 1), SHOW_PathArg("snapshots", 2), rgb);
    else if (SYS_CfgGet("snapshot", SYS_CFG_PRESENT))
        *exitCode = snapshot(SHOW_IntSwitch("snapshot", -1), SHOW_PathArg("snapshot", 2), rgb);
    else if (SYS_CfgGet("video", SYS_CFG_PRESENT))
        *exitCode = SHOW_Video();
    else if (SYS_CfgGet("frames", SYS_CFG_PRESENT))
        *exitCode = frames(SHOW_IntSwitch("frames", 0), SHOW_PathArg("frames", 2), SHOW_IntSwitch("from", 0),
                           SHOW_IntSwitch("to", MUSICLENGTH), rgb);
    else
        return false;
    return true;
}
