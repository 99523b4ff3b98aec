#pragma once
// Scene target plus a bright-pass program that draws it through an exposure curve. Created under the
// fast effects quality (gfx/quality.h) it also draws the bright pass averaged over blocks, for the
// reduced blur targets.
#include "gfx/r2t.h"
#include "gfx/shader.h"

#include <string>

struct ConvolutionTaps;
struct GfxTrace;

struct ExposureObject {
    ShaderProgramObject PROG;
    R2TObject R2T;
    float POWER;
    float EXPOSURE;
    float DOWNSAMPLE;
    int32_t UPOWER;
    int32_t UEXPOSURE;
    int32_t UDOWNSAMPLE;
    // Fast quality only: "exposureBlocks.frag" and its uniform locations (power, exposure, downsample, block).
    ShaderProgramObject PROGBLOCKS{};
    int32_t UBLOCKS[4] = {-1, -1, -1, -1};
    ShaderProgramObject PROGBLOCKSSHARP{};  // with SHARPENED, built on its first use
    std::string SOURCEPATH;                 // of the shader sources

    bool CREATE(GfxTrace *TRACE, const char *PATH, int16_t _WIDTH, int16_t _HEIGHT, bool _DEPTH);
    void BIND();
    void UNBIND();
    void RENDER();
    // Fast quality: the bright pass as RENDER draws it, each pixel of the current target the average
    // of a KX x KY block of it (KX, KY 1 or 2), into a target that much smaller. False (nothing drawn)
    // when the object was created under the full quality.
    bool RENDERBLOCKS(int KX, int KY);
    // Fast quality: RENDERBLOCKS of the picture TAPS' last pass would draw, from its source instead of
    // this object's target (the program is built on first use). False, nothing drawn, when it cannot.
    bool RENDERBLOCKSSHARPENED(const ConvolutionTaps &TAPS, int KX, int KY);
};
