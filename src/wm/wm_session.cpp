/*
 * Works out which SDL video drivers to offer before SDL starts, by testing each candidate's
 * display server. wmSessionChoose takes either the SDL_VIDEODRIVER list or one built from DISPLAY
 * and WAYLAND_DISPLAY, and passes each entry through usable. usable asks the server through the
 * probe function pointers, and it collects the reasons for any rejection. wmSessionGet fills those
 * pointers with the real Xlib and libwayland probes and reads the environment and the SDL version.
 * It then calls wmSessionChoose.
 */
#include "wm/wm_session.h"

#include <SDL2/SDL.h>
#include <X11/Xlib.h>
#include <wayland-client.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "base/log.h"

namespace {

// Joins with the separator only once the list is non-empty, so no separator ever leads.
void append(std::string &list, const char *item, const char *sep)
{
    if (!list.empty())
        list += sep;
    list += item;
}

// Tests one driver entry; 1 to keep it, else its problem appended to PROBLEM.
int usable(const std::string &driver, const wmSessionEnv_t *env, const wmSessionProbe_t *probe, std::string &problem)
{
    char why[256];
    if (strcasecmp(driver.c_str(), "x11") == 0) {
        if (!env->display || !*env->display) {
            append(problem, "DISPLAY is not set", "; ");
            return 0;
        }
        if (probe->x11(env->display))
            return 1;
        std::snprintf(why, sizeof why, "the X server at DISPLAY=%s refused the connection or is not running",
                      env->display);
        append(problem, why, "; ");
        return 0;
    }
    if (strcasecmp(driver.c_str(), "wayland") == 0) {
        // An unset or empty WAYLAND_DISPLAY is passed as null so that libwayland uses its own
        // default. Only the text shown in messages substitutes wayland-0.
        const char *name = env->wayland_display && *env->wayland_display ? env->wayland_display : nullptr;
        const char *shown = name ? name : "wayland-0";
        int seat = 0;
        if (!probe->wayland(name, &seat)) {
            std::snprintf(why, sizeof why,
                          "the Wayland compositor at WAYLAND_DISPLAY=%s refused the connection or is not running",
                          shown);
            append(problem, why, "; ");
            return 0;
        }
        // A compositor that answers but has no wl_seat is still rejected when env->sdl_needs_seat
        // is set.
        if (!seat && env->sdl_needs_seat) {
            std::snprintf(why, sizeof why,
                          "the Wayland compositor at WAYLAND_DISPLAY=%s offers no input seat, which SDL %s cannot "
                          "run without (SDL 2.30 and later can)",
                          shown, env->sdl_version ? env->sdl_version : "");
            append(problem, why, "; ");
            return 0;
        }
        return 1;
    }
    return 1;  // a driver without a server of its own (offscreen, dummy, kmsdrm ...)
}

}  // namespace

void wmSessionChoose(const wmSessionEnv_t *env, const wmSessionProbe_t *probe, wmSession_t *out)
{
    std::string drivers, problem;
    std::string wanted = env->videodriver && *env->videodriver ? env->videodriver : "";
    // Without SDL_VIDEODRIVER, the list becomes x11, then wayland, for whichever variables are
    // set. With DISPLAY=":0" and WAYLAND_DISPLAY="wayland-1" it becomes "x11,wayland".
    if (wanted.empty()) {
        if ((!env->display || !*env->display) && (!env->wayland_display || !*env->wayland_display))
            problem = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        else {
            if (env->display && *env->display)
                wanted = "x11";
            if (env->wayland_display && *env->wayland_display)
                wanted += wanted.empty() ? "wayland" : ",wayland";
        }
    }
    size_t at = 0;
    // Splits on commas and skips empty entries, so "x11,,dummy" tests only x11 and dummy. Kept
    // entries stay in their given order.
    while (at < wanted.size()) {
        size_t comma = wanted.find(',', at);
        std::string d = wanted.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        at = comma == std::string::npos ? wanted.size() : comma + 1;
        if (!d.empty() && usable(d, env, probe, problem))
            append(drivers, d.c_str(), ",");
    }
    // Reasons pile up across rejected entries, joined by "; ". They are dropped as soon as at
    // least one driver survives, so problem is only filled when drivers is empty.
    if (!drivers.empty())
        problem.clear();
    // Both strings are cut to the fixed buffer sizes by snprintf.
    std::snprintf(out->drivers, sizeof out->drivers, "%s", drivers.c_str());
    std::snprintf(out->problem, sizeof out->problem, "%s", problem.c_str());
}

// ---- the real servers

namespace {

// The connection is opened only to test it and is closed at once.
int x11_accepts(const char *display)
{
    Display *dpy = XOpenDisplay(display);
    if (!dpy)
        return 0;
    XCloseDisplay(dpy);
    return 1;
}

void on_global(void *data, wl_registry *, uint32_t, const char *interface, uint32_t)
{
    if (std::strcmp(interface, "wl_seat") == 0)
        *static_cast<int *>(data) = 1;
}

void on_global_remove(void *, wl_registry *, uint32_t)
{}

const wl_registry_listener registry_listener = {on_global, on_global_remove};

// libwayland's own complaints (a missing XDG_RUNTIME_DIR ...) go to the log, not the terminal.
void wayland_log(const char *fmt, va_list ap)
{
    char line[512];
    std::vsnprintf(line, sizeof line, fmt, ap);
    SYS_DBG(2, "wm", "wayland: %s", line);
}

int wayland_accepts(const char *name, int *has_seat)
{
    *has_seat = 0;
    // The handler is installed before the connect so that libwayland's messages about a failed
    // connection also reach the log.
    wl_log_set_handler_client(wayland_log);
    wl_display *dpy = wl_display_connect(name);
    if (!dpy)
        return 0;
    wl_registry *reg = wl_display_get_registry(dpy);
    int ok = 0;
    if (reg) {
        wl_registry_add_listener(reg, &registry_listener, has_seat);
        // The roundtrip makes the compositor announce its globals to on_global, which sets
        // *has_seat. If the registry is null or the roundtrip fails, the result is 0.
        ok = wl_display_roundtrip(dpy) >= 0;
        wl_registry_destroy(reg);
    }
    wl_display_disconnect(dpy);
    return ok;
}

}  // namespace

void wmSessionGet(wmSession_t *out)
{
    SDL_version v;
    SDL_GetVersion(&v);
    char version[32];
    std::snprintf(version, sizeof version, "%d.%d.%d", v.major, v.minor, v.patch);
    // sdl_needs_seat is 1 for any running SDL older than 2.30.0. Example: 2.26.5 gives 1.
    const wmSessionEnv_t env = {std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("SDL_VIDEODRIVER"),
                                version, SDL_VERSIONNUM(v.major, v.minor, v.patch) < SDL_VERSIONNUM(2, 30, 0)};
    const wmSessionProbe_t probe = {x11_accepts, wayland_accepts};
    wmSessionChoose(&env, &probe, out);
}
