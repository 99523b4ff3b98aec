/*
 * Runs a program between the framework's start and stop, brings up the window manager, GL and GLU,
 * and tears them down in reverse. It also opens an optional pack and reads the back buffer as
 * top-first RGB. APP_GlStart records in APP_GL what came up, so APP_GlStop undoes only that.
 */
#include "app/app.h"

#include "base/base.h"
#include "base/file.h"
#include "gl/gl.h"
#include "gl/gl_load.h"
#include "wm/wm.h"

#include <cstdio>
#include <cstring>

int APP_Run(const std::vector<const char *> &ARGS, int (*RUN)(const void *DATA), const void *DATA)
{
    SYS_BaseInit(nullptr, int(ARGS.size()), ARGS.data(), nullptr);
    int code = RUN(DATA);
    SYS_BaseDone();
    return code;
}

const char *APP_GlStart(APP_GL &A)
{
    // Each flag is set before the next step, so a failure part way still tells APP_GlStop what to
    // undo.
    if (!(A.WM = wmInit() == 0))
        return "no display (set DISPLAY, or run under xvfb-run)";
    if (!(A.GL = GLLOADLIB(GL_LIBRARY_NAME) == 0))
        return "cannot load the OpenGL library";
    if (!(A.GLU = GLULOADLIB(GLU_LIBRARY_NAME) == 0))
        return "cannot load the OpenGL utility library";
    return nullptr;
}

void APP_GlStop(APP_GL &A)
{
    if (A.GLU)
        GLUUNLOADLIB();
    if (A.GL)
        GLUNLOADLIB();
    // The driver keeps a few blocks for good; once it is unloaded the leak checker can no longer
    // tell they are the driver's.
    if (A.WM)
        wmRestoreDesktop();
    // Clearing the flags makes a second call do nothing.
    A = APP_GL{};
}

bool APP_OpenPack(const char *PROG, const std::string &PATH)
{
    // An empty PATH counts as success.
    if (PATH.empty() || SYS_FilePackOpen(PATH.c_str()) == 0)
        return true;
    std::fprintf(stderr, "%s: %s: cannot open the pack\n", PROG, PATH.c_str());
    return false;
}

std::vector<uint8_t> APP_ReadBack(int W, int H)
{
    const size_t row = size_t(W) * 3;
    std::vector<uint8_t> up(row * size_t(H)), rgb(row * size_t(H));
    glReadBuffer(GL_BACK);
    // Keeps rows packed at W*3 bytes; the default alignment of 4 would pad a 5-pixel row from 15
    // to 16 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, up.data());
    // GL gives rows bottom first, so with H=720 the first row out is row 719 read.
    for (int y = 0; y < H; y++)
        std::memcpy(&rgb[size_t(y) * row], &up[size_t(H - 1 - y) * row], row);
    return rgb;
}
