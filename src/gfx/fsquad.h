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

// Pixels of the viewports the screen quads of gfxDrawScreenQuad covered since the last reset, while
// counting is on (off until gfxCountScreenPasses(true)); the bench divides them by the window's.
void gfxCountScreenPasses(bool ON);
long long gfxScreenPassPixels();
void gfxResetScreenPassPixels();

// The same quad with texture coordinates (0, 0) at (-1, -1) to (1, 1) at (1, 1).
void RENDERFULLSCREENQUAD();
// The quad with positions only.
void RENDERFULLSCREENQUADMINIMAL();
// State every screen-space effect starts from: identity projection, modelview and texture matrices
// (the texture matrix stays current), 2D texturing on, no depth test, blending or lighting, white.
void EFFECTSTART();
