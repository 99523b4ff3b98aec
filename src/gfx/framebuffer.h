#pragma once
// A framebuffer with colour and depth renderbuffers, optionally multisampled, that renders into the
// textures of a RenderTargetObject: they are attached on BIND, and multisampled rendering is resolved
// into them on UNBIND.
#include "gfx/renderbuffer.h"

#include <cstdint>

struct RenderTargetObject;

struct FrameBufferObject {
    uint32_t FRAMEBUFFERID;
    int16_t SAMPLES;  // 0 or less: no multisampling
    RenderBufferObject COLORBUFFER;
    RenderBufferObject DEPTHBUFFER;
    uint32_t RESOLVEFRAMEBUFFERID;  // only with multisampling
    RenderBufferObject RESOLVECOLORBUFFER;

    // Releases what it held, then makes WIDTH x HEIGHT buffers, which must cover every target it renders
    // into when multisampled. _SAMPLES above what the driver offers is lowered to its maximum; a driver
    // without multisampling gets single-sample buffers (logged).
    bool CREATE(int32_t WIDTH, int32_t HEIGHT, int16_t _SAMPLES);
    void DESTROY();
    // Renders into RT (cleared) with RT's viewport; UNBIND resolves, restores the viewport and
    // leaves framebuffer 0 bound.
    void BIND(RenderTargetObject &RT);
    void UNBIND(RenderTargetObject &RT);
};
