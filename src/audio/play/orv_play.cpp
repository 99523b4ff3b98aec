// orv_play: a terminal music player on the framework's sound system.
//   orv_play [--pack FILE.dat] [--seek S] [--loop] [--volume V] FILE.ogg
// Keys on a terminal: space pause/resume, left/right -/+5 s, home the start, l loop, +/- volume, q quit.
#include "audio/fss.h"
#include "base/base.h"
#include "base/error.h"
#include "base/file.h"
#include "base/mem.h"
#include "base/path.h"
#include "base/switch_check.h"
#include "base/timer.h"

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Filled by parse, which range-checks the seek in seconds and the volume from 0 to 1 before either
// is stored here.
struct Options {
    std::string file, pack;
    double seek = 0;
    bool loop = false;
    float volume = 1.0f;
};

// The terminal settings from before raw mode; restoreTerminal puts them back only while raw is
// set, so a second restore does nothing.
termios saved;
bool raw = false;

void restoreTerminal()
{
    if (raw)
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    raw = false;
}

// _exit skips the atexit handler, so the terminal is restored here first; the status follows the
// shell's 128-plus-signal convention.
void onSignal(int sig)
{
    restoreTerminal();
    _exit(128 + sig);
}

// Keys one at a time without echo; signals still work, and every way out puts the terminal back.
void rawTerminal()
{
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved) != 0)
        return;
    termios t = saved;
    // Without ICANON keys arrive one at a time rather than per line, and without ECHO they are not
    // printed over the progress line.
    t.c_lflag &= ~(tcflag_t)(ICANON | ECHO);
    // With VMIN and VTIME at 0, read returns 0 at once when no key waits, so the play loop never
    // blocks on input.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &t) != 0)
        return;
    raw = true;
    std::atexit(restoreTerminal);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        std::signal(sig, onSignal);
}

// The options as "--help" and the manual page show them.
const SYS_Switch_t SWITCHES[] = {
    {nullptr, 0, nullptr, "Options"},
    {"-pack", 1, "FILE.dat", "read FILE from this pack (default: the show's installed pack, for a FILE not on disk)"},
    {"-seek", 1, "S", "start S seconds in"},
    {"-loop", 0, nullptr, "start again at the end, until q"},
    {"-volume", 1, "V", "volume from 0 to 1 (default 1)"},
    {"-help", 0, nullptr, "this text"},
    {"h", 0, nullptr, nullptr},
    {"-version", 0, nullptr, "the program's version"},
};

void help(const char *prog)
{
    std::printf("Usage: %s [--pack FILE.dat] [--seek S] [--loop] [--volume V] FILE.ogg\n\n"
                "Plays an Ogg Vorbis file through the framework's sound system, with a progress line.\n"
                "Single-dash switches go to the framework (-c: logging to the log file and the terminal).\n",
                prog);
    SYS_SwitchUsage(stdout, SWITCHES, (int)(sizeof SWITCHES / sizeof SWITCHES[0]));
}

int usage(const char *why)
{
    std::fprintf(stderr, "orv_play: %s\nusage: orv_play [--pack FILE.dat] [--seek S] [--loop] [--volume V] FILE.ogg\n",
                 why);
    return 1;
}

// Takes only a whole number string: "1.5x" fails on the trailing text, an empty string on end ==
// s, and NaN fails the range test because every comparison with it is false.
bool number(const char *s, double lo, double hi, double *out)
{
    char *end = nullptr;
    double v = s ? std::strtod(s, &end) : 0;
    if (!s || end == s || *end || !(v >= lo && v <= hi))
        return false;
    *out = v;
    return true;
}

// Our own options are "--name"; single-dash switches go to the framework (e.g. -c for the log).
bool parse(int argc, char **argv, Options *o, std::vector<const char *> *framework, std::string *why)
{
    framework->push_back(argv[0]);
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        double v;
        if (a == "--loop")
            o->loop = true;
        else if (a == "--pack" && i + 1 < argc)
            o->pack = argv[++i];
        else if (a == "--seek" && number(i + 1 < argc ? argv[i + 1] : nullptr, 0, 1e6, &v))
            o->seek = v, i++;
        else if (a == "--volume" && number(i + 1 < argc ? argv[i + 1] : nullptr, 0, 1, &v))
            o->volume = (float)v, i++;
        else if (a.rfind("--", 0) == 0) {
            *why = "bad option or value: " + a;
            return false;
        } else if (a[0] == '-')
            framework->push_back(argv[i]);
        else if (o->file.empty())
            o->file = a;
        else {
            *why = "one file only";
            return false;
        }
    }
    if (o->file.empty())
        *why = "no file given";
    return !o->file.empty();
}

