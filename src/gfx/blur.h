#pragma once
// Iterated separable blur: vertical then horizontal pass pairs between two targets; the result
// is always in the first target.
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

    bool CREATE(GfxTrace *TRACE, const char *PATH, int16_t _WIDTH, int16_t _HEIGHT, bool _DEPTH, bool _DEPTHTEXTURE);
    void BIND();
    void UNBIND();  // runs the blur
    void RENDER();
};
