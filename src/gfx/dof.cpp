/*
 * Draws depth of field in three full-screen passes. Two blur programs chain the colour into RT0
 * and RT0 into RT1. A blend program then mixes the sharp colour, the blurred RT1 and the depth
 * into RT by range and focus. The setters only store values, and these reach the shaders at the
 * next RENDER.
 */
#include "gfx/dof.h"

#include "gfx/effectpass.h"
#include "gfx/framebuffer.h"
#include "gfx/fsquad.h"
#include "gfx/glapi.h"
#include "gfx/mlog.h"
#include "gfx/texture2d.h"

namespace {

bool createBlend(DOFEffectObject &e, float ZNEAR, float ZFAR)
{
    ShaderProgramObject &p = e.DOF;
    if (!p.CREATE(nullptr, "DOF.vert", "", "DOF.frag"))
        return false;
    p.BIND();
    // Each result is checked, but the call comes before the accumulated flag, so every uniform is
    // still set after one is missing. The planes stay fixed until CREATE runs again.
    bool ok = p.SETUNIFORM1I("textureSharp", 0) >= 0;
    ok = p.SETUNIFORM1I("textureBlur", 1) >= 0 && ok;
    ok = p.SETUNIFORM1I("textureDepth", 2) >= 0 && ok;
    ok = p.SETUNIFORM1F("znear", ZNEAR) >= 0 && ok;
    ok = p.SETUNIFORM1F("zfar", ZFAR) >= 0 && ok;
    e.RANGELOCATION = p.SETUNIFORM1F("range", e.RANGEVALUE);
    e.FOCUSLOCATION = p.SETUNIFORM1F("focus", e.FOCUSVALUE);
    p.UNBIND();
    // Range and focus must resolve because RENDER writes them by location every frame.
    return ok && e.RANGELOCATION >= 0 && e.FOCUSLOCATION >= 0;
}

void blurPass(FrameBufferObject &FBO, RenderTargetObject &DST, Texture2DObject &SRC, ShaderProgramObject &PROGRAM,
              int32_t LOCATION, float SIZE)
{
    // Bound first because glUniform writes to the bound program.
    PROGRAM.BIND();
    glUniform1fARB(LOCATION, SIZE);
    gfxTargetPass(FBO, DST, SRC, PROGRAM, RENDERFULLSCREENQUAD);
}

}  // namespace

bool DOFEffectObject::CREATE(float ZNEAR, float ZFAR, int16_t WIDTH, int16_t HEIGHT)
{
    MLOGINFO("DOFEffectObject.Create");
    MLOGLEVELINC();
    // The defaults are set before the builds, which take them as start values.
    SIZEVALUE0 = SIZEVALUE1 = 0.005f;
    RANGEVALUE = 4.6f;
    FOCUSVALUE = 0.46f;
    // The chain short-circuits: after the first failure nothing further is built or created.
    bool ok = (SIZELOCATION0 = gfxCreateBlurProgram(BLUR0, "blur0.frag", SIZEVALUE0)) >= 0 &&
              (SIZELOCATION1 = gfxCreateBlurProgram(BLUR1, "blur1.frag", SIZEVALUE1)) >= 0 &&
              createBlend(*this, ZNEAR, ZFAR) && RT0.CREATE(WIDTH, HEIGHT) && RT1.CREATE(WIDTH, HEIGHT) &&
              RT.CREATE(WIDTH, HEIGHT);
    // The blur taps fall between texels.
    if (ok) {
        RT0.COLOR.SETLINEAR();
        RT1.COLOR.SETLINEAR();
    }
    MLOGLEVELDEC();
    return ok;
}

void DOFEffectObject::DESTROY()
{
    BLUR0.DESTROY();
    BLUR1.DESTROY();
    DOF.DESTROY();
    RT0.DESTROY();
    RT1.DESTROY();
    RT.DESTROY();
}

void DOFEffectObject::SETRANGE(float VALUE)
{
    RANGEVALUE = VALUE;
}

void DOFEffectObject::SETFOCUS(float VALUE)
{
    FOCUSVALUE = VALUE;
}

void DOFEffectObject::SETSIZE0(float VALUE)
{
    SIZEVALUE0 = VALUE;
}

void DOFEffectObject::SETSIZE1(float VALUE)
{
    SIZEVALUE1 = VALUE;
}

void DOFEffectObject::RENDER(FrameBufferObject &FBO, Texture2DObject &COLOR, Texture2DObject &DEPTH)
{
    EFFECTSTART();
    blurPass(FBO, RT0, COLOR, BLUR0, SIZELOCATION0, SIZEVALUE0);
    blurPass(FBO, RT1, RT0.COLOR, BLUR1, SIZELOCATION1, SIZEVALUE1);

    // The result goes to RT. Sharp colour, blur and depth sit on units 0, 1 and 2, matching the
    // samplers createBlend set.
    FBO.BIND(RT);
    DOF.BIND();
    glUniform1fARB(RANGELOCATION, RANGEVALUE);
    glUniform1fARB(FOCUSLOCATION, FOCUSVALUE);
    COLOR.BIND(GL_TEXTURE0_ARB);
    RT1.COLOR.BIND(GL_TEXTURE1_ARB);
    DEPTH.BIND(GL_TEXTURE2_ARB);
    RENDERFULLSCREENQUAD();
    DEPTH.UNBIND();
    RT1.COLOR.UNBIND();
    COLOR.UNBIND();
    DOF.UNBIND();
    FBO.UNBIND(RT);
}

void DOFEffectObject::RENDER(FrameBufferObject &FBO, RenderTargetObject &RTSRC)
{
    RENDER(FBO, RTSRC.COLOR, RTSRC.DEPTH);
}
