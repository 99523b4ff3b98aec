#include "show/offline/video.h"

#include "show/core/clock.h"
#include "show/fw/window.h"
#include "show/loop/frameloop.h"
#include "show/offline/ffmpeg_pipe.h"
#include "show/offline/offline.h"

#include "base/cfg.h"
#include "base/file.h"
#include "base/file_save.h"
#include "base/mem.h"
#include "base/switches.h"
#include "wm/wm.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int VIDEO_FrameTime(long k, int fps)
{
    return (int)(k * 1000 / fps);
}

long VIDEO_FirstFrameAt(int ms, int fps)
{
    return ((long)ms * fps + 999) / 1000;
}

// The music as one file ffmpeg can read: it may live in the pack. Empty on failure.
static std::string music_file(void)
{
    SYS_FILE_P f = SYS_FileOpen("music.ogg", 0);
    if (!f)
        return "";
    int size = 0;
    char *bytes = (char *)SYS_FileReadAll(f, &size, "music for ffmpeg");
    char path[] = "/tmp/orvelle-music-XXXXXX.ogg";
    int fd = bytes && size > 0 ? mkstemps(path, 4) : -1;
    if (fd < 0) {
        SYS_MemFree(&bytes);
        return "";
    }
    bool ok = write(fd, bytes, (size_t)size) == (ssize_t)size;
    SYS_MemFree(&bytes);
    ok = close(fd) == 0 && ok;
    if (!ok) {
        unlink(path);
        return "";
    }
    return path;
}

static bool ends_with(const std::string &s, const char *tail)
{
    size_t n = std::strlen(tail);
    return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, tail) == 0;
}

struct VideoJob {
    std::string file, music;
    std::string part;  // what ffmpeg writes: beside the file, renamed to it when finished
    int fps, crf, width, height;
    long first, count;
    bool picture, sound;  // a segment to be joined has no sound; a .wav file has no picture
};

static std::vector<std::string> ffmpeg_args(const VideoJob &j)
{
    const double start = (double)j.first / j.fps, length = (double)j.count / j.fps;
    char size[32], rate[16], t[32], crf[16], trim[96];
    std::snprintf(size, sizeof size, "%dx%d", j.width, j.height);
    std::snprintf(rate, sizeof rate, "%d", j.fps);
    std::snprintf(trim, sizeof trim, "atrim=start=%.6f:duration=%.6f,asetpts=PTS-STARTPTS", start, length);
    std::snprintf(t, sizeof t, "%.6f", length);
    std::snprintf(crf, sizeof crf, "%d", j.crf);
    std::vector<std::string> a = {"-hide_banner", "-loglevel", "error", "-y"};
    if (j.picture)  // GL rows come bottom first; the codecs want even sizes.
        a.insert(a.end(), {"-f", "rawvideo", "-pix_fmt", "rgb24", "-s", size, "-r", rate, "-i", "-"});
    const bool sound = j.sound && !j.music.empty();
    if (sound)
        a.insert(a.end(), {"-i", j.music});
    if (j.picture)
        a.insert(a.end(), {"-map", "0:v", "-vf", "vflip,crop=trunc(iw/2)*2:trunc(ih/2)*2", "-pix_fmt", "yuv420p"});
    // Cut from the decoded music, to the sample: a seek in the file starts at a packet, up to a few
    // milliseconds off, and a file without timestamps (WAVE) would keep that shift.
    if (sound)
        a.insert(a.end(), {"-map", j.picture ? "1:a" : "0:a", "-af", trim});
    if (!j.picture)
        a.insert(a.end(), {"-c:a", "pcm_f32le"});
    else if (ends_with(j.file, ".webm"))
        a.insert(a.end(), {"-c:v", "libvpx-vp9", "-crf", crf, "-b:v", "0", "-c:a", "libopus", "-b:a", "160k"});
    else
        a.insert(a.end(), {"-c:v", "libx264", "-preset", "medium", "-crf", crf, "-c:a", "aac", "-b:a", "192k"});
    if (ends_with(j.file, ".mp4") || ends_with(j.file, ".mov"))
        a.insert(a.end(), {"-movflags", "+faststart"});
    // A render stopped early ends the music with the last frame.
    a.insert(a.end(), {"-shortest", "-t", t, j.part});
    return a;
}

// One line of progress: in place on a terminal, a plain line every few seconds otherwise.
static void progress(long done, long total, int ms, double seconds, bool last)
{
    static double printed = -10;
    const bool tty = isatty(2);
    if (!last && !tty && seconds - printed < 5)
        return;
    printed = seconds;
    const double fps = seconds > 0 ? done / seconds : 0;
    const double left = fps > 0 ? (total - done) / fps : 0;
    std::fprintf(stderr, "%svideo: frame %ld / %ld, show time %d.%03d s, %.1f frames/s, %.0f s left%s", tty ? "\r" : "",
                 done, total, ms / 1000, ms % 1000, fps, left, tty && !last ? "  " : "\n");
    std::fflush(stderr);
}

// FILE's folder, its name with ".partial-PID" before the extension, which tells ffmpeg the format.
static std::string part_name(const std::string &file)
{
    const size_t slash = file.rfind('/');
    size_t dot = file.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1)
        dot = file.size();
    return file.substr(0, dot) + ".partial-" + std::to_string(getpid()) + file.substr(dot);
}

