/*
 * Shared steps of the glow composites: ending the bright pass and feeding it to the blur, drawing
 * passes 1 and 2 on their own, and releasing texture units afterwards.
 */
#include "gfx/glow.h"

#include "gfx/blur.h"
#include "gfx/exposure.h"
#include "gfx/glapi.h"

void gfxGlowUnbind(ExposureObject &EXPOSURE, BlurObject &BLUR, float PASS)
{
    EXPOSURE.UNBIND();
    if (PASS > 1) {
        BLUR.BIND();
        // A reduced blur target takes the full-size bright pass averaged over its blocks.
        const int kx = BLUR.R2T[0].WIDTH < BLUR.FULLWIDTH ? 2 : 1, ky = BLUR.R2T[0].HEIGHT < BLUR.FULLHEIGHT ? 2 : 1;
        if (!BLUR.REDUCED || !EXPOSURE.RENDERBLOCKS(kx, ky))
            EXPOSURE.RENDER();
        BLUR.UNBIND();
    }
}

bool gfxGlowEarlyPass(ExposureObject &EXPOSURE, BlurObject &BLUR, float PASS)
{
    if (PASS <= 1) {
        EXPOSURE.RENDER();
        return true;
    }
    if (PASS <= 2) {
        BLUR.RENDER();
        return true;
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, EXPOSURE.R2T.TEXTURECOLOR);
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, BLUR.R2T[0].TEXTURECOLOR);
    return false;
}

void gfxGlowRelease(int UNITS)
{
    for (int i = UNITS - 1; i >= 0; i--) {
        glActiveTextureARB(GL_TEXTURE0_ARB + i);
        glDisable(GL_TEXTURE_2D);
    }
}
