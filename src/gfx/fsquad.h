#pragma once
// Copies the texture bound on unit 0 over the current viewport.
#include "gfx/shader.h"

struct GfxTrace;

struct FSQuadObject {
    ShaderProgramObject SHADER;

    bool CREATE(GfxTrace *TRACE, const char *PATH);
    void RENDER();
};

// The full-screen quad every post-processing pass draws: positions only, whatever the matrices.
void gfxDrawScreenQuad();
