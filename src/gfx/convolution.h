#pragma once
// Nine-tap filter run any number of times, ping-ponging between two targets of one size.
#include "gfx/fsquad.h"
#include "gfx/r2t.h"
#include "gfx/shader.h"

struct GfxTrace;

enum {
    CONV_SHARPEN = 1,
    CONV_LAPLACEN1 = 2,
    CONV_LAPLACEN2 = 3,
    CONV_SOBEL1 = 4,
    CONV_SOBEL2 = 5,
    CONV_SOBEL3 = 6,
    CONV_SOBEL4 = 7,
    CONV_GAUSSIAN = 8,
    CONV_MEAN = 9,
    CONV_EMBOSS = 10,
    CONV_MASSLEFT = 11,
};

typedef float TKernel[9];
typedef float TOffset[9][2];

extern const TOffset MATRIX;
extern const TOffset VECTORRIGHT;

// What the last pass of a run reads and how: for a pass of another effect that draws it itself
// (SHARPENED in its shader) instead of reading the pass's result.
struct ConvolutionTaps {
    uint32_t TEXTURE;  // the target the last pass reads
    TKernel KERNEL;
    TOffset OFFSET;
    float TEXEL[2];  // the radius in texture coordinates, as the passes take it
    float SUM;
};

struct ConvolutionObject {
    ShaderProgramObject PROG;
    FSQuadObject FSQUAD;
    R2TObject R2T[2];
    float ITERATION;  // passes, rounded when used
    float MODE;       // kernel selector, rounded when used
    float SUM;
    float RADIUS;
    TKernel KERNEL;
    TOffset OFFSET;
    int32_t SUMLOC;
    int32_t RADIUSLOC;
    int32_t KERNELLOC;
    int32_t OFFSETLOC;
    long PASSES = 0;                    // passes of the last UNBIND: none when they would leave the picture as it is
    float SUMSENT = 1, RADIUSSENT = 0;  // the sum and radius (in target pixels) of the last UNBIND

    bool CREATE(GfxTrace *TRACE, const char *PATH, int16_t _WIDTH, int16_t _HEIGHT, int16_t _MODE);
    void INIT(bool PARAM);
    void BIND();
    // Whether the passes would leave the picture as it is: radius 0 and the weights summing to SUM.
    bool IDENTITY() const;
    // Runs all passes but the last, or none when they are an identity (radius 0, weights summing to SUM).
    void UNBIND();
    // Draws the last pass (or the picture itself when there is none) into the current target.
    void RENDER();
    // After UNBIND: the last pass for another program to draw, when there is one (false for none).
    bool LASTTAPS(ConvolutionTaps *OUT) const;
    // RENDER for a viewport larger than the scaled targets (the window at a render scale below 1): the
    // last pass at the scaled size into the target it leaves free, then that spread over the
    // viewport by one linear copy, so that the nine taps run on the scaled pixels only. The caller's
    // framebuffer stays bound.
    void RENDERSCALED();
};

// Sets the bound program P's uniforms "kernel", "offset", "texel" and "sum" to TAPS.
void gfxSendConvolutionTaps(ShaderProgramObject &P, const ConvolutionTaps &TAPS);
