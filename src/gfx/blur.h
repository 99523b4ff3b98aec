#pragma once
// Iterated separable blur: vertical then horizontal pass pairs between two targets; the result
// is always in the first target. Created under the fast effects quality (gfx/quality.h) and without
// depth, the passes are one Gaussian per axis that spreads as far in window pixels, on targets half
// the size along each axis whose blur is wide enough (gfxReduction; sized at BIND). The owner draws
// into the smaller target averaged over blocks (ExposureObject::RENDERBLOCKS) and reads it back with
// linear filtering.
#include "gfx/fsquad.h"
#include "gfx/r2t.h"
#include "gfx/shader.h"

struct GfxTrace;

struct BlurObject {
    ShaderProgramObject BLURVERTSHADER;
    ShaderProgramObject BLURHORIZSHADER;
    FSQuadObject FSQUAD;
    R2TObject R2T[2];
    float SIZEVERT;
    float SIZEHORIZ;
    float ITERATION;  // pass pairs, rounded when used
    int32_t SIZEVERTLOC;
    int32_t SIZEHORIZLOC;
    // Fast quality only: the Gaussian program and the window size the blur is measured in.
    bool REDUCED = false;
    int16_t FULLWIDTH = 0;
    int16_t FULLHEIGHT = 0;
    ShaderProgramObject GAUSSSHADER{};
    int32_t GAUSSSTEPLOC = -1;
    int32_t GAUSSPAIRSLOC = -1;
    int32_t GAUSSWEIGHTLOC = -1;
    int32_t GAUSSOFFSETLOC = -1;

    bool CREATE(GfxTrace *TRACE, const char *PATH, int16_t _WIDTH, int16_t _HEIGHT, bool _DEPTH, bool _DEPTHTEXTURE);
    void BIND();    // fast quality: first fits the targets to the current sizes
    void UNBIND();  // runs the blur
    // Step of one pass in window pixels, vertically and horizontally, with the current sizes.
    double STEPVERT() const;
    double STEPHORIZ() const;
    // Variance in window pixels squared that the iterated passes spread a pixel over, vertically
    // and horizontally, with the current sizes and iteration count.
    double VARIANCEVERT() const;
    double VARIANCEHORIZ() const;
    void RENDER();
};
