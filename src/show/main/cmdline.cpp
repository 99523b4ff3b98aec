/*
 * Reads the command line for help and version requests and warns about the switches it does not
 * know, using one table that both describes each switch for the usage text and names every switch
 * the check accepts. SHOW_CommandLine looks for help first, then for the version, and checks the
 * rest only after both, so a help or version request prints and returns before any warning is
 * written. SHOW_Switches hands out the same table and its size.
 */
#include "show/main/cmdline.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "base/base.h"
#include "base/switch_check.h"

namespace {

// The README's switch table in the order of the usage text. A switch the program reads must be here,
// or its user is told it is unknown.
const SYS_Switch_t SWITCHES[] = {
    {nullptr, 0, nullptr, "Show"},
    {"default", 0, nullptr, "skip the setup dialog; play with the default settings"},
    {"fss", 0, nullptr, "stream the music through the sound system (OpenAL), not from memory"},
    {"seed", 1, "N", "fixed seed of the random table: the same picture on every run"},
    {"listen", 1, "PORT", "take remote-control commands on TCP PORT (127.0.0.1 unless -listen-address)"},
    {"listen-address", 1, "ADDR", "address -listen accepts clients on"},
    {"av-offset", 1, "MS", "shift the picture clock by MS against the music, for a device's delay"},
    {"quality", 1, "auto|full|fast",
     "effects quality; auto (the default) adapts it live to the frame rate, offline renders take fast on a "
     "software renderer, else full"},
    {"scale", 1, "N", "live render scale in percent, 50 to 100 (default: adapts with -quality auto)"},
    {"frame-log", 1, "FILE", "write one CSV row per live frame: show_ms,frame_ms,scale,quality"},
    {"dev", 0, nullptr,
     "creator mode: content from the build's source files, reloaded on save; debug keys, remote on 7650"},
    {"dev-dir", 1, "DIR", "creator mode with the content read first from the flat folder DIR"},
    {"help", 0, nullptr, "this text"},
    {"-help", 0, nullptr, nullptr},
    {"h", 0, nullptr, nullptr},
    {"?", 0, nullptr, nullptr},
    {"-version", 0, nullptr, "the program and framework versions"},
    {"version", 0, nullptr, nullptr},

    {nullptr, 0, nullptr, "Offline (no real display needed: under xvfb-run, or with SDL_VIDEODRIVER=offscreen)"},
    {"snapshot", 2, "MS FILE.png", "render the frame at show time MS into FILE.png, then end"},
    {"snapshots", 2, "LIST DIR", "the same for every time listed in the file LIST, into DIR/MMMMMM.png"},
    {"frames", 2, "FPS DIR", "render FPS frames per second of show time into DIR/000000.png, ..."},
    {"video", 1, "FILE",
     "render the show with its music into FILE (.mp4, .mkv, .webm) by ffmpeg; .wav: the music alone"},
    {"silent", 0, nullptr, "-video without the music (segments joined later, given their sound once)"},
    {"fps", 1, "N", "frames per second of -video (default 60)"},
    {"crf", 1, "Q", "encoder quality of -video: 0 lossless ... 51 (default 18)"},
    {"from", 1, "MS", "live play, -frames and -video start at show time MS"},
    {"to", 1, "MS", "-frames and -video end at show time MS"},
    {"width", 1, "N", "window width, live or offline, over the setup dialog's; height 16:9 (a video: 1280)"},
    {"height", 1, "N", "window height, live or offline, for a window that is not 16:9 (the picture is fitted)"},
    {"bench", 0, nullptr, "time every scene without waiting in real time, print a table, then end"},
    {"samples", 1, "K", "samples per scene of -bench (default 9)"},
    {"bench-csv", 1, "FILE", "-bench also writes its table to FILE as CSV"},
    {"bench-whole", 0, nullptr, "-bench without the software renderer's lit-box shortcut, as a GPU draws"},

    {nullptr, 0, nullptr, "Debug"},
    {"debug", 0, nullptr, "overlay of clock and sync levels; Home, PgUp/PgDn, arrows move the clock"},
    {"v", 0, nullptr, "logging on, to the log file"},
    {"c", 0, nullptr, "logging on, to the log file and standard output"},
    {"debug-log", 1, "NAME", "log file name (default debug.log in the working directory)"},
    {"debug-append", 0, nullptr, "keep the old log and append to it"},
    {"debug-ts", 0, nullptr, "time prefix on log lines"},
    {"debug-all", 0, nullptr, "also the detail lines of every module"},
    {"debug-base", 0, nullptr, "detail lines of one module"},
    {"debug-info", 0, nullptr, nullptr},
    {"debug-cpu", 0, nullptr, nullptr},
    {"debug-dl", 0, nullptr, nullptr},
    {"debug-file", 0, nullptr, nullptr},
    {"debug-xml", 0, nullptr, nullptr},
    {"debug-z", 0, nullptr, nullptr},
    {"debug-tl", 0, nullptr, nullptr},
    {"debug-fr", 0, nullptr, nullptr},
    {"debug-tm", 0, nullptr, nullptr},
    {"debug-dlsymbols", 0, nullptr, "log the symbols a module lookup did not find"},
    {"debug-dlerrors", 0, nullptr, "log the errors of module loading"},
    {"debug-memalloc", 0, nullptr, "log every allocation"},
    {"debug-memleak", 0, nullptr, "write the report of unreleased memory at exit (debug.memleaks)"},
    {"mf", 1, "NAME", "name of that report"},
    {"debug-dfree", 0, nullptr, "releasing memory that is not live ends the program (exit status 1)"},

    {nullptr, 0, nullptr, "Framework"},
    {"disable-mmx", 0, nullptr, "mask processor features"},
    {"disable-mmxext", 0, nullptr, nullptr},
    {"disable-sse", 0, nullptr, nullptr},
    {"disable-sse2", 0, nullptr, nullptr},
    {"disable-sse3", 0, nullptr, nullptr},
    {"disable-3dnow", 0, nullptr, nullptr},
    {"disable-3dnowext", 0, nullptr, nullptr},
    {"disable-dxt1", 0, nullptr, "decode DXT images on the CPU instead of handing them to GL"},
    {"disable-dxt3", 0, nullptr, nullptr},
    {"disable-dxt5", 0, nullptr, nullptr},
};
// Counted from the array, so an added entry is both listed and accepted without another change.
const int SWITCH_COUNT = (int)(sizeof SWITCHES / sizeof SWITCHES[0]);

// The name used in messages: argv[0] when present and not empty, else "demo", so no message gets a
// null or empty name.
const char *program(int argc, const char *const *argv)
{
    return argc > 0 && argv[0] && argv[0][0] ? argv[0] : "demo";
}

// Everything goes to stdout: the introduction, the table's rows in the table's order, then two
// examples that repeat the program name.
void usage(const char *prog)
{
    std::printf("Usage: %s [switches]\n\n"
                "STARDRIFT, a real-time audiovisual show: played in an OpenGL window in time with its music,\n"
                "or rendered without a display to pictures or a video. A switch starts with '-' or '/' and is\n"
                "matched without regard to case; its values are the arguments that follow it.\n",
                prog);
    SYS_SwitchUsage(stdout, SWITCHES, SWITCH_COUNT);
    std::printf("\nExamples:\n"
                "  %s -default -c\n"
                "      the show at once, without the setup dialog, logging to the terminal\n"
                "  xvfb-run -a %s -default -video stardrift.mp4\n"
                "      the show as a video file, without a display\n",
                prog, prog);
}

// Called by SYS_SwitchCheck for each switch it does not know: CTX carries the program name, and
// NEAREST, when given, is offered with a leading dash; otherwise the message points to -help. Both
// messages go to stderr and only say that the switch is ignored.
void warn_unknown(const char *arg, const char *nearest, void *ctx)
{
    const char *prog = static_cast<const char *>(ctx);
    if (nearest)
        std::fprintf(stderr, "%s: unknown switch %s ignored (did you mean -%s?)\n", prog, arg, nearest);
    else
        std::fprintf(stderr, "%s: unknown switch %s ignored (-help lists the switches)\n", prog, arg);
}

}  // namespace

