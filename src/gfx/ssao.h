#pragma once
// Screen-space ambient occlusion: the occlusion of a rendered picture from its depth, smoothed and
// multiplied into its colour. The result is in RT.
#include "gfx/rendertarget.h"
#include "gfx/shader.h"
#include "gfx/texture2d.h"

#include <cstdint>

struct FrameBufferObject;

struct SSAOEffectObject {
    ShaderProgramObject SSAOPROGRAM;
    ShaderProgramObject SSAOBLURPROGRAM;
    Texture2DObject NOISETEXTURE;  // shared with the texture cache
    RenderTargetObject RTSSAO;
    RenderTargetObject RT;
    int32_t KERNELSIZELOCATION;
    int32_t SCALELOCATION;
    int32_t DELTASIZELOCATION;
    int32_t BLURDEPTHLOCATION;
    float KERNELSIZEVALUE;  // hemisphere radius, fraction of the far plane
    float SCALEVALUE;       // noise tile, pixels
    float DELTASIZEVALUE;   // range check of far occluders
    float BLURDEPTHVALUE;   // depth edge kept by the blur

    // ZNEAR and ZFAR are the planes the depth was rendered with; WIDTH x HEIGHT the picture's size.
    bool CREATE(float ZNEAR, float ZFAR, int16_t WIDTH, int16_t HEIGHT);
    void DESTROY();
    void SETKERNELSIZE(float VALUE);
    void SETSCALE(float VALUE);
    void SETDELTASIZE(float VALUE);
    void SETBLURDEPTH(float VALUE);
    // Reads RTSRC's colour and depth; draws through FBO into RTSSAO and RT.
    void RENDER(FrameBufferObject &FBO, RenderTargetObject &RTSRC);
};
