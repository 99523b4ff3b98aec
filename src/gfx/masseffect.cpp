#include "gfx/masseffect.h"

#include "gfx/fsquad.h"
#include "gfx/glapi.h"
#include "gfx/glow.h"

#include <string>

bool MassEffectObject::CREATE(GfxTrace *TRACE, const char *PATH, int16_t WIDTH, int16_t HEIGHT)
{
    std::string path = PATH ? PATH : "";
    for (int i = 0; i < 7; i++) {
        COLOR[i][0] = 0.01f;
        COLOR[i][1] = 0.01f;
        COLOR[i][2] = (i + 1) / 6.0f;
    }
    PASS = 3;
    STRENGTH = 3.349f;
    if (!EXPOSURE.CREATE(TRACE, path.c_str(), WIDTH, HEIGHT, true))
        return false;
    EXPOSURE.POWER = 11.73f;
    EXPOSURE.EXPOSURE = 3.49f;
    EXPOSURE.DOWNSAMPLE = 0.0001f;
    if (!BLUR.CREATE(TRACE, path.c_str(), WIDTH, HEIGHT, false, false))
        return false;
    BLUR.SIZEVERT = 6.711f;
    BLUR.SIZEHORIZ = 0.45f;
    BLUR.ITERATION = 22;
    if (!PROG.CREATE(TRACE, (path + "fs.vert").c_str(), "", (path + "massEffect.frag").c_str()))
        return false;
    RADIUS = 36.711f;
    SUM = 1;
    PROG.BIND();
    COLORLOC = PROG.SETUNIFORM3FV("uColor", 7, &COLOR[0][0]);
    PROG.SETUNIFORM1I("uOrigTexture", 0);
    PROG.SETUNIFORM1I("uBlurexture", 1);
    PROG.SETUNIFORM1F("width", WIDTH);
    RADIUSLOC = PROG.SETUNIFORM1F("radius", RADIUS);
    SUMLOC = PROG.SETUNIFORM1F("sum", SUM);
    STRENGTHLOC = PROG.SETUNIFORM1F("strength", STRENGTH);
    PROG.UNBIND();
    return true;
}

void MassEffectObject::BIND()
{
    EXPOSURE.BIND();
}

void MassEffectObject::UNBIND()
{
    gfxGlowUnbind(EXPOSURE, BLUR, PASS);
}

void MassEffectObject::RENDER()
{
    if (gfxGlowEarlyPass(EXPOSURE, BLUR, PASS))
        return;
    PROG.BIND();
    glUniform1fARB(SUMLOC, SUM);
    glUniform1fARB(RADIUSLOC, RADIUS);
    glUniform3fvARB(COLORLOC, 7, &COLOR[0][0]);
    glUniform1fARB(STRENGTHLOC, STRENGTH);
    gfxDrawScreenQuad();
    PROG.UNBIND();
    gfxGlowRelease(2);
}
