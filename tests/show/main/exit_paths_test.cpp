// Whole-process exit paths of the show: Escape, a close request, no display, fatal errors.
#include <gtest/gtest.h>

#include "run_cmd.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "xhelp.h"
#include "read_file.h"

namespace {

// Returns only the output, not the exit code, and gives the command 15 seconds; a window search
// that never finds its window comes back empty when that limit runs out.
std::string capture(const std::string &cmd)
{
    return run(cmd, 15).out;
}

// Starts the demo in the background, waits for its window and returns the X window id.
std::string start_demo(const std::string &log, pid_t *pid)
{
    // The -v -debug-log pair writes the log that the Escape test reads after the show has ended.
    std::string cmd = std::string(DEMO_PATH) + " -default -v -debug-log " + log;
    *pid = fork();
    if (*pid == 0) {
        // The shell execs timeout, so *pid is timeout's pid, not the demo's; any demo a test fails
        // to end is killed after 60 seconds.
        execl("/bin/sh", "sh", "-c", ("exec timeout -s KILL 60 " + cmd).c_str(), (char *)nullptr);
        // Reached only if execl fails; _exit leaves the child without running the parent's exit
        // handlers or flushing its copied stdio buffers.
        _exit(127);
    }
    // --sync blocks until a visible window titled exactly "demo" exists, and head keeps the first
    // id. If capture's limit runs out first, the id is empty and each caller's ASSERT stops the
    // test.
    std::string id = capture("xdotool search --sync --onlyvisible --name '^demo$' | head -1");
    // The trailing newline is stripped so the id can go into an xdotool command line and through
    // std::stoul.
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r'))
        id.pop_back();
    return id;
}

int wait_exit(pid_t pid, int seconds = 20)
{
    // Polls every 50 ms, so seconds * 20 rounds; the default 20 seconds is 400 polls. It returns
    // the exit status, or -1 when a signal ended the process.
    for (int i = 0; i < seconds * 20; i++) {
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Still running after the limit: it is killed and reaped so that no zombie is left, and -2
    // tells this case apart from the others.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -2;
}

std::string temp(const char *name)
{
    return ::testing::TempDir() + name;
}

TEST(ExitPaths, EscapeEndsTheShowWithZero)
{
    pid_t pid;
    std::string log = temp("demo_escape.log");
    std::string id = start_demo(log, &pid);
    ASSERT_FALSE(id.empty());
    // The window is given a moment after it appears before any input is sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The pointer is moved into the window before the key is sent.
    ASSERT_TRUE(xdo(("mousemove --window " + id + " 20 20 key Escape").c_str()));
    EXPECT_EQ(wait_exit(pid), 0);
    std::string l = capture("cat " + log);
    // These log lines show the run got past configuration and into the GL extension check before
    // Escape ended it.
    EXPECT_NE(l.find("[cfg] windowed: true"), std::string::npos) << l;
    EXPECT_NE(l.find("[gl] --- check extensions:"), std::string::npos);
}

TEST(ExitPaths, CloseRequestEndsTheShowWithZero)
{
    pid_t pid;
    std::string id = start_demo(temp("demo_close.log"), &pid);
    ASSERT_FALSE(id.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The id from xdotool is a decimal number; xSendDelete takes it as a numeric window.
    ASSERT_TRUE(xSendDelete(std::stoul(id)));
    EXPECT_EQ(wait_exit(pid), 0);
}

TEST(ExitPaths, TerminationSignalEndsTheShowWithZero)
{
    pid_t pid;
    std::string id = start_demo(temp("demo_term.log"), &pid);
    ASSERT_FALSE(id.empty());
    ASSERT_EQ(kill(pid, SIGTERM), 0);  // timeout hands it on to the demo
    EXPECT_EQ(wait_exit(pid), 0);
}

// What is missing is named, with the ways to render the show without a display; nothing from the
// libraries that were asked.
TEST(ExitPaths, NoDisplayIsAClearErrorNotAHang)
{
    const struct {
        const char *env;
        const char *problem;
    } cases[] = {
        {"", "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {"DISPLAY=:29871", "the X server at DISPLAY=:29871 refused the connection or is not running"},
        {"WAYLAND_DISPLAY=orvelle-none",
         "the Wayland compositor at WAYLAND_DISPLAY=orvelle-none refused the connection or is not running"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.problem);
        // Every display variable and XDG_RUNTIME_DIR are cleared first, and then each case sets
        // back at most one. The whole output must equal the text below, so any extra line from a
        // library fails the test.
        Outcome r = run("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR ORVELLE_MSGBOX= " +
                        std::string(c.env) + " " + DEMO_PATH + " -default");
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, std::string(DEMO_PATH) + ": cannot open a window: " + c.problem +
                             ".\n"
                             "The show needs an X11 or Wayland desktop. Without one it can still be rendered offline,\n"
                             "as a video with its music, as pictures, or without any X server:\n"
                             "  xvfb-run -a " DEMO_PATH " -default -video stardrift.mp4\n"
                             "  xvfb-run -a " DEMO_PATH " -default -snapshot 13714 frame.png\n"
                             "  SDL_VIDEODRIVER=offscreen " DEMO_PATH " -default -snapshot 13714 frame.png\n"
                             "-help lists the other offline switches (-snapshots, -frames, -width, -bench).\n");
    }
}

size_t count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    // The search restarts one character after each hit, so overlapping matches are counted too.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

// Without an audio output the show plays on silently: one line for the user, nothing from ALSA or
// OpenAL Soft, whichever player has the music. Both are pointed at a sound card that is not there.
TEST(ExitPaths, NoAudioOutputIsOneLine)
{
    const std::string told = "no audio output: playing without sound\n";
    const std::string conf = temp("alsoft_no_card.conf");
    // OpenAL Soft is sent to ALSA and to a card name that no system has.
    std::ofstream(conf) << "drivers = alsa\n[alsa]\ndevice = hw:CARD=orvelle_none\n";
    const struct {
        std::string env, switches;
    } cases[] = {
        {"SDL_AUDIODRIVER=alsa AUDIODEV=hw:CARD=orvelle_none", ""},
        {"ALSOFT_CONF=" + conf, "-fss"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.env);
        const std::string out = temp("no_audio.out");
        // The previous case's output is removed so the poll below cannot find that case's line.
        std::remove(out.c_str());
        pid_t pid = fork();
        if (pid == 0) {
            // ALSOFT_LOGLEVEL is unset so that an inherited level cannot make OpenAL Soft print.
            // Both streams go to one file, which the loop below reads while the show is still
            // running.
            std::string cmd = "exec env -u ALSOFT_LOGLEVEL " + c.env + " timeout -s KILL 60 " + DEMO_PATH +
                              " -default " + c.switches + " >" + out + " 2>&1";
            execl("/bin/sh", "sh", "-c", cmd.c_str(), (char *)nullptr);
            _exit(127);
        }
        // The line comes when the music would start, after the content is built.
        bool seen = false;
        // At most 600 polls of 100 ms, which is 60 seconds, the same time after which timeout
        // kills the show.
        for (int i = 0; i < 600 && !seen; i++) {
            seen = ReadFile(out).find(told) != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // The child is killed before the failing ASSERT returns, so that it does not outlive the
        // test.
        if (!seen)
            kill(pid, SIGKILL);
        ASSERT_TRUE(seen) << ReadFile(out);
        // Ended by a termination signal (a clean end, as its own test shows): no window lookup to race with.
        kill(pid, SIGTERM);
        const int code = wait_exit(pid);
        const std::string text = ReadFile(out);
        EXPECT_EQ(code, 0) << text;
        EXPECT_EQ(count(text, told), 1u) << text;
        // "ALSA lib" and "AL lib" open the messages those libraries print; neither may appear.
        EXPECT_EQ(text.find("ALSA lib"), std::string::npos) << text;
        EXPECT_EQ(text.find("AL lib"), std::string::npos) << text;
    }
}

TEST(ExitPaths, MissingGLLibraryRunsTheShutdownSlots)
{
    std::string log = temp("gl_missing.log");
    // The helper points the GL library name at a file that does not exist and then starts the
    // framework.
    Outcome r = run(std::string(FATAL_CHILD) + " gl-missing -v -debug-log " + log);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("Error!: OpenGL lib not found."), std::string::npos) << r.out;
    std::string l = capture("cat " + log);
    // This exit-slot line in the log shows the shutdown handlers still ran after the fatal error.
    EXPECT_NE(l.find("[exit] call : Uninit window manager ..."), std::string::npos) << l;
}

TEST(ExitPaths, FatalErrorLeavesFullScreen)
{
    // The helper prints the window's full-screen flag once before the fatal message box and once
    // more from its last exit handler.
    Outcome r = run(std::string(FATAL_CHILD) + " fullscreen-fatal");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("fullscreen before: 1"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Error!: File not found: missing.tga."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("fullscreen at exit: 0"), std::string::npos) << r.out;
}

}  // namespace
