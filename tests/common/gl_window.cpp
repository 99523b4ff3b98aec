/*
 * Keeps the single window handle for the test program. open brings up the window manager and the
 * GL library, creates and shows the window, makes its context current, loads the extension entry
 * points and checks the needed features; every failure calls close to undo whatever part
 * succeeded. readShader serves files from the folder compiled in as ORV_SHADER_DIR.
 */
#include "gl_window.h"

#include "gfx/gfxio.h"
#include "gl/gl_load.h"
#include "wm/wm.h"
#include "read_file.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
wmHANDLE window = nullptr;
}

namespace glwin {

bool open(int w, int h)
{
    if (window)
        return true;
    if (wmInit() != 0 || GLLOADLIB(GL_LIBRARY_NAME) != 0) {
        std::fprintf(stderr, "no window manager or GL library: %s\n", SDL_GetError());
        close();
        return false;
    }
    window = wmCreateWindow(0, 0, w, h);
    if (!window || wmShowWindow(window) != 0) {
        std::fprintf(stderr, "no window: %s\n", SDL_GetError());
        close();
        return false;
    }
    wmActiveGLPlane(window);
    GLINITEXT();
    if (const char *missing = GLMISSINGFEATURE()) {
        std::fprintf(stderr, "driver lacks %s\n", missing);
        close();
        return false;
    }
    return true;
}

void close()
{
    // Safe to call after a partial open, since each step is undone regardless of how far open got.
    if (window)
        wmDestroyWindow(window);
    window = nullptr;
    GLUNLOADLIB();
    wmDone();
}

int readShader(const char *name, std::string *text)
{
    const std::string path = std::string(ORV_SHADER_DIR) + "/" + name;
    if (!std::filesystem::exists(path))
        return GFX_READ_MISSING;
    *text = ReadFile(path);
    return GFX_READ_OK;
}

}  // namespace glwin
