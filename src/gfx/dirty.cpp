/*
 * Draws bloom through a dirty lens. EXPOSURE takes the scene and its bright part, BLUR spreads
 * that, and a composite program mixes the original on unit 0, the blur on unit 1 and a dirt image
 * on unit 2, scaled by DIRTINESS. UNBIND and the early debugging passes go through shared glow
 * helpers. RENDERSHARPENED is a fast-quality path that folds a convolution's last pass into the
 * bright pass and the composite, with its own program built at first use.
 */
#include "gfx/dirty.h"

#include "gfx/convolution.h"
#include "gfx/fsquad.h"
#include "gfx/glapi.h"
#include "gfx/glow.h"
#include "gfx/renderscale.h"

#include <string>

bool DirtyObject::CREATE(GfxTrace *TRACE, const char *PATH, int16_t WIDTH, int16_t HEIGHT)
{
    std::string path = PATH ? PATH : "";
    // PASS 3 selects the full composite.
    PASS = 3;
    // Captured before BLUR.CREATE, which picks its kind of passes from the same quality;
    // RENDERSHARPENED checks this stored value.
    QUALITY = gfxGetQuality();
    // Dropped on re-create so that it is rebuilt from the new path at first use.
    if (DIRTYSHARP.ID)
        DIRTYSHARP.DESTROY();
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
    // CREATE succeeds only if the dirt image loads as well.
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

// The composite program with SHARPENED, built on first use; null when it does not build.
static ShaderProgramObject *sharpened_composite(DirtyObject &d)
{
    if (d.DIRTYSHARP.ID == 0) {
        const std::string &path = d.EXPOSURE.SOURCEPATH;
        if (!d.DIRTYSHARP.CREATEDEFINED(nullptr, (path + "fs.vert").c_str(), (path + "dirty.frag").c_str(),
                                        "#define SHARPENED 1"))
            return nullptr;
        d.DIRTYSHARP.BIND();
        d.DIRTYSHARP.SETUNIFORM1I("uOrigTexture", 0);
        d.DIRTYSHARP.SETUNIFORM1I("uBlurexture", 1);
        d.DIRTYSHARP.SETUNIFORM1I("uDirtyexture", 2);
        d.DIRTYSHARP.UNBIND();
    }
    return &d.DIRTYSHARP;
}

bool DirtyObject::RENDERSHARPENED(const ConvolutionTaps &TAPS)
{
    // At a render scale the composite spreads the picture over the window: it would sharpen more pixels than the pass.
    if (QUALITY != GFX_QUALITY_FAST || PASS <= 2 || !BLUR.REDUCED || gfxGetRenderScale() < 1)
        return false;
    ShaderProgramObject *composite = sharpened_composite(*this);
    if (!composite)
        return false;
    BLUR.BIND();
    // Each factor is 2 along an axis where the blur target is smaller than the window: a 1280-wide
    // window over a 640-wide target gives kx 2.
    const int kx = BLUR.R2T[0].WIDTH < BLUR.FULLWIDTH ? 2 : 1, ky = BLUR.R2T[0].HEIGHT < BLUR.FULLHEIGHT ? 2 : 1;
    if (!EXPOSURE.RENDERBLOCKSSHARPENED(TAPS, kx, ky)) {
        BLUR.R2T[0].UNBIND();  // nothing drawn yet
        return false;
    }
    // Runs the blur over the bright blocks just drawn; the result ends in BLUR.R2T[0].
    BLUR.UNBIND();
    glDisable(GL_DEPTH_TEST);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    // Unit 0 takes the last pass's source instead of the finished picture, and the composite
    // applies the taps itself.
    glBindTexture(GL_TEXTURE_2D, TAPS.TEXTURE);
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, BLUR.R2T[0].TEXTURECOLOR);
    TEXTURE.BIND(GL_TEXTURE2_ARB);
    composite->BIND();
    // No location is kept for this program, so uDirtiness is set by name on each call.
    composite->SETUNIFORM1F("uDirtiness", DIRTINESS);
    gfxSendConvolutionTaps(*composite, TAPS);
    gfxDrawScreenQuad();
    composite->UNBIND();
    gfxGlowRelease(3);
    return true;
}
