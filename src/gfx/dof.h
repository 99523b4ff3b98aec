#pragma once
// Depth of field: the picture blurred in two passes and blended with the sharp one by distance
// from the focus plane. The result is in RT.
#include "gfx/rendertarget.h"
#include "gfx/shader.h"

#include <cstdint>

struct FrameBufferObject;
struct Texture2DObject;

struct DOFEffectObject {
    ShaderProgramObject BLUR0;  // vertical
    ShaderProgramObject BLUR1;  // horizontal
    ShaderProgramObject DOF;
    RenderTargetObject RT0;
    RenderTargetObject RT1;
    RenderTargetObject RT;
    int32_t SIZELOCATION0;
    int32_t SIZELOCATION1;
    float SIZEVALUE0;  // blur widths, texture coordinates
    float SIZEVALUE1;
    int32_t RANGELOCATION;
    float RANGEVALUE;  // full blur 1 / RANGE away from the focus (depth 0 at znear, 1 at zfar)
    int32_t FOCUSLOCATION;
    float FOCUSVALUE;

    bool CREATE(float ZNEAR, float ZFAR, int16_t WIDTH, int16_t HEIGHT);
    void DESTROY();
    void SETRANGE(float VALUE);
    void SETFOCUS(float VALUE);
    void SETSIZE0(float VALUE);
    void SETSIZE1(float VALUE);
    void RENDER(FrameBufferObject &FBO, Texture2DObject &COLOR, Texture2DObject &DEPTH);
    void RENDER(FrameBufferObject &FBO, RenderTargetObject &RTSRC);
};
