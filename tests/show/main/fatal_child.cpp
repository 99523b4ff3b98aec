// Helper program for the exit-path tests: the show's start-up with one fatal step chosen by argv[1].
//   gl-missing: the GL library cannot be loaded.
//   fullscreen-fatal: a full-screen show window exists when a fatal error ends the process.
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gl/gl_load.h"
#include "show/fw/fw_base.h"
#include "show/fw/fw_wm.h"
#include "show/fw/modules.h"
#include "show/fw/settings.h"
#include "show/fw/window.h"
#include "wm/wm_window.h"

namespace {

int full_screen_choice(SHOWCFG_CHOICE *c)
{
    c->w = 1280;
    c->h = 720;
    c->windowed = 0;
    return 0;
}

SDL_Window *show_window = nullptr;  // the record itself is gone with the framework's memory at exit

// Runs after every other exit handler (registered first): reports what the desktop looks like.
void report_at_exit(void)
{
    if (show_window)
        printf("fullscreen at exit: %d\n", (SDL_GetWindowFlags(show_window) & SDL_WINDOW_FULLSCREEN) != 0);
    fflush(stdout);
}

}  // namespace

int main(int argc, char **argv)
{
    atexit(report_at_exit);
    const char *mode = argc > 1 ? argv[1] : "";
    SHOW_ModulesStart(argc, argv);
    if (!strcmp(mode, "gl-missing"))
        GL_LIBRARY_NAME = "libGL-missing.so.1";
    SYS_SYSINIT();
    if (!strcmp(mode, "fullscreen-fatal")) {
        CFG.SHOWCFG_DIALOG = full_screen_choice;
        int w, h, fs;
        CREATEWINDOW("demo", &w, &h, &fs);
        show_window = (SDL_Window *)WIN.WINDOW->handle;
        printf("fullscreen before: %d\n",
               (SDL_GetWindowFlags((SDL_Window *)WIN.WINDOW->handle) & SDL_WINDOW_FULLSCREEN) != 0);
        fflush(stdout);
        MSGBOX("File not found: missing.tga.");
    }
    return 3;
}
