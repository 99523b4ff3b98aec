#pragma once
// Radial blur toward a screen point (god rays): bright areas streak away from it.
#include "gfx/shader.h"

#include <cstdint>

struct RenderTargetObject;

struct VolumetricEffectObject {
    ShaderProgramObject RADIALBLUR;
    float OFFSETX;  // centre, texture coordinates
    float OFFSETY;
    int32_t OFFSETLOCATION;

    bool CREATE();
    void DESTROY();
    void SETOFFSET(float X, float Y);
    // Draws RTBLUR's colour, blurred, into the framebuffer that is bound.
    void RENDER(RenderTargetObject &RTBLUR);
};
