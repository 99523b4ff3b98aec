#include "gfx/dirty.h"

#include "gfx/fsquad.h"
#include "gfx/glapi.h"

#include <string>

bool DirtyObject::CREATE(GfxTrace *TRACE, const char *PATH, int16_t WIDTH, int16_t HEIGHT)
{
    std::string path = PATH ? PATH : "";
    PASS = 3;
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
    EXPOSURE.UNBIND();
    if (PASS > 1) {
        BLUR.BIND();
        EXPOSURE.RENDER();
        BLUR.UNBIND();
    }
}

void DirtyObject::RENDER()
{
    if (PASS <= 1) {
        EXPOSURE.RENDER();
        return;
    }
    if (PASS <= 2) {
        BLUR.RENDER();
        return;
    }
    glDisable(GL_DEPTH_TEST);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, EXPOSURE.R2T.TEXTURECOLOR);
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, BLUR.R2T[0].TEXTURECOLOR);
    TEXTURE.BIND(GL_TEXTURE2_ARB);
    DIRTY.BIND();
    glUniform1fARB(UDIRTINESS, DIRTINESS);
    gfxDrawScreenQuad();
    DIRTY.UNBIND();
    for (GLenum unit : {GL_TEXTURE2_ARB, GL_TEXTURE1_ARB, GL_TEXTURE0_ARB}) {
        glActiveTextureARB(unit);
        glDisable(GL_TEXTURE_2D);
    }
}
