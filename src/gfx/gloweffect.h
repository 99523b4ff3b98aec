#pragma once
// Glow: a bright pass (optionally into a smaller target), blurred in two passes and added over the
// picture in the caller's framebuffer.
#include "gfx/rendertarget.h"
#include "gfx/shader.h"

#include <cstdint>

struct FrameBufferObject;
struct Texture2DObject;

struct GlowEffectObject {
    ShaderProgramObject EXPOSUREPRG;
    ShaderProgramObject BLUR0;  // vertical
    ShaderProgramObject BLUR1;  // horizontal
    RenderTargetObject RT0;
    RenderTargetObject RT1;
    RenderTargetObject RT;  // bright pass, reduced by DOWN
    float SIZEVALUE0;
    float SIZEVALUE1;
    float POWER;
    float EXPOSURE;
    float DOWNSAMPLE;  // bright-pass threshold
    int32_t SIZELOCATION0;
    int32_t SIZELOCATION1;
    int32_t POWERLOCATION;
    int32_t EXPOSURELOCATION;
    int32_t SIZELOCATION;  // never set
    int32_t DOWNSAMPLELOCATION;

    // WIDTH x HEIGHT picture; the bright pass is DOWN times smaller on each side. Fails, with an error
    // line, for DOWN below 1.
    bool CREATE(int16_t WIDTH, int16_t HEIGHT, int16_t DOWN);
    void DESTROY();
    void SETSIZEVERT(float VALUE);
    void SETSIZEHOR(float VALUE);
    void SETPOWER(float VALUE);
    void SETEXPOSURE(float VALUE);
    void SETDOWNSAMPLE(float VALUE);
    // Draws COLOR with its glow added into the framebuffer that is bound, over its viewport.
    void RENDER(FrameBufferObject &FBO, Texture2DObject &COLOR);
};