// Why a plain file cannot be played, before the decoder is asked.
const char *plainFileProblem(const std::string &name)
{
    struct stat st;
    if (stat(name.c_str(), &st) != 0)
        return "no such file";
    if (S_ISDIR(st.st_mode))
        return "is a directory";
    return nullptr;
}

// Minutes, seconds and tenths: 125430 ms gives 2:05.4, and a negative time shows as 0:00.0.
std::string clock(int ms)
{
    char b[32];
    ms = ms < 0 ? 0 : ms;
    std::snprintf(b, sizeof b, "%d:%02d.%d", ms / 60000, ms / 1000 % 60, ms / 100 % 10);
    return b;
}

// EXIT and STOP come from the music's own state; otherwise the caller's flag decides, because
// after a pause or a resume the state reads FSS_STATE_PAUSE either way.
const char *stateWord(FSS_Music_t *m, bool paused)
{
    switch (FSS_GetMusicState(m)) {
    case FSS_STATE_EXIT: return "ended";
    case FSS_STATE_STOP: return "stopped";
    default: return paused ? "paused" : "playing";
    }
}

// Keeps its own paused flag because the sound system's state cannot tell a paused source from a
// resumed one; lastHeard carries the position through the times when no heard position exists.
struct Player {
    FSS_Music_t *m;
    int length;
    bool paused = false;
    int lastHeard = 0;

    // At the end the full length is shown; while the source has not started, GetMusicPlayTimePos
    // gives -1 and the last known position is shown instead.
    int heard()
    {
        if (FSS_GetMusicState(m) == FSS_STATE_EXIT)
            return length;
        int ms = FSS_GetMusicPlayTimePos(m);
        if (ms >= 0)
            lastHeard = ms;
        return lastHeard;
    }

    // Starts again at `ms` with the queue emptied, so the jump is heard at once.
    void jump(int ms)
    {
        // Clamped to the stream: at 3 s, left asks for -2 s and gets 0.
        ms = ms < 0 ? 0 : ms > length ? length : ms;
        // Stopping first waits for the player and empties the queue, so the seek is applied at the
        // new player's first fill, not after the buffers already decoded.
        FSS_StopMusic(m);
        FSS_SetMusicTimePos(m, ms);
        FSS_StartMusic(m);
        // A restarted music plays even if it was paused, so the pause is asked for again to keep
        // the user's choice.
        if (paused)
            FSS_PauseMusic(m);
        lastHeard = ms;
    }

    void progress(bool final)
    {
        // Rounded to the nearest percent, so a float such as 0.6999 reads 70 and not 69.
        int vol = (int)(FSS_GetMusicVolume(m) * 100 + 0.5f);
        std::printf("\r%s / %s  %-7s  vol %3d%%  loop %s  ", clock(heard()).c_str(), clock(length).c_str(),
                    stateWord(m, paused), vol, FSS_GetLoop(m) ? "on " : "off");
        if (final)
            std::printf("\n");
        std::fflush(stdout);
    }

    void volume(float step)
    {
        float v = FSS_GetMusicVolume(m) + step;
        FSS_SetMusicVolume(m, v < 0 ? 0 : v > 1 ? 1 : v);
    }

    // False for quit.
    bool key(const char *k, int n)
    {
        if (n == 1) {
            switch (k[0]) {
            case 'q':
            case 'Q': return false;
            case ' ':
                FSS_PauseMusic(m);
                paused = !paused;
                break;
            case 'l':
            case 'L': FSS_SetLoop(m, !FSS_GetLoop(m)); break;
            case '+':
            case '=': volume(0.1f); break;
            case '-': volume(-0.1f); break;
            }
            return true;
        }
        // Arrows and Home are matched as whole escape sequences from one read; Home has three
        // forms because terminals send different ones.
        std::string s(k, (size_t)n);
        if (s == "\033[C")
            jump(heard() + 5000);
        else if (s == "\033[D")
            jump(heard() - 5000);
        else if (s == "\033[H" || s == "\033OH" || s == "\033[1~")
            jump(0);
        return true;
    }
};

