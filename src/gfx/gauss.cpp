#include "gfx/gauss.h"

#include <cmath>

double gfxBinomialPassVariance(double STEP)
{
    const double x = 1.2 * std::fabs(STEP), f = x - std::floor(x);
    return 2 * 0.3125 * (x * x + f * (1 - f));
}

// Below this a 3-tap kernel (a, 1 - 2a, a) gives the variance 2a exactly; above it a sampled
// Gaussian of that variance is within 1 % of it.
static const double SMALL_VARIANCE = 0.5;

GfxGaussKernel gfxGaussKernel(double VARIANCE)
{
    GfxGaussKernel k{};
    k.WEIGHT[0] = 1;
    if (!(VARIANCE > 0))
        return k;
    if (VARIANCE < SMALL_VARIANCE) {
        k.PAIRS = 1;
        k.WEIGHT[0] = (float)(1 - VARIANCE);
        k.WEIGHT[1] = (float)(VARIANCE / 2);
        k.OFFSET[1] = 1;
        return k;
    }
    // Texels 1 ... radius each side, taken two at a time by one linear fetch between them.
    const double sigma = std::sqrt(VARIANCE);
    int radius = (int)std::ceil(3 * sigma);
    if (radius > 2 * GFX_GAUSS_MAX_PAIRS)
        radius = 2 * GFX_GAUSS_MAX_PAIRS;
    auto w = [&](int i) { return i <= radius ? std::exp(-0.5 * i * i / VARIANCE) : 0.0; };
    double sum = 1;
    for (int i = 1; i <= radius; i++)
        sum += 2 * w(i);
    k.WEIGHT[0] = (float)(1 / sum);
    for (int i = 1; i <= radius; i += 2) {
        const double a = w(i), b = w(i + 1);
        k.PAIRS++;
        k.WEIGHT[k.PAIRS] = (float)((a + b) / sum);
        k.OFFSET[k.PAIRS] = (float)((i * a + (i + 1) * b) / (a + b));
    }
    return k;
}

// Below this (a Gaussian of 1.5 texels) a half-size blur loses detail the full one keeps: the light
// blur of the lens dirt (1.3 pixels vertically) stays at full size along that axis.
static const double MIN_REDUCED_VARIANCE = 2.25;

int gfxReduction(double VARIANCE)
{
    return gfxReducedVariance(VARIANCE, 2) >= MIN_REDUCED_VARIANCE ? 2 : 1;
}

// Full: the bright curve is taken of a 3 x 3 tent average (variance 0.5 each way), then blurred by
// VARIANCE. Fast: the curve is taken of a 2 x 2 box (0.25) once per reduced texel, blurred by v
// texels (v FACTOR^2 pixels), and read back with linear filtering, which spreads 3/16 of a texel
// squared at a factor of 2 (texel phases 1/4 and 3/4). Equal spread:
//   0.5 + VARIANCE = 0.25 + v FACTOR^2 + 3/16 FACTOR^2.
double gfxReducedVariance(double VARIANCE, double FACTOR)
{
    if (FACTOR <= 1)
        return VARIANCE;  // the same tent before the curve, no read-back spread
    const double f2 = FACTOR * FACTOR;
    return (VARIANCE + 0.25) / f2 - 3.0 / 16;
}
