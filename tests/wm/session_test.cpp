// The choice of SDL video drivers from the session's environment and which servers answer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "wm/wm_session.h"

namespace {

// What the fake servers do: the X server answers, the compositor answers, it has a seat.
bool x_up, wl_up, wl_seat;
// The name each fake probe was last given, or "(null)" when it got none, so a test can check which
// names the chooser passed on.
std::string asked_x, asked_wl;

// Stands in for the X connection probe: whatever display is named, it answers with x_up.
int fake_x11(const char *display)
{
    asked_x = display ? display : "(null)";
    return x_up;
}

// Stands in for the Wayland probe: it reports wl_seat through has_seat and answers with wl_up.
int fake_wayland(const char *name, int *has_seat)
{
    asked_wl = name ? name : "(null)";
    *has_seat = wl_seat;
    return wl_up;
}

TEST(Session, DriversFromTheServersThatAnswer)
{
    // Each case gives the three environment values, what the fake servers answer, whether SDL
    // counts as old, and the expected driver list and problem text, where an empty string means
    // none. With DISPLAY ":0" and WAYLAND_DISPLAY "wayland-0" both answering, the list is
    // "x11,wayland", X first. A seatless compositor under old SDL is a problem on its own, but
    // beside a working X server only x11 is chosen. An asked-for list keeps its order, drops
    // entries that do not answer, and skips empty entries.
    const struct {
        const char *what;
        const char *display, *wayland, *videodriver;
        bool x, wl, seat, old_sdl;
        const char *drivers, *problem;
    } cases[] = {
        {"no session at all", nullptr, nullptr, nullptr, 1, 1, 1, 1, "", "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {"empty variables", "", "", "", 1, 1, 1, 1, "", "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {"X", ":0", nullptr, nullptr, 1, 0, 0, 1, "x11", ""},
        {"X refuses", ":7", nullptr, nullptr, 0, 0, 0, 1, "",
         "the X server at DISPLAY=:7 refused the connection or is not running"},
        {"Wayland", nullptr, "wayland-1", nullptr, 0, 1, 1, 1, "wayland", ""},
        {"XWayland session: X first", ":0", "wayland-0", nullptr, 1, 1, 1, 1, "x11,wayland", ""},
        {"X gone, Wayland left", ":0", "wayland-0", nullptr, 0, 1, 1, 1, "wayland", ""},
        {"both refuse", ":3", "w", nullptr, 0, 0, 0, 1, "",
         "the X server at DISPLAY=:3 refused the connection or is not running; the Wayland compositor at "
         "WAYLAND_DISPLAY=w refused the connection or is not running"},
        {"seatless compositor, old SDL", nullptr, "w", nullptr, 0, 1, 0, 1, "",
         "the Wayland compositor at WAYLAND_DISPLAY=w offers no input seat, which SDL 2.26.5 cannot run "
         "without (SDL 2.30 and later can)"},
        {"seatless compositor, new SDL", nullptr, "w", nullptr, 0, 1, 0, 0, "wayland", ""},
        {"seatless compositor beside X", ":0", "w", nullptr, 1, 1, 0, 1, "x11", ""},
        {"asked for offscreen", nullptr, nullptr, "offscreen", 0, 0, 0, 1, "offscreen", ""},
        {"asked for wayland", ":0", "w", "wayland", 1, 1, 1, 1, "wayland", ""},
        {"asked for wayland, default name", nullptr, nullptr, "wayland", 0, 1, 1, 1, "wayland", ""},
        {"asked for wayland, seatless", ":0", "w", "wayland", 1, 1, 0, 1, "",
         "the Wayland compositor at WAYLAND_DISPLAY=w offers no input seat, which SDL 2.26.5 cannot run "
         "without (SDL 2.30 and later can)"},
        {"asked for x11 without DISPLAY", nullptr, "w", "x11", 1, 1, 1, 1, "", "DISPLAY is not set"},
        {"asked list keeps its order", ":0", nullptr, "wayland,x11,dummy", 1, 0, 0, 1, "x11,dummy", ""},
        {"empty entries skipped", ":0", nullptr, ",x11,", 1, 0, 0, 1, "x11", ""},
    };
    // The globals are set again for every case because the fake probes read them at call time.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        x_up = c.x;
        wl_up = c.wl;
        wl_seat = c.seat;
        // The fourth field is the SDL version text that the seat problem message quotes.
        const wmSessionEnv_t env = {c.display, c.wayland, c.videodriver, "2.26.5", c.old_sdl};
        const wmSessionProbe_t probe = {fake_x11, fake_wayland};
        wmSession_t s;
        wmSessionChoose(&env, &probe, &s);
        EXPECT_STREQ(s.drivers, c.drivers);
        EXPECT_STREQ(s.problem, c.problem);
    }
}

TEST(Session, ServersAreAskedByTheirNames)
{
    x_up = wl_up = wl_seat = true;
    // SDL_VIDEODRIVER names both drivers and WAYLAND_DISPLAY is unset, so each probe is called: X
    // with ":5" and Wayland with a null name.
    const wmSessionEnv_t env = {":5", nullptr, "x11,wayland", "2.26.5", 1};
    const wmSessionProbe_t probe = {fake_x11, fake_wayland};
    wmSession_t s;
    wmSessionChoose(&env, &probe, &s);
    EXPECT_EQ(asked_x, ":5");
    EXPECT_EQ(asked_wl, "(null)");  // libwayland's default socket
}

// The real probe without any server: nothing to connect to, and nothing printed by the libraries.
TEST(Session, RealProbeWithoutServers)
{
    // DISPLAY is saved and put back at the end because the real environment is changed.
    // WAYLAND_DISPLAY and SDL_VIDEODRIVER end up unset rather than restored.
    const char *keep_display = std::getenv("DISPLAY");
    std::string saved = keep_display ? keep_display : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    wmSession_t s;
    wmSessionGet(&s);
    EXPECT_STREQ(s.drivers, "");
    EXPECT_STREQ(s.problem, "neither DISPLAY nor WAYLAND_DISPLAY is set");

    // A compositor name that no socket answers to makes the real Wayland probe fail.
    setenv("WAYLAND_DISPLAY", "orvelle-no-such-compositor", 1);
    unsetenv("XDG_RUNTIME_DIR");  // libwayland complains about it on the terminal unless told otherwise
    // Stderr is captured so the test can require that the probes print nothing at all.
    testing::internal::CaptureStderr();
    wmSessionGet(&s);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_STREQ(s.drivers, "");
    EXPECT_NE(std::string(s.problem).find("WAYLAND_DISPLAY=orvelle-no-such-compositor refused"), std::string::npos);
    EXPECT_EQ(err, "");
    unsetenv("WAYLAND_DISPLAY");
    if (keep_display)
        setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
