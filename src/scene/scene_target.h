// An off-screen picture for the scene renderer: colour, and depth with stencil for the shadow
// volumes. Its RT is an ordinary render target, so the screen-space effects read it as it is.
#pragma once

#include <cstdint>

#include "gfx/rendertarget.h"

struct SceneTargetObject {
    RenderTargetObject RT;  // COLOR RGBA; DEPTH 24-bit depth with 8-bit stencil
    uint32_t FRAMEBUFFERID;

    // Fails, with an error line, for a size or format the driver cannot hold.
    bool CREATE(int32_t WIDTH, int32_t HEIGHT);
    void DESTROY();
    // Draws into the target with its viewport; UNBIND restores the viewport and framebuffer 0.
    void BIND();
    void UNBIND();
    // The picture, RGB, rows top first.
    void READ(uint8_t *RGB);
};
