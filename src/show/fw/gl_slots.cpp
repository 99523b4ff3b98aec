/*
 * Loads the GL and GLU libraries in their start-up slots and unloads them in their shutdown slots.
 * A library that cannot be loaded ends the process through MSGBOX.
 */
#include "gl/gl_load.h"
#include "show/fw/slots.h"
#include "show/fw/fw_base.h"
#include "show/fw/fw_wm.h"

void SYSGLINIT(void)
{
    if (GLLOADLIB(GL_LIBRARY_NAME) != 0)
        MSGBOX("OpenGL lib not found.");
}

void SYSGLDONE(void)
{
    GLUNLOADLIB();
}

void SYSGLUINIT(void)
{
    if (GLULOADLIB(GLU_LIBRARY_NAME) != 0)
        MSGBOX("Sorry, OpenGL Utils lib not loaded. Please check your configuraion.");
}

void SYSGLUDONE(void)
{
    GLUUNLOADLIB();
}

void FW_GlStart(void)
{
    SYS_REGISTERINITPROC("GL unit ...", SYS_GL, SYSGLINIT);
    SYS_REGISTEREXITPROC("Uninit GL unit ...", SYS_GL, SYSGLDONE);
    SYS_REGISTERINITPROC("GLU unit ...", SYS_GLU, SYSGLUINIT);
    SYS_REGISTEREXITPROC("Uninit GLU unit ...", SYS_GLU, SYSGLUDONE);
}
