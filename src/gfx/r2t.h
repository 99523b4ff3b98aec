#pragma once
// Off-screen target: a framebuffer with a colour texture and, on request, depth storage.
#include <cstdint>

struct GfxTrace;

struct R2TObject {
    uint32_t FBO;
    uint32_t TEXTURECOLOR;
    uint32_t TEXTUREDEPTH;  // 0 when no depth texture was asked for
    uint32_t DEPTH;         // depth renderbuffer, 0 when not asked for
    int16_t WIDTH;
    int16_t HEIGHT;

    bool CREATE(GfxTrace *TRACE, int16_t _WIDTH, int16_t _HEIGHT, bool _DEPTH, bool _DEPTHTEXTURE);
    bool CHECK(GfxTrace *TRACE, const char *TITLE);
    // Gives the colour texture a new size in place (same texture and framebuffer), as 8-bit RGB or,
    // with HALFFLOAT, as half floats that hold values above 1. For targets without depth storage.
    void RESIZECOLOR(int16_t W, int16_t H, bool HALFFLOAT);
    // Render into the target with its own viewport (the share of the render scale, gfx/renderscale.h);
    // UNBIND restores the caller's viewport.
    void BIND();
    void UNBIND();
    void RENDERQUAD();
};
