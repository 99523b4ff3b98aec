/*
 * Opens the GLU library through the generic dynamic loader and fills every orv_ GLU variable
 * listed in glu_names.inc; unloading closes it and clears them all. A single name that cannot be
 * found stays null while GLULOADLIB still returns 0.
 */
#include "gl/glu.h"

#include "gl/gl_load.h"
#include "base/dl.h"

#define GLU(name) decltype(orv_##name) orv_##name = nullptr;
#include "gl/glu_names.inc"
#undef GLU

void *GLULIB = nullptr;
const char *GLU_LIBRARY_NAME = "libGLU.so.1";

int GLULOADLIB(const char *name)
{
    GLULIB = SYS_DlOpen(name);
    if (!GLULIB)
        return -1;
#define GLU(fn) orv_##fn = (decltype(orv_##fn))SYS_DlGetProc(GLULIB, #fn);
#include "gl/glu_names.inc"
#undef GLU
    return 0;
}

void GLUUNLOADLIB(void)
{
    if (!GLULIB)
        return;
    SYS_DlClose(GLULIB);
    GLULIB = nullptr;
#define GLU(fn) orv_##fn = nullptr;
#include "gl/glu_names.inc"
#undef GLU
}
