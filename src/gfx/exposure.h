#pragma once
// Scene target plus a bright-pass program that draws it through an exposure curve.
#include "gfx/r2t.h"
#include "gfx/shader.h"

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

    bool CREATE(GfxTrace *TRACE, const char *PATH, int16_t _WIDTH, int16_t _HEIGHT, bool _DEPTH);
    void BIND();
    void UNBIND();
    void RENDER();
};
