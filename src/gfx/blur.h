#pragma once
// Iterated separable blur: vertical then horizontal pass pairs between two targets; the result
// is always in the first target. Created under the fast effects quality (gfx/quality.h) and without
// depth, the passes are one Gaussian per axis that spreads as far in window pixels, on targets half
// the size along each axis whose blur is wide enough (gfxReduction; sized at BIND). The owner draws
// into the smaller target averaged over blocks (ExposureObject::RENDERBLOCKS) and reads it back with
// linear filtering.
#include "gfx/fsquad.h"
#include "gfx/gauss.h"
#include "gfx/r2t.h"
#include "gfx/shader.h"

#include <string>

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
    // Full quality: passes only over the box of lit pixels, found by a read-back (on a software
    // rasteriser), and the runs left before the picture to blur is read back again.
    bool LITBOX = false;
    int UNCHECKED = 0;
    // Fast quality only: the window size the blur is measured in, and the Gaussian programs for
    // kernels of up to 2, 3, 4, 8, 14 and 24 pairs with their locations of "uStep", "uWeight", "uOffset".
    bool REDUCED = false;
    int16_t FULLWIDTH = 0;
    int16_t FULLHEIGHT = 0;
    ShaderProgramObject GAUSSSHADER[GFX_GAUSS_PROGRAMS]{};
    int32_t GAUSSLOC[GFX_GAUSS_PROGRAMS][3] = {};
    std::string SOURCEPATH;  // of the shader sources, for the programs built at their first use

    bool CREATE(GfxTrace *TRACE, const char *PATH, int16_t _WIDTH, int16_t _HEIGHT, bool _DEPTH, bool _DEPTHTEXTURE);
    // Fast quality: builds Gaussian program P (0 .. GFX_GAUSS_PROGRAMS - 1) unless built already. A
    // program that does not build is a fatal error. False when it is not there (or P is out of range,
    // or the object is not of the fast quality).
    bool GAUSSPROGRAM(int P);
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