// A finished video replaces FILE only now, so a failed or stopped encoder never leaves half a file
// in its place. 0, or 1 with the reason.
static int put_in_place(const VideoJob &j)
{
    if (SYS_FileSaveRename(j.part.c_str(), j.file.c_str()) == 0)
        return 0;
    std::fprintf(stderr, "video: cannot write %s\n", SYS_FileSaveWhy());
    return 1;
}

static int bad_usage(void)
{
    std::fprintf(stderr,
                 "usage: -video FILE [-fps N] [-from MS] [-to MS] [-crf Q] [-width W] [-silent]\n"
                 "       (1 <= N <= 240, 0 <= MS < %d, 0 <= Q <= 51)\n",
                 MUSICLENGTH);
    return 2;
}

// Renders frames first .. first + count - 1 into the pipe; 0, 1 when ffmpeg stopped reading, 130 when
// the viewer stopped the render.
static int render(const VideoJob &j, FFMPEG_PIPE *ff)
{
    std::vector<uint8_t> rgb;
    // The frame before the first one settles the effects that lag one frame, as in a render from 0.
    if (j.first > 0)
        SHOW_RenderAt(VIDEO_FrameTime(j.first - 1, j.fps));
    const auto t0 = std::chrono::steady_clock::now();
    for (long i = 0; i < j.count; i++) {
        const int ms = VIDEO_FrameTime(j.first + i, j.fps);
        SHOW_RenderAt(ms);
        SHOW_ReadBand(rgb);
        if (FFMPEG_Write(ff, rgb.data(), rgb.size()) != 0) {
            std::fprintf(stderr, "\n");
            return 1;
        }
        wmSwapBuffers(WIN.WINDOW);
        wmHandleEvents();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        progress(i + 1, j.count, ms, s, i + 1 == j.count);
        if (WIN.WM_QUIT) {
            std::fprintf(stderr, "\nvideo: stopped at show time %d ms; finishing the file\n", ms);
            return 130;
        }
    }
    return 0;
}

int SHOW_Video(void)
{
    VideoJob j;
    const char *file = SHOW_PathArg("video", 1);
    j.fps = SHOW_IntSwitch("fps", 60);
    j.crf = SHOW_IntSwitch("crf", 18);
    const int from = SHOW_IntSwitch("from", 0), to = SHOW_IntSwitch("to", MUSICLENGTH);
    if (!file || !*file || j.fps < 1 || j.fps > 240 || j.crf < 0 || j.crf > 51 || from < 0 || to > MUSICLENGTH ||
        from >= to)
        return bad_usage();
    j.file = file;
    // The parts of a parallel render: pictures without sound, joined, then the sound of the whole range once,
    // so that no join shifts one against the other.
    j.picture = !ends_with(j.file, ".wav");
    j.sound = !SYS_CfgGet("silent", SYS_CFG_PRESENT);
    if (!j.picture && !j.sound)
        return bad_usage();
    // A pipe or device (/dev/null) is written as it is.
    j.part = SYS_FileSaveInPlace(file) ? j.file : part_name(j.file);
    struct stat st;
    if (stat(file, &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "video: cannot write %s: %s\n", file, std::strerror(EISDIR));
        return 1;
    }
    const SHOW_BOX box = SHOW_FitBox(WIN.FIS_WINDOW_WIDTH, WIN.FIS_WINDOW_HEIGHT);  // the picture without bars
    j.width = box.w;
    j.height = LOOP.FIS_SCREEN_HEIGHT = box.h;
    j.first = VIDEO_FirstFrameAt(from, j.fps);
    j.count = VIDEO_FirstFrameAt(to, j.fps) - j.first;
    if (j.count <= 0)
        return bad_usage();

    const std::string program = FFMPEG_Find("ffmpeg");
    if (program.empty()) {
        std::fprintf(stderr, "video: ffmpeg not found on PATH; install it with 'apt-get install ffmpeg' "
                             "(the Debian package ffmpeg)\n");
        return 1;
    }
    j.music = j.sound ? music_file() : "";
    if (j.sound && j.music.empty())
        std::fprintf(stderr, "video: music.ogg cannot be read; the video will be silent\n");
    FFMPEG_PIPE ff;
    std::string why, said;
    if (FFMPEG_Start(&ff, program, ffmpeg_args(j), &why) != 0) {
        std::fprintf(stderr, "video: %s\n", why.c_str());
        return 1;
    }
    std::fprintf(stderr, "video: %s, %d x %d at %d frames/s, show time %d to %d ms (%ld frames)\n", j.file.c_str(),
                 j.width, j.height & ~1, j.fps, VIDEO_FrameTime(j.first, j.fps), to, j.count);
    int code = j.picture ? render(j, &ff) : 0;
    int status = FFMPEG_Finish(&ff, &said);
    if (!j.music.empty())
        unlink(j.music.c_str());
    const bool beside = j.part != j.file;
    if (beside && (status != 0 || code == 1))
        unlink(j.part.c_str());
    else if (beside && put_in_place(j) != 0)
        return 1;
    if (status != 0) {
        std::fprintf(stderr, "video: ffmpeg failed (status %d): %s", status,
                     said.empty() ? "no message\n" : said.c_str());
        return 1;
    }
    if (code == 1) {
        std::fprintf(stderr, "video: ffmpeg stopped reading frames: %s", said.empty() ? "no message\n" : said.c_str());
        return 1;
    }
    if (code == 0)
        std::fprintf(stderr, "video: wrote %s\n", j.file.c_str());
    return code;
}
