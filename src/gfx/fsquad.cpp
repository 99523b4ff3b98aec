/*
 * Draws the full-screen quads that post-processing passes use and can tally the viewport pixels
 * each quad covers. It also provides a textured-copy program and the fixed-function reset that
 * effects start from.
 */
#include "gfx/fsquad.h"

#include "gfx/glapi.h"

#include <string>

bool FSQuadObject::CREATE(GfxTrace *TRACE, const char *PATH)
{
    std::string path = PATH ? PATH : "";
    return SHADER.CREATE(TRACE, (path + "fs.vert").c_str(), "", (path + "texture.frag").c_str());
}

void FSQuadObject::RENDER()
{
    SHADER.BIND();
    gfxDrawScreenQuad();
    SHADER.UNBIND();
}

static bool counting = false;
// Keeps accumulating across passes until gfxResetScreenPassPixels; the 64-bit total holds many
// frames of window-sized passes.
static long long passPixels = 0;

void gfxCountScreenPasses(bool ON)
{
    counting = ON;
}

long long gfxScreenPassPixels()
{
    return passPixels;
}

void gfxResetScreenPassPixels()
{
    passPixels = 0;
}

static void count_pass(void)
{
    if (counting) {  // a query per pass: only while asked
        GLint vp[4];
        glGetIntegerv(GL_VIEWPORT, vp);
        // Each pass adds viewport width times height; for example, a 960 x 540 pass adds 518400.
        passPixels += (long long)vp[2] * vp[3];
    }
}

void gfxDrawScreenQuad()
{
    count_pass();
    glBegin(GL_QUADS);
    glVertex2f(-1, 1);
    glVertex2f(1, 1);
    glVertex2f(1, -1);
    glVertex2f(-1, -1);
    glEnd();
}

// This quad is counted too, so a pass drawn with either quad enters the tally.
void RENDERFULLSCREENQUAD()
{
    count_pass();
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glEnd();
}

void RENDERFULLSCREENQUADMINIMAL()
{
    gfxDrawScreenQuad();
}

void EFFECTSTART()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glColor3f(1, 1, 1);
}
