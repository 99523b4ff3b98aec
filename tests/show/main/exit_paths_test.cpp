// Whole-process exit paths of the show: Escape, a close request, no display, fatal errors.
#include <gtest/gtest.h>

#include "common/run_cmd.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "common/xhelp.h"

namespace {

std::string capture(const std::string &cmd)
{
    return run(cmd, 15).out;
}

// Starts the demo in the background, waits for its window and returns the X window id.
std::string start_demo(const std::string &log, pid_t *pid)
{
    std::string cmd = std::string(DEMO_PATH) + " -default -v -debug-log " + log;
    *pid = fork();
    if (*pid == 0) {
        execl("/bin/sh", "sh", "-c", ("exec timeout -s KILL 60 " + cmd).c_str(), (char *)nullptr);
        _exit(127);
    }
    std::string id = capture("xdotool search --sync --onlyvisible --name '^demo$' | head -1");
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r'))
        id.pop_back();
    return id;
}

int wait_exit(pid_t pid, int seconds = 20)
{
    for (int i = 0; i < seconds * 20; i++) {
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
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
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(xdo(("mousemove --window " + id + " 20 20 key Escape").c_str()));
    EXPECT_EQ(wait_exit(pid), 0);
    std::string l = capture("cat " + log);
    EXPECT_NE(l.find("[cfg] windowed: true"), std::string::npos) << l;
    EXPECT_NE(l.find("[gl] --- check extensions:"), std::string::npos);
}

TEST(ExitPaths, CloseRequestEndsTheShowWithZero)
{
    pid_t pid;
    std::string id = start_demo(temp("demo_close.log"), &pid);
    ASSERT_FALSE(id.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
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

TEST(ExitPaths, MissingGLLibraryRunsTheShutdownSlots)
{
    std::string log = temp("gl_missing.log");
    Outcome r = run(std::string(FATAL_CHILD) + " gl-missing -v -debug-log " + log);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("Error!: OpenGL lib not found."), std::string::npos) << r.out;
    std::string l = capture("cat " + log);
    EXPECT_NE(l.find("[exit] call : Uninit window manager ..."), std::string::npos) << l;
}

TEST(ExitPaths, FatalErrorLeavesFullScreen)
{
    Outcome r = run(std::string(FATAL_CHILD) + " fullscreen-fatal");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("fullscreen before: 1"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Error!: File not found: missing.tga."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("fullscreen at exit: 0"), std::string::npos) << r.out;
}

}  // namespace
