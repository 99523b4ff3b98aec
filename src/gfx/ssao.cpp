/*
 * Runs ambient occlusion as two full-screen passes: the first reads the source depth and a noise
 * image into RTSSAO, the second reads depth, source colour and that occlusion into RT. CREATE
 * builds both programs, sets their fixed uniforms once and keeps the locations of the tunable
 * ones. RENDER sets those again on every call, so the SET methods take effect at the next RENDER.
 */
#include "gfx/ssao.h"

#include "gfx/framebuffer.h"
#include "gfx/fsquad.h"
#include "gfx/glapi.h"
#include "gfx/mlog.h"

namespace {

bool createOcclusion(SSAOEffectObject &e, float ZNEAR, float ZFAR, int16_t WIDTH, int16_t HEIGHT)
{
    ShaderProgramObject &p = e.SSAOPROGRAM;
    if (!p.CREATE(nullptr, "SSAO.vert", "", "SSAO.frag"))
        return false;
    p.BIND();
    // ok is combined after each call, so every uniform is still set when an earlier one is
    // missing.
    bool ok = p.SETUNIFORM1F("znear", ZNEAR) >= 0;
    ok = p.SETUNIFORM1F("zfar", ZFAR) >= 0 && ok;
    ok = p.SETUNIFORM1I("depthTexture", 0) >= 0 && ok;
    ok = p.SETUNIFORM1I("noiseTexture", 1) >= 0 && ok;
    ok = p.SETUNIFORM2F("size", WIDTH, HEIGHT) >= 0 && ok;
    // These locations are kept for RENDER; a reload that moves them leaves RENDER writing to the
    // old locations, which is what gfxShaderReload reports as moved.
    e.KERNELSIZELOCATION = p.SETUNIFORM1F("kernelSize", e.KERNELSIZEVALUE);
    e.SCALELOCATION = p.SETUNIFORM1F("scale", e.SCALEVALUE);
    e.DELTASIZELOCATION = p.SETUNIFORM1F("deltaSize", e.DELTASIZEVALUE);
    p.UNBIND();
    return ok && e.KERNELSIZELOCATION >= 0 && e.SCALELOCATION >= 0 && e.DELTASIZELOCATION >= 0;
}

bool createBlur(SSAOEffectObject &e, float ZNEAR, float ZFAR, int16_t WIDTH, int16_t HEIGHT)
{
    ShaderProgramObject &p = e.SSAOBLURPROGRAM;
    if (!p.CREATE(nullptr, "SSAOBlur.vert", "", "SSAOBlur.frag"))
        return false;
    p.BIND();
    bool ok = p.SETUNIFORM1F("znear", ZNEAR) >= 0;
    ok = p.SETUNIFORM1F("zfar", ZFAR) >= 0 && ok;
    ok = p.SETUNIFORM1I("depthTexture", 0) >= 0 && ok;
    ok = p.SETUNIFORM1I("colorTexture", 1) >= 0 && ok;
    ok = p.SETUNIFORM1I("ssaoTexture", 2) >= 0 && ok;
    ok = p.SETUNIFORM2F("size", WIDTH, HEIGHT) >= 0 && ok;
    e.BLURDEPTHLOCATION = p.SETUNIFORM1F("blurDepth", e.BLURDEPTHVALUE);
    p.UNBIND();
    return ok && e.BLURDEPTHLOCATION >= 0;
}

bool loadNoise(Texture2DObject &noise)
{
    if (noise.LOAD("noise.png"))
        return true;
    MLOGERROR("SSAOEffectObject.Create Error! noise.png");
    return false;
}

}  // namespace

bool SSAOEffectObject::CREATE(float ZNEAR, float ZFAR, int16_t WIDTH, int16_t HEIGHT)
{
    MLOGINFO("SSAOEffectObject.Create");
    MLOGLEVELINC();
    KERNELSIZEVALUE = 0.01f;
    SCALEVALUE = 20;
    DELTASIZEVALUE = 20000;
    BLURDEPTHVALUE = 500;
    // The && chain stops at the first step that fails; pieces made before it stay until DESTROY.
    bool ok = createOcclusion(*this, ZNEAR, ZFAR, WIDTH, HEIGHT) && loadNoise(NOISETEXTURE) &&
              createBlur(*this, ZNEAR, ZFAR, WIDTH, HEIGHT) && RTSSAO.CREATE(WIDTH, HEIGHT) && RT.CREATE(WIDTH, HEIGHT);
    MLOGLEVELDEC();
    return ok;
}

void SSAOEffectObject::DESTROY()
{
    SSAOPROGRAM.DESTROY();
    SSAOBLURPROGRAM.DESTROY();
    // The noise image belongs to the texture cache: deleting it would pull it from its other users.
    NOISETEXTURE.ID = 0;
    RTSSAO.DESTROY();
    RT.DESTROY();
}

void SSAOEffectObject::SETKERNELSIZE(float VALUE)
{
    KERNELSIZEVALUE = VALUE;
}

void SSAOEffectObject::SETSCALE(float VALUE)
{
    SCALEVALUE = VALUE;
}

void SSAOEffectObject::SETDELTASIZE(float VALUE)
{
    DELTASIZEVALUE = VALUE;
}

void SSAOEffectObject::SETBLURDEPTH(float VALUE)
{
    BLURDEPTHVALUE = VALUE;
}

void SSAOEffectObject::RENDER(FrameBufferObject &FBO, RenderTargetObject &RTSRC)
{
    EFFECTSTART();
    // Units match the samplers set in createOcclusion: depth on 0, noise on 1.
    RTSRC.DEPTH.BIND(GL_TEXTURE0_ARB);
    NOISETEXTURE.BIND(GL_TEXTURE1_ARB);
    SSAOPROGRAM.BIND();
    glUniform1fARB(KERNELSIZELOCATION, KERNELSIZEVALUE);
    glUniform1fARB(SCALELOCATION, SCALEVALUE);
    glUniform1fARB(DELTASIZELOCATION, DELTASIZEVALUE);
    FBO.BIND(RTSSAO);
    RENDERFULLSCREENQUAD();
    FBO.UNBIND(RTSSAO);

    // Depth stays on unit 0 for the blur; unit 1 switches from the noise image to the source
    // colour, and unit 2 gets the occlusion.
    FBO.BIND(RT);
    RTSRC.COLOR.BIND(GL_TEXTURE1_ARB);
    RTSSAO.COLOR.BIND(GL_TEXTURE2_ARB);
    SSAOBLURPROGRAM.BIND();
    glUniform1fARB(BLURDEPTHLOCATION, BLURDEPTHVALUE);
    RENDERFULLSCREENQUAD();
    RTSSAO.COLOR.UNBIND();
    RTSRC.COLOR.UNBIND();
    // Texturing is disabled again on units 2, 1 and 0.
    RTSRC.DEPTH.UNBIND();
    SSAOBLURPROGRAM.UNBIND();
    FBO.UNBIND(RT);
}