// Plays until the end (without loop), or until q.
void run(Player &p, bool interactive)
{
    // Counts 20 ms sleeps; without a terminal the progress line is printed every 25 of them, about
    // twice a second, so redirected output is not flooded.
    int tick = 0;
    while (FSS_GetMusicState(p.m) != FSS_STATE_EXIT) {
        char k[8];
        ssize_t n = interactive ? read(STDIN_FILENO, k, sizeof k) : 0;
        if (n > 0 && !p.key(k, (int)n))
            break;
        if (interactive || ++tick % 25 == 0)
            p.progress(false);
        SYS_Sleep(20);
    }
    p.progress(true);
}

// Without --pack, a file that is not on disk is looked for in the show's installed pack.
std::string installedPack(const std::string &file)
{
    struct stat st;
    char *path = SYS_PathGet(SYS_PATH_DATA, "demo.dat");
    // A pack is chosen only when the data path was found, the file is not on disk and the pack is
    // readable; otherwise the empty string means plain files.
    std::string pack = path && stat(file.c_str(), &st) != 0 && access(path, R_OK) == 0 ? path : "";
    SYS_MemFree(&path);
    return pack;
}

int play(Options o)
{
    if (o.pack.empty())
        o.pack = installedPack(o.file);
    if (!o.pack.empty() && SYS_FilePackOpen(o.pack.c_str()) != 0) {
        std::fprintf(stderr, "orv_play: %s: cannot open the pack\n", o.pack.c_str());
        return 1;
    }
    // Without a pack, stat explains a missing file or a directory; with one, the file layer looks
    // on disk and in the pack, and a nonzero SYS_FileExist means neither has it.
    const char *why = o.pack.empty()                       ? plainFileProblem(o.file)
                      : SYS_FileExist(o.file.c_str()) != 0 ? "not in the pack nor on disk"
                                                           : nullptr;
    if (why) {
        std::fprintf(stderr, "orv_play: %s: %s\n", o.file.c_str(), why);
        return 1;
    }
    if (FSS_Init(FSS_FREQ_44100 | FSS_CHANNEL_STEREO) != 0) {
        std::fprintf(stderr, "orv_play: no sound output device\n");
        return 1;
    }
    FSS_Music_t *m = FSS_NewMusic(FSS_TYPE_OGG, o.file.c_str(), 0);
    if (!m) {
        // An argument error from FSS_NewMusic is reported as too many channels, anything else as a
        // stream that is not Vorbis or is cut short.
        int code = errGetLastError();
        std::fprintf(stderr, "orv_play: %s: %s\n", o.file.c_str(),
                     code == SYS_ERR_ARG ? "more than two channels" : "not an Ogg Vorbis stream, or cut short");
        FSS_Done();
        return 1;
    }
    Player p{m, FSS_GetMusicLength(m)};
    // The seek must fall before the end: with a length of 180000 ms, --seek 180 is refused and
    // --seek 179.9 accepted.
    if (o.seek * 1000 >= p.length) {
        std::fprintf(stderr, "orv_play: --seek %g is past the end (%s)\n", o.seek, clock(p.length).c_str());
        FSS_FreeMusic(m);
        FSS_Done();
        return 1;
    }
    FSS_SetLoop(m, o.loop);
    FSS_SetMusicVolume(m, o.volume);
    if (o.seek > 0)
        FSS_SetMusicTimePos(m, (int)(o.seek * 1000));
    // Preset so the progress line shows the seek point until the source starts and reports a
    // position.
    p.lastHeard = (int)(o.seek * 1000);
    FSS_StartMusic(m);
    const bool interactive = isatty(STDIN_FILENO);
    if (interactive)
        rawTerminal();
    run(p, interactive);
    // Restored before the music is freed, since freeing waits for its player.
    restoreTerminal();
    FSS_FreeMusic(m);
    FSS_Done();
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    // Version and help are handled before parsing, so "-h", which parse would pass to the
    // framework, and "--help" next to bad options still print the help.
    if (SYS_SwitchVersion(argc, argv, ORV_VERSION))
        return 0;
    for (int i = 1; i < argc; i++)
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h"))
            return help(SYS_SwitchProgram(argv[0])), 0;
    Options o;
    std::vector<const char *> framework;
    std::string why;
    if (!parse(argc, argv, &o, &framework, &why))
        return usage(why.c_str());
    SYS_BaseInit(nullptr, (int)framework.size(), framework.data(), nullptr);
    int code = play(o);
    SYS_BaseDone();
    return code;
}
