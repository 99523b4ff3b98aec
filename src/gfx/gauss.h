#pragma once
// The blur's arithmetic: how far the iterated 3-tap passes spread a pixel, and the Gaussian that
// stands in for them on a target of reduced size (fast effects quality).

// Linear fetches the Gaussian pass takes at most on each side of its centre tap; the shader's arrays
// hold one more (the centre).
constexpr int GFX_GAUSS_MAX_PAIRS = 24;
// Programs of the Gaussian pass, for kernels of increasing size up to GFX_GAUSS_MAX_PAIRS.
constexpr int GFX_GAUSS_PROGRAMS = 6;

// Variance (pixels squared) of one pass of the 3-tap binomial shaders with a step of STEP pixels:
// 0.375 at the centre and 0.3125 at +-1.2 steps, each outer tap a linear fetch that adds the
// variance f (1 - f) of its two texels (f the fractional part of its distance).
double gfxBinomialPassVariance(double STEP);

// One direction of the Gaussian pass: WEIGHT[0] on the centre texel and WEIGHT[i] on each of the two
// linear fetches at +-OFFSET[i] texels, i = 1 ... PAIRS. The weights sum to 1.
struct GfxGaussKernel {
    int PAIRS;
    float WEIGHT[GFX_GAUSS_MAX_PAIRS + 1];
    float OFFSET[GFX_GAUSS_MAX_PAIRS + 1];
};
// The kernel of variance VARIANCE in texels squared; the identity (no pairs) for VARIANCE <= 0.
// A kernel wider than 2 * GFX_GAUSS_MAX_PAIRS texels each way is cut there.
GfxGaussKernel gfxGaussKernel(double VARIANCE);

// The ROUNDS iterated 3-tap passes of a step of STEP pixels as one kernel, exactly: what an axis kept
// at window size runs instead of them (cut like gfxGaussKernel).
GfxGaussKernel gfxIteratedKernel(double STEP, int ROUNDS);

// Variance in texels squared that the Gaussian on a target FACTOR (1 or about 2) times smaller than the
// window must have so that the whole fast blur spreads as far as the full blur of VARIANCE window
// pixels squared (see gauss.cpp); 0 or less when the reduction alone spreads as far.
double gfxReducedVariance(double VARIANCE, double FACTOR);

// The factor, 1 or 2, by which a blur of VARIANCE window pixels squared may shrink its target along
// one axis: 2 only when the Gaussian left at half size is still wide enough that reading it back with
// linear filtering shows nothing of the coarser grid.
int gfxReduction(double VARIANCE);
