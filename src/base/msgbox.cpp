#include "base/msgbox.h"

#include <SDL2/SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// An unattended run (ORVELLE_MSGBOX=stderr) or one without a display must never wait for a click.
static bool box_possible(void)
{
    const char *env = getenv("ORVELLE_MSGBOX");
    if (env && !strcmp(env, "stderr"))
        return false;
    const char *x = getenv("DISPLAY"), *w = getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

void SYS_MessageBox(const char *text, const char *caption)
{
    if (!text)
        text = "";
    if (!caption)
        caption = "";
    if (box_possible() && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr) == 0)
        return;
    fprintf(stderr, "%s: %s\n", caption, text);
    fflush(stderr);
}
