/*
 * Glow effect: a bright pass of COLOR into a target reduced by DOWN, then blurred vertically and
 * horizontally at full size, then added onto the sharp picture. CREATE builds the programs and
 * targets and caches the uniform locations. The setters only store values, which RENDER sends each
 * frame.
 */
#include "gfx/gloweffect.h"

#include "gfx/effectpass.h"
#include "gfx/framebuffer.h"
#include "gfx/fsquad.h"
#include "gfx/glapi.h"
#include "gfx/mlog.h"
#include "gfx/texture2d.h"

#include <cmath>

namespace {

bool createBrightPass(GlowEffectObject &e, int16_t WIDTH, int16_t HEIGHT)
{
    ShaderProgramObject &p = e.EXPOSUREPRG;
    if (!p.CREATE(nullptr, "exposure2.vert", "", "exposure2.frag"))
        return false;
    e.POWER = 3;
    e.EXPOSURE = 10;
    e.DOWNSAMPLE = 1;
    p.BIND();
    e.POWERLOCATION = p.SETUNIFORM1F("uPower", e.POWER);
    e.EXPOSURELOCATION = p.SETUNIFORM1F("uExposure", e.EXPOSURE);
    e.DOWNSAMPLELOCATION = p.SETUNIFORM1F("uDownSample", e.DOWNSAMPLE);
    // uResolution gets the full size, not the reduced target's. Like the other three uniforms, a
    // missing location makes creation fail.
    bool ok = p.SETUNIFORM2F("uResolution", WIDTH, HEIGHT) >= 0;
    p.UNBIND();
    return ok && e.POWERLOCATION >= 0 && e.EXPOSURELOCATION >= 0 && e.DOWNSAMPLELOCATION >= 0;
}

}  // namespace

bool GlowEffectObject::CREATE(int16_t WIDTH, int16_t HEIGHT, int16_t DOWN)
{
    if (DOWN < 1) {
        MLOGERROR("GlowEffectObject.Create Error! Downsample " + MINTTOSTR(DOWN));
        return false;
    }
    // Example: WIDTH 1920 with DOWN 3 gives 640, and 1000 / 3 rounds to 333. A DOWN below 1 was
    // rejected above, so this never divides by zero.
    int32_t reducedWidth = static_cast<int32_t>(std::lround(static_cast<double>(WIDTH) / DOWN));
    int32_t reducedHeight = static_cast<int32_t>(std::lround(static_cast<double>(HEIGHT) / DOWN));
    SIZEVALUE0 = SIZEVALUE1 = 0.01f;
    // The chain stops at the first failure, and anything created before it stays until DESTROY.
    bool ok = createBrightPass(*this, WIDTH, HEIGHT) &&
              (SIZELOCATION0 = gfxCreateBlurProgram(BLUR0, "blur0.frag", SIZEVALUE0)) >= 0 &&
              (SIZELOCATION1 = gfxCreateBlurProgram(BLUR1, "blur1.frag", SIZEVALUE1)) >= 0 &&
              RT0.CREATE(WIDTH, HEIGHT) && RT1.CREATE(WIDTH, HEIGHT) && RT.CREATE(reducedWidth, reducedHeight);
    // The blurs read between texels, and the reduced bright pass is read at full size.
    if (ok) {
        RT.COLOR.SETLINEAR();
        RT0.COLOR.SETLINEAR();
        RT1.COLOR.SETLINEAR();
    }
    return ok;
}

void GlowEffectObject::DESTROY()
{
    EXPOSUREPRG.DESTROY();
    BLUR0.DESTROY();
    BLUR1.DESTROY();
    RT0.DESTROY();
    RT1.DESTROY();
    RT.DESTROY();
}

void GlowEffectObject::SETSIZEVERT(float VALUE)
{
    SIZEVALUE0 = VALUE;
}

void GlowEffectObject::SETSIZEHOR(float VALUE)
{
    SIZEVALUE1 = VALUE;
}

void GlowEffectObject::SETPOWER(float VALUE)
{
    POWER = VALUE;
}

void GlowEffectObject::SETEXPOSURE(float VALUE)
{
    EXPOSURE = VALUE;
}

void GlowEffectObject::SETDOWNSAMPLE(float VALUE)
{
    DOWNSAMPLE = VALUE;
}

void GlowEffectObject::RENDER(FrameBufferObject &FBO, Texture2DObject &COLOR)
{
    EFFECTSTART();
    // The program is bound here so the per-frame uniforms reach it; gfxTargetPass then binds it
    // again.
    EXPOSUREPRG.BIND();
    glUniform1fARB(POWERLOCATION, POWER);
    glUniform1fARB(EXPOSURELOCATION, EXPOSURE);
    glUniform1fARB(DOWNSAMPLELOCATION, DOWNSAMPLE);
    gfxTargetPass(FBO, RT, COLOR, EXPOSUREPRG, RENDERFULLSCREENQUADMINIMAL);
    BLUR0.BIND();
    glUniform1fARB(SIZELOCATION0, SIZEVALUE0);
    gfxTargetPass(FBO, RT0, RT.COLOR, BLUR0, RENDERFULLSCREENQUAD);
    BLUR1.BIND();
    glUniform1fARB(SIZELOCATION1, SIZEVALUE1);
    gfxTargetPass(FBO, RT1, RT0.COLOR, BLUR1, RENDERFULLSCREENQUAD);

    // FBO.UNBIND left framebuffer 0 bound, so the sharp picture is drawn there first. The blurred
    // glow is then added on top with (one, one) blending.
    COLOR.BIND(GL_TEXTURE0_ARB);
    RENDERFULLSCREENQUAD();
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    RT1.COLOR.BIND(GL_TEXTURE0_ARB);
    RENDERFULLSCREENQUAD();
    glDisable(GL_BLEND);
    RT1.COLOR.UNBIND();
}
