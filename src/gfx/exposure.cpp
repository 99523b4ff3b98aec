/*
 * Builds and drives the bright pass: a render-to-texture scene target whose colour is drawn
 * through an exposure-curve program with power, exposure and downsample uniforms. CREATE must run
 * first, since it sets the three values and caches their locations; RENDER sends them again on
 * each call. Under the fast quality it also builds a block-averaging program. A sharpened variant
 * of that program is compiled from the stored source path on the first RENDERBLOCKSSHARPENED.
 */
#include "gfx/exposure.h"

#include "gfx/convolution.h"
#include "gfx/fsquad.h"
#include "gfx/gfxio.h"
#include "gfx/glapi.h"
#include "gfx/quality.h"

#include <string>

bool ExposureObject::CREATE(GfxTrace *TRACE, const char *PATH, int16_t _WIDTH, int16_t _HEIGHT, bool _DEPTH)
{
    // A null PATH gives sources no prefix. The path is kept so the sharpened program can be built
    // later from the same directory.
    std::string path = PATH ? PATH : "";
    SOURCEPATH = path;
    // The sharpened program was built from the previous path, so it is dropped here and rebuilt on
    // its first use after re-creation.
    if (PROGBLOCKSSHARP.ID)
        PROGBLOCKSSHARP.DESTROY();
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
    // Outside the fast quality any earlier block program is destroyed, so RENDERBLOCKS then sees
    // ID 0 and returns false.
    if (gfxGetQuality() != GFX_QUALITY_FAST) {
        if (PROGBLOCKS.ID)
            PROGBLOCKS.DESTROY();
        return true;
    }
    if (!PROGBLOCKS.CREATE(TRACE, (path + "fs.vert").c_str(), "", (path + "exposureBlocks.frag").c_str()))
        return false;
    PROGBLOCKS.BIND();
    PROGBLOCKS.SETUNIFORM2F("uResolution", R2T.WIDTH, R2T.HEIGHT);
    UBLOCKS[0] = PROGBLOCKS.SETUNIFORM1F("uPower", POWER);
    UBLOCKS[1] = PROGBLOCKS.SETUNIFORM1F("uExposure", EXPOSURE);
    UBLOCKS[2] = PROGBLOCKS.SETUNIFORM1F("uDownSample", DOWNSAMPLE);
    // The block starts at 1 x 1, and RENDERBLOCKS overwrites it on every call.
    UBLOCKS[3] = PROGBLOCKS.SETUNIFORM2F("uBlock", 1, 1);
    PROGBLOCKS.UNBIND();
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

// The state both bright passes start from: the scene target on unit 0.
static void bright_pass_state(const ExposureObject &e)
{
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glBindTexture(GL_TEXTURE_2D, e.R2T.TEXTURECOLOR);
}

void ExposureObject::RENDER()
{
    bright_pass_state(*this);
    PROG.BIND();
    glUniform1fARB(UPOWER, POWER);
    glUniform1fARB(UEXPOSURE, EXPOSURE);
    glUniform1fARB(UDOWNSAMPLE, DOWNSAMPLE);
    gfxDrawScreenQuad();
    PROG.UNBIND();
}

bool ExposureObject::RENDERBLOCKS(int KX, int KY)
{
    if (PROGBLOCKS.ID == 0)
        return false;
    bright_pass_state(*this);
    PROGBLOCKS.BIND();
    glUniform1fARB(UBLOCKS[0], POWER);
    glUniform1fARB(UBLOCKS[1], EXPOSURE);
    glUniform1fARB(UBLOCKS[2], DOWNSAMPLE);
    glUniform2fARB(UBLOCKS[3], KX, KY);
    gfxDrawScreenQuad();
    PROGBLOCKS.UNBIND();
    return true;
}

bool ExposureObject::RENDERBLOCKSSHARPENED(const ConvolutionTaps &TAPS, int KX, int KY)
{
    if (PROGBLOCKS.ID == 0)
        return false;
    if (PROGBLOCKSSHARP.ID == 0 &&
        !PROGBLOCKSSHARP.CREATEDEFINED(nullptr, (SOURCEPATH + "fs.vert").c_str(),
                                       (SOURCEPATH + "exposureBlocks.frag").c_str(), "#define SHARPENED 1"))
        return false;
    bright_pass_state(*this);
    // Unit 0 is still active after bright_pass_state, so this replaces the scene target with the
    // taps' source texture.
    glBindTexture(GL_TEXTURE_2D, TAPS.TEXTURE);
    ShaderProgramObject &p = PROGBLOCKSSHARP;
    p.BIND();
    // This program's uniform locations are not cached, so each one is set by name on every call.
    p.SETUNIFORM2F("uResolution", R2T.WIDTH, R2T.HEIGHT);
    p.SETUNIFORM1F("uPower", POWER);
    p.SETUNIFORM1F("uExposure", EXPOSURE);
    p.SETUNIFORM1F("uDownSample", DOWNSAMPLE);
    p.SETUNIFORM2F("uBlock", KX, KY);
    gfxSendConvolutionTaps(p, TAPS);
    gfxDrawScreenQuad();
    p.UNBIND();
    return true;
}
