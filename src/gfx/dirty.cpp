#include "gfx/dirty.h"

#include "gfx/fsquad.h"
#include "gfx/glapi.h"
#include "gfx/glow.h"

#include <string>

bool DirtyObject::CREATE(GfxTrace *TRACE, const char *PATH, int16_t WIDTH, int16_t HEIGHT)
{
    std::string path = PATH ? PATH : "";
    PASS = 3;
    QUALITY = gfxGetQuality();
    if (!EXPOSURE.CREATE(TRACE, path.c_str(), WIDTH, HEIGHT, true))
        return false;
    EXPOSURE.POWER = 1;
    EXPOSURE.EXPOSURE = 1;
    EXPOSURE.DOWNSAMPLE = 0.1f;
    if (!BLUR.CREATE(TRACE, path.c_str(), WIDTH, HEIGHT, false, false))
        return false;
    BLUR.SIZEVERT = 1;
    BLUR.SIZEHORIZ = 1;
    BLUR.ITERATION = 4;
    if (!DIRTY.CREATE(TRACE, (path + "fs.vert").c_str(), "", (path + "dirty.frag").c_str()))
        return false;
    DIRTINESS = 1;
    DIRTY.BIND();
    DIRTY.SETUNIFORM1I("uOrigTexture", 0);
    DIRTY.SETUNIFORM1I("uBlurexture", 1);
    DIRTY.SETUNIFORM1I("uDirtyexture", 2);
    UDIRTINESS = DIRTY.SETUNIFORM1F("uDirtiness", DIRTINESS);
    DIRTY.UNBIND();
    return TEXTURE.LOAD((path + "dirt4.png").c_str());
}

void DirtyObject::BIND()
{
    EXPOSURE.BIND();
}

void DirtyObject::UNBIND()
{
    gfxGlowUnbind(EXPOSURE, BLUR, PASS);
}

void DirtyObject::RENDER()
{
    // The composite runs without depth test; the early passes keep the caller's state.
    if (PASS > 2)
        glDisable(GL_DEPTH_TEST);
    if (gfxGlowEarlyPass(EXPOSURE, BLUR, PASS))
        return;
    TEXTURE.BIND(GL_TEXTURE2_ARB);
    DIRTY.BIND();
    glUniform1fARB(UDIRTINESS, DIRTINESS);
    gfxDrawScreenQuad();
    DIRTY.UNBIND();
    gfxGlowRelease(3);
}
