// Which of SDL's video drivers can serve this desktop session, decided before SDL starts one: SDL is
// offered only drivers whose server accepts a client, so a missing or refusing display gets a name
// instead of a failure (or, for a Wayland compositor without a seat, a crash) inside SDL.
#pragma once

struct wmSessionEnv_t {
    const char *display;          // DISPLAY, or null
    const char *wayland_display;  // WAYLAND_DISPLAY, or null
    const char *videodriver;      // SDL_VIDEODRIVER (a comma list), or null
    const char *sdl_version;      // shown in the no-seat problem, e.g. "2.26.5"
    int sdl_needs_seat;           // SDL's Wayland driver (before 2.30) crashes when there is no seat
};

// Seams to the servers. x11: 1 when the X server at DISPLAY accepts a client. wayland: 1 when the
// compositor NAME (null: libwayland's default) accepts a client, *has_seat set to 1 when it offers a
// wl_seat.
struct wmSessionProbe_t {
    int (*x11)(const char *display);
    int (*wayland)(const char *name, int *has_seat);
};

struct wmSession_t {
    char drivers[128];  // the SDL_VIDEODRIVER list to use; "" when no driver can work
    char problem[512];  // what is missing when drivers is "", else ""
};

// With SDL_VIDEODRIVER set, its list is kept in its order less the x11 or wayland entries whose
// server does not answer; other drivers (offscreen, dummy, ...) are kept untested. Without it: x11
// when DISPLAY is set and its server answers, then wayland when WAYLAND_DISPLAY is set and its
// compositor answers. A compositor without a seat counts as not answering when sdl_needs_seat.
void wmSessionChoose(const wmSessionEnv_t *env, const wmSessionProbe_t *probe, wmSession_t *out);

// The same for this process: its environment, the real servers and the SDL it runs with. Asks the
// servers on every call.
void wmSessionGet(wmSession_t *out);
