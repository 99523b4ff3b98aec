/*
 * Keeps the render scale in one static and mirrors it into texture unit 7's matrix.
 */
#include "gfx/renderscale.h"

#include "gfx/glapi.h"

#include <cmath>

static float scale = 1;

void gfxSetRenderScale(float S)
{
    // The negated test also turns NaN into 1.
    if (!(S > 0 && S < 1))
        S = 1;
    if (S == scale)
        return;
    scale = S;
    GLint mode = GL_MODELVIEW, unit = GL_TEXTURE0_ARB;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &unit);
    glActiveTextureARB(GL_TEXTURE7_ARB);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glScalef(S, S, 1);
    glActiveTextureARB((GLenum)unit);
    glMatrixMode((GLenum)mode);
}

float gfxGetRenderScale()
{
    return scale;
}

int gfxScaledSize(int SIZE)
{
    // Rounded up: 5 pixels at scale 0.3 give 2.
    const int n = (int)std::ceil(SIZE * (double)scale);
    return n > 0 ? n : 1;
}
