/*
 * Decides whether someone can answer a message box, from a flag the program sets and from
 * environment variables, then shows an SDL error box or writes the message to standard error.
 */
#include "base/msgbox.h"

#include <SDL2/SDL.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Atomic so any thread may set it.
static std::atomic<bool> declared_unattended;

void SYS_MessageBoxSetUnattended(bool on)
{
    declared_unattended = on;
}

static bool env_is(const char *name, const char *value)
{
    const char *v = getenv(name);
    // Compared without regard to case; an unset variable never matches.
    return v && strcasecmp(v, value) == 0;
}

bool SYS_NoOneWatches(void)
{
    if (declared_unattended || env_is("SDL_VIDEODRIVER", "offscreen") || env_is("SDL_VIDEODRIVER", "dummy"))
        return true;
    const char *x = getenv("DISPLAY"), *w = getenv("WAYLAND_DISPLAY");
    // Unattended when DISPLAY and WAYLAND_DISPLAY are both unset or empty.
    return !(x && *x) && !(w && *w);
}

// A box that waits for a click must never stop a run no one can answer.
bool SYS_MessageBoxUnattended(void)
{
    return SYS_NoOneWatches() || env_is("ORVELLE_MSGBOX", "stderr");
}

void SYS_MessageBox(const char *text, const char *caption)
{
    if (!text)
        text = "";
    if (!caption)
        caption = "";
    // A box SDL cannot show falls through to standard error.
    if (!SYS_MessageBoxUnattended() && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr) == 0)
        return;
    fprintf(stderr, "%s: %s\n", caption, text);
    fflush(stderr);
}
