#include "gfx/exposure.h"

#include "gfx/fsquad.h"
#include "gfx/gfxio.h"
#include "gfx/glapi.h"

#include <string>

bool ExposureObject::CREATE(GfxTrace *TRACE, const char *PATH, int16_t _WIDTH, int16_t _HEIGHT, bool _DEPTH)
{
    std::string path = PATH ? PATH : "";
    if (TRACE) {
        TRACE->lines.push_back("");
        TRACE->lines.push_back("Create Exposure");
    }
    if (!R2T.CREATE(TRACE, _WIDTH, _HEIGHT, _DEPTH, false))
        return false;
    if (!PROG.CREATE(TRACE, (path + "fs.vert").c_str(), "", (path + "exposure.frag").c_str()))
        return false;
    PROG.BIND();
    PROG.SETUNIFORM2F("uResolution", R2T.WIDTH, R2T.HEIGHT);
    POWER = 3;
    EXPOSURE = 3;
    DOWNSAMPLE = 8;
    UPOWER = PROG.SETUNIFORM1F("uPower", POWER);
    UEXPOSURE = PROG.SETUNIFORM1F("uExposure", EXPOSURE);
    UDOWNSAMPLE = PROG.SETUNIFORM1F("uDownSample", DOWNSAMPLE);
    PROG.UNBIND();
    return true;
}

void ExposureObject::BIND()
{
    R2T.BIND();
}

void ExposureObject::UNBIND()
{
    R2T.UNBIND();
}

void ExposureObject::RENDER()
{
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glBindTexture(GL_TEXTURE_2D, R2T.TEXTURECOLOR);
    PROG.BIND();
    glUniform1fARB(UPOWER, POWER);
    glUniform1fARB(UEXPOSURE, EXPOSURE);
    glUniform1fARB(UDOWNSAMPLE, DOWNSAMPLE);
    gfxDrawScreenQuad();
    PROG.UNBIND();
}
