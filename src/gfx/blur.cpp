#include "gfx/blur.h"

#include "gfx/gfxio.h"
#include "gfx/glapi.h"

#include <cmath>
#include <string>

bool BlurObject::CREATE(GfxTrace *TRACE, const char *PATH, int16_t _WIDTH, int16_t _HEIGHT, bool _DEPTH,
                        bool _DEPTHTEXTURE)
{
    std::string path = PATH ? PATH : "";
    if (TRACE) {
        TRACE->lines.push_back("");
        TRACE->lines.push_back("Create Blur");
    }
    SIZEVERT = 1;
    SIZEHORIZ = 1;
    ITERATION = 8;
    if (!FSQUAD.CREATE(TRACE, path.c_str()))
        return false;
    if (!BLURVERTSHADER.CREATE(TRACE, (path + "fs.vert").c_str(), "", (path + "blurVert.frag").c_str()))
        return false;
    BLURVERTSHADER.BIND();
    BLURVERTSHADER.SETUNIFORM1F("uWidth", _WIDTH);
    SIZEVERTLOC = BLURVERTSHADER.SETUNIFORM1F("uBlurSize", 1);
    BLURVERTSHADER.UNBIND();
    if (!BLURHORIZSHADER.CREATE(TRACE, (path + "fs.vert").c_str(), "", (path + "blurHoriz.frag").c_str()))
        return false;
    BLURHORIZSHADER.BIND();
    BLURHORIZSHADER.SETUNIFORM1F("uHeight", _HEIGHT);
    SIZEHORIZLOC = BLURHORIZSHADER.SETUNIFORM1F("uBlurSize", SIZEHORIZ);
    BLURHORIZSHADER.UNBIND();
    if (!R2T[0].CREATE(TRACE, _WIDTH, _HEIGHT, _DEPTH, _DEPTHTEXTURE))
        return false;
    if (!R2T[1].CREATE(TRACE, _WIDTH, _HEIGHT, _DEPTH, _DEPTHTEXTURE))
        return false;
    return true;
}

void BlurObject::BIND()
{
    R2T[0].BIND();
}

void BlurObject::UNBIND()
{
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glDisable(GL_DEPTH_TEST);
    long n = std::lrint(ITERATION);
    for (long i = 0; i < n; i++) {
        glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, R2T[1].FBO);
        glBindTexture(GL_TEXTURE_2D, R2T[0].TEXTURECOLOR);
        BLURVERTSHADER.BIND();
        glUniform1fARB(SIZEVERTLOC, SIZEVERT);
        gfxDrawScreenQuad();
        glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, R2T[0].FBO);
        glBindTexture(GL_TEXTURE_2D, R2T[1].TEXTURECOLOR);
        BLURHORIZSHADER.BIND();
        glUniform1fARB(SIZEHORIZLOC, SIZEHORIZ);
        gfxDrawScreenQuad();
    }
    BLURHORIZSHADER.UNBIND();
    R2T[0].UNBIND();
}

void BlurObject::RENDER()
{
    glDisable(GL_DEPTH_TEST);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glBindTexture(GL_TEXTURE_2D, R2T[0].TEXTURECOLOR);
    FSQUAD.RENDER();
}
