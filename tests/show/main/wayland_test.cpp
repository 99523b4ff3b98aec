// The show on Wayland, each under a Weston compositor of its own (a private XDG_RUNTIME_DIR): through
// SDL's Wayland driver, and through XWayland. Its frame is compared with the reference picture of
// the same time, as the X11 renders are.
//
// Weston's headless backend has no input devices, so it offers no wl_seat, and SDL before 2.30
// crashes in its Wayland start-up without one: there the show must refuse with a message. The Wayland
// driver itself is checked under Weston's X11 backend nested in the test's X server, whose seat is the
// X server's keyboard and pointer.
#include <gtest/gtest.h>

#include "run_cmd.h"
#include "scratch_dir.h"
#include "golden_diff.h"
#include "read_file.h"

#include <SDL2/SDL.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char *SOCKET = "orv-wl";

bool wait_until(const std::function<bool()> &done, int seconds)
{
    for (int i = 0; i < seconds * 20; i++) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

// One Weston with its runtime folder; stopped and removed at the end of the scope.
class Weston {
public:
    // BACKEND_ARGS: the backend and its options. NESTED: it runs in the test's X server.
    Weston(const std::vector<std::string> &backend_args, bool nested)
    {
        if (dir.empty())
            return;
        std::vector<std::string> args = {"weston", std::string("--socket=") + SOCKET, "--idle-time=0",
                                         "--log=" + (dir / "weston.log").string()};
        args.insert(args.end(), backend_args.begin(), backend_args.end());
        pid = fork();
        if (pid == 0) {
            setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
            unsetenv("WAYLAND_DISPLAY");
            if (!nested)
                unsetenv("DISPLAY");
            FILE *out = std::freopen((dir / "weston.out").c_str(), "w", stdout);
            if (out)
                dup2(fileno(out), 2);
            std::vector<char *> argv;
            for (std::string &a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execvp("weston", argv.data());
            _exit(127);
        }
    }

    ~Weston()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            if (!wait_until([&] { return waitpid(pid, nullptr, WNOHANG) == pid; }, 10)) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    }

    // The compositor's socket is there; "" or why not.
    std::string ready()
    {
        if (pid <= 0)
            return "weston could not be started";
        if (wait_until([&] { return fs::exists(dir / SOCKET) || waitpid(pid, nullptr, WNOHANG) == pid; }, 15) &&
            fs::exists(dir / SOCKET))
            return "";
        return "weston did not start (is it installed? scripts/deps.sh):\n" + log();
    }

    // The X display its XWayland listens on, or "".
    std::string x_display()
    {
        const std::string mark = "xserver listening on display ";
        std::string d;
        wait_until(
            [&] {
                std::string l = ReadFile(dir / "weston.log");
                size_t at = l.find(mark);
                if (at == std::string::npos)
                    return false;
                d = l.substr(at + mark.size(), l.find_first_of(" \n", at + mark.size()) - at - mark.size());
                return true;
            },
            15);
        return d;
    }

    std::string log() { return ReadFile(dir / "weston.log") + ReadFile(dir / "weston.out"); }

    // The environment that reaches this compositor, and no other display.
    std::string env(const std::string &more = "") const
    {
        return "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR=" + dir.string() + " " + more +
               " ";
    }

    ScratchDir scratch{"orv_weston_"};  // mode 0700, as a runtime folder must be; removed after the compositor stops
    fs::path dir = scratch.dir;
    pid_t pid = -1;
};

struct Render {
    Outcome run;
    std::string log;
    fs::path png;
};

// One frame of the show as the reference pictures are made, with the demo's log.
Render render(const std::string &env, const std::string &tag)
{
    Render r;
    r.png = fs::path(::testing::TempDir()) / ("wayland_" + tag + ".png");
    fs::path log = fs::path(::testing::TempDir()) / ("wayland_" + tag + ".log");
    fs::remove(r.png);
    r.run = run(env + DEMO_PATH + " -default -seed 1 -width 640 -v -debug-log " + log.string() + " -snapshot 13714 " +
                    r.png.string(),
                120);
    r.log = ReadFile(log);
    return r;
}

void expect_reference_frame(const Render &r)
{
    EXPECT_EQ(r.run.code, 0) << r.run.out;
    GOLDEN_IMAGE want, got;
    std::string err;
    ASSERT_EQ(GOLDEN_READPNG(GOLDEN_DIR "/013714.png", want, err), 0) << err;
    ASSERT_EQ(GOLDEN_READPNG(r.png.c_str(), got, err), 0) << err;
    GOLDEN_DIFF d;
    ASSERT_TRUE(GOLDEN_COMPARE(want, got, d)) << got.WIDTH << " x " << got.HEIGHT;
    EXPECT_TRUE(GOLDEN_WITHIN(d, GOLDEN_DEFAULT_BOUNDS)) << "mean " << d.MEAN << ", worst block " << d.BLOCK;
}

bool sdl_needs_seat()
{
    SDL_version v;
    SDL_GetVersion(&v);
    return SDL_VERSIONNUM(v.major, v.minor, v.patch) < SDL_VERSIONNUM(2, 30, 0);
}

TEST(Wayland, ShowThroughSDLsWaylandDriver)
{
    Weston weston({"--backend=x11-backend.so", "--use-pixman", "--width=1280", "--height=720"}, true);
    ASSERT_EQ(weston.ready(), "");
    Render r = render(weston.env(std::string("WAYLAND_DISPLAY=") + SOCKET), "driver");
    EXPECT_NE(r.log.find("video driver: wayland (of wayland)"), std::string::npos) << r.log;
    expect_reference_frame(r);
    // Nothing on the terminal: no decoration or wayland library noise.
    EXPECT_EQ(r.run.out, "");
}

TEST(Wayland, HeadlessWestonThroughXWaylandAndWithoutASeat)
{
    Weston weston({"--backend=headless-backend.so", "--xwayland", "--width=1280", "--height=720"}, false);
    ASSERT_EQ(weston.ready(), "");
    const std::string x = weston.x_display();
    ASSERT_NE(x, "") << weston.log();

    // A Wayland session with XWayland: the X11 driver, as SDL prefers.
    Render xw = render(weston.env("DISPLAY=" + x + " WAYLAND_DISPLAY=" + SOCKET), "xwayland");
    EXPECT_NE(xw.log.find("video driver: x11 (of x11"), std::string::npos) << xw.log;
    expect_reference_frame(xw);

    // Wayland alone on a compositor without a seat.
    Render wl = render(weston.env(std::string("WAYLAND_DISPLAY=") + SOCKET), "seatless");
    if (sdl_needs_seat()) {
        EXPECT_EQ(wl.run.code, 1);
        EXPECT_NE(wl.run.out.find(std::string(DEMO_PATH) +
                                  ": cannot open a window: the Wayland compositor at "
                                  "WAYLAND_DISPLAY=" +
                                  SOCKET + " offers no input seat, which SDL "),
                  std::string::npos)
            << wl.run.out;
    } else {
        EXPECT_NE(wl.log.find("video driver: wayland"), std::string::npos) << wl.log;
        expect_reference_frame(wl);
    }
}

}  // namespace