// COUNT may be null when only the table is wanted.
const SYS_Switch_t *SHOW_Switches(int *count)
{
    if (count)
        *count = SWITCH_COUNT;
    return SWITCHES;
}

// Returns 0 when it printed the help or the version text, else -1 after any warnings about unknown
// switches.
int SHOW_CommandLine(int argc, const char *const *argv)
{
    const char *prog = program(argc, argv);
    // All four help spellings of the table are tried; with help and version both given, only the
    // help is printed.
    for (const char *help : {"help", "-help", "h", "?"})
        if (SYS_SwitchGiven(argc, argv, help)) {
            usage(prog);
            // Returning here skips the switch check, so no warning follows the help.
            return 0;
        }
    if (SYS_SwitchGiven(argc, argv, "-version") || SYS_SwitchGiven(argc, argv, "version")) {
        // The version line keeps only the part after the last '/', while the usage shows the name
        // as given; a name without '/' is shown whole.
        const char *slash = std::strrchr(prog, '/');
        std::printf("%s %s\nOrvelle application framework %s\n", slash ? slash + 1 : prog, ORV_SHOW_VERSION,
                    SYS_FRAMEWORK_VERSION);
        return 0;
    }
    // The program name is the callback context; the const_cast only fits the void pointer
    // parameter, and warn_unknown reads it back as a const char pointer.
    SYS_SwitchCheck(argc, argv, SWITCHES, SWITCH_COUNT, warn_unknown, const_cast<char *>(prog));
    // Flushes stderr so that the warnings are written out before the caller goes on.
    std::fflush(stderr);
    return -1;
}
