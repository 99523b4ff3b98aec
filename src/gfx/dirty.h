#pragma once
// Light blooming through a dirty lens: bright pass, blur, then a composite with a dirt image.
#include "gfx/blur.h"
#include "gfx/exposure.h"
#include "gfx/quality.h"
#include "gfx/shader.h"
#include "gfx/texture2d.h"

struct ConvolutionTaps;
struct GfxTrace;

struct DirtyObject {
    ExposureObject EXPOSURE;
    BlurObject BLUR;
    ShaderProgramObject DIRTY;
    ShaderProgramObject DIRTYSHARP{};  // with SHARPENED, built on its first use
    int32_t UDIRTINESS;
    float PASS;  // <= 1 bright pass, <= 2 blurred bright pass, above: composite
    Texture2DObject TEXTURE;
    float DIRTINESS;
    GfxQuality QUALITY = GFX_QUALITY_FULL;  // the effects quality at CREATE, which its blur follows

    bool CREATE(GfxTrace *TRACE, const char *PATH, int16_t WIDTH, int16_t HEIGHT);
    void BIND();
    void UNBIND();
    void RENDER();
    // Fast quality, in place of BIND, drawing TAPS' last pass, UNBIND and RENDER: the bright pass and
    // the composite draw that pass themselves from its source, one window-sized pass fewer. False,
    // nothing drawn, when it cannot (full quality, a debugging PASS, a program that does not build) or
    // should not (a render scale below 1, where the composite covers more pixels than the pass).
    bool RENDERSHARPENED(const ConvolutionTaps &TAPS);
};
