#include "gfx/gauss.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <vector>

double gfxBinomialPassVariance(double STEP)
{
    const double x = 1.2 * std::fabs(STEP), f = x - std::floor(x);
    return 2 * 0.3125 * (x * x + f * (1 - f));
}

// Below this a 3-tap kernel (a, 1 - 2a, a) gives the variance 2a exactly; above it a sampled
// Gaussian of that variance is within 1 % of it.
static const double SMALL_VARIANCE = 0.5;

// Weights W[0 ... RADIUS] of one side of a symmetric kernel (W[0] the centre) as pairs of linear
// fetches, scaled so that the whole kernel sums to 1; cut at 2 * GFX_GAUSS_MAX_PAIRS texels.
static GfxGaussKernel pair_up(const std::vector<double> &W)
{
    GfxGaussKernel k{};
    const int radius = std::min((int)W.size() - 1, 2 * GFX_GAUSS_MAX_PAIRS);
    auto w = [&](int i) { return i <= radius ? W[i] : 0.0; };
    double sum = W[0];
    for (int i = 1; i <= radius; i++)
        sum += 2 * w(i);
    k.WEIGHT[0] = (float)(W[0] / sum);
    for (int i = 1; i <= radius; i += 2) {
        const double a = w(i), b = w(i + 1);
        if (a + b <= 0)
            continue;
        k.PAIRS++;
        k.WEIGHT[k.PAIRS] = (float)((a + b) / sum);
        k.OFFSET[k.PAIRS] = (float)((i * a + (i + 1) * b) / (a + b));
    }
    return k;
}

// Far beyond the cut: what lies further out no longer flows back within it noticeably.
static const size_t MAX_ITERATED_RADIUS = 8 * GFX_GAUSS_MAX_PAIRS;

GfxGaussKernel gfxIteratedKernel(double STEP, int ROUNDS)
{
    // One pass over texels -p ... p: 0.375 at the centre, 0.3125 each side, split by linear filtering
    // between texels n and n + 1.
    const double x = 1.2 * std::fabs(STEP);
    const int n = (int)std::floor(x), p = n + 1;
    const double f = x - n;
    std::vector<double> pass(2 * p + 1, 0.0);
    pass[p] += 0.375;
    for (int side : {-1, 1}) {
        pass[p + side * n] += 0.3125 * (1 - f);
        pass[p + side * (n + 1)] += 0.3125 * f;
    }
    // Once the spread is far beyond the cut, more rounds only flatten what is cut anyway.
    const double per = gfxBinomialPassVariance(STEP), far = (double)MAX_ITERATED_RADIUS * MAX_ITERATED_RADIUS / 4;
    const int rounds = per <= 0 ? 0 : (int)std::min<double>(ROUNDS, std::ceil(far / per));
    std::vector<double> kernel(1, 1.0);
    for (int r = 0; r < rounds; r++) {
        std::vector<double> next(kernel.size() + 2 * p, 0.0);
        for (size_t i = 0; i < kernel.size(); i++)
            for (size_t j = 0; j < pass.size(); j++)
                next[i + j] += kernel[i] * pass[j];
        // Ends that hold nothing, or lie far beyond the cut, go: the work stays bounded for any count.
        size_t cut = 0;
        while (next.size() - 2 * cut > 1 && (next[cut] < 1e-12 || next.size() / 2 - cut > MAX_ITERATED_RADIUS))
            cut++;
        kernel.assign(next.begin() + (long)cut, next.end() - (long)cut);
        double total = 0;
        for (double w : kernel)
            total += w;
        for (double &w : kernel)
            w /= total;
    }
    const size_t half = kernel.size() / 2;
    return pair_up(std::vector<double>(kernel.begin() + (long)half, kernel.end()));
}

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
    const int radius = (int)std::ceil(3 * std::sqrt(VARIANCE));
    std::vector<double> w(radius + 1);
    for (int i = 0; i <= radius; i++)
        w[i] = std::exp(-0.5 * i * i / VARIANCE);
    return pair_up(w);
}

// A half-size axis spreads at least as far as its block average and read-back (1 pixel squared): a
// lighter blur keeps its axis at window size. The lens dirt's vertical 1.3 pixels is reduced too;
// only pictures that are sharpened hard afterwards show the difference.
static const double MIN_REDUCED_VARIANCE = 0.0;

int gfxReduction(double VARIANCE)
{
    return gfxReducedVariance(VARIANCE, 2) >= MIN_REDUCED_VARIANCE ? 2 : 1;
}

// Both qualities take the bright curve of the same pixels. Full blurs them by VARIANCE. Fast averages
// them over 2 x 2 blocks (variance 0.25 each way), blurs by v texels (v FACTOR^2 pixels), and is read
// back with linear filtering, which spreads 3/16 of a texel squared at a factor of 2 (texel phases
// 1/4 and 3/4). Equal spread:
//   VARIANCE = 0.25 + v FACTOR^2 + 3/16 FACTOR^2.
double gfxReducedVariance(double VARIANCE, double FACTOR)
{
    if (FACTOR <= 1)
        return VARIANCE;  // the same tent before the curve, no read-back spread
    const double f2 = FACTOR * FACTOR;
    return (VARIANCE - 0.25) / f2 - 3.0 / 16;
}
