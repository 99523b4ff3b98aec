#pragma once
// A colour texture and a depth texture of one size: what a FrameBufferObject renders into and what the
// screen-space effects read back.
#include "gfx/texture2d.h"

#include <cstdint>

struct RenderTargetObject {
    int32_t WIDTH;
    int32_t HEIGHT;
    Texture2DObject COLOR;  // RGBA, 8 bits a channel
    Texture2DObject DEPTH;  // 24-bit depth

    // Makes both textures; fails, with an error line, when either cannot be made or the size is
    // not one the driver can hold.
    bool CREATE(int32_t _WIDTH, int32_t _HEIGHT);
    void DESTROY();
    // Viewport of the target; UNBIND restores the caller's.
    void BIND();
    void UNBIND();
};
using RENDERTARGETOBJECTPTR = RenderTargetObject *;
