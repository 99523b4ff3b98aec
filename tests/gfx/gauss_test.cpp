// The fast quality's blur arithmetic: the spread of the iterated 3-tap passes, the kernels that stand
// in for them, and the automatic choice of quality.
#include "gfx/gauss.h"
#include "gfx/quality.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

double sum(const GfxGaussKernel &k)
{
    double s = k.WEIGHT[0];
    for (int i = 1; i <= k.PAIRS; i++)
        s += 2 * k.WEIGHT[i];
    return s;
}

// Second moment of the kernel in texels squared; a linear fetch between texels n and n + 1 adds f (1 - f).
double variance(const GfxGaussKernel &k)
{
    double v = 0;
    for (int i = 1; i <= k.PAIRS; i++) {
        const double x = k.OFFSET[i], f = x - std::floor(x);
        v += 2 * k.WEIGHT[i] * (x * x + f * (1 - f));
    }
    return v;
}

}  // namespace

// The glow (6.711 / 0.45 over 22 rounds) and the lens dirt (1 / 1 over 4 rounds) at 16:9: the vertical
// program steps by size x height / width pixels, the horizontal one by size x width / height.
TEST(GaussBlur, IteratedPassesSpreadAsDerived)
{
    const double aspect = 16.0 / 9;
    struct Case {
        const char *what;
        double step;
        int rounds;
        double sigma;
    } cases[] = {
        {"glow vertical", 6.711 / aspect, 22, 16.90},
        {"glow horizontal", 0.45 * aspect, 22, 3.63},
        {"dirt vertical", 1 / aspect, 4, 1.30},
        {"dirt horizontal", 1 * aspect, 4, 3.42},
    };
    for (const Case &c : cases) {
        const double v = c.rounds * gfxBinomialPassVariance(c.step);
        EXPECT_NEAR(std::sqrt(v), c.sigma, 0.01) << c.what;
        // The exact iterated kernel has the same spread (when it is not cut).
        GfxGaussKernel k = gfxIteratedKernel(c.step, c.rounds);
        EXPECT_NEAR(sum(k), 1, 1e-5) << c.what;
        if (k.PAIRS < GFX_GAUSS_MAX_PAIRS)
            EXPECT_NEAR(variance(k), v, 0.01 * v) << c.what;
    }
    // Whole steps: the taps fall between texels 1 and 2, the binomial 1-4-6-4-1 of variance 1.
    EXPECT_NEAR(gfxBinomialPassVariance(1), 1, 1e-12);
    EXPECT_NEAR(gfxBinomialPassVariance(-1), 1, 1e-12);
}

TEST(GaussBlur, KernelsSumToOneWithTheAskedVariance)
{
    for (double v : {0.1, 0.3, 0.49, 0.5, 1.0, 2.98, 3.17, 20.0, 71.3}) {
        GfxGaussKernel k = gfxGaussKernel(v);
        EXPECT_NEAR(sum(k), 1, 1e-5) << v;
        EXPECT_NEAR(variance(k), v, 0.02 * v) << v;
        EXPECT_LE(k.PAIRS, GFX_GAUSS_MAX_PAIRS) << v;
        for (int i = 1; i <= k.PAIRS; i++)
            EXPECT_GT(k.OFFSET[i], k.OFFSET[i - 1]) << v << " pair " << i;
    }
    // Nothing to spread, or a variance that is no number: the identity.
    for (double v : {0.0, -3.0, std::nan("")}) {
        GfxGaussKernel k = gfxGaussKernel(v);
        EXPECT_EQ(k.PAIRS, 0);
        EXPECT_EQ(k.WEIGHT[0], 1);
    }
    // Far too wide: cut, still normalised, never beyond the shader's arrays.
    GfxGaussKernel wide = gfxGaussKernel(1e6);
    EXPECT_EQ(wide.PAIRS, GFX_GAUSS_MAX_PAIRS);
    EXPECT_NEAR(sum(wide), 1, 1e-5);
    GfxGaussKernel many = gfxIteratedKernel(3, 1000000);
    EXPECT_LE(many.PAIRS, GFX_GAUSS_MAX_PAIRS);
    EXPECT_NEAR(sum(many), 1, 1e-5);
    EXPECT_EQ(gfxIteratedKernel(0, 1000000).PAIRS, 0);
}

// Half size: the 2 x 2 average of the bright pass, the reduced Gaussian and the linear read-back
// together spread as far as the full blur; a blur lighter than the average and read-back keeps its
// axis full.
TEST(GaussBlur, ReductionKeepsTheSpreadInWindowPixels)
{
    for (double full : {1.0, 1.69, 11.67, 13.2, 285.6}) {
        const double v = gfxReducedVariance(full, 2);
        EXPECT_NEAR(0.25 + 4 * v + 0.75, full, 1e-9) << full;
        EXPECT_EQ(gfxReduction(full), 2) << full;
    }
    EXPECT_EQ(gfxReducedVariance(1.69, 1), 1.69);
    EXPECT_EQ(gfxReduction(0.99), 1);
    EXPECT_EQ(gfxReduction(0), 1);
}

TEST(Quality, SoftwareRenderersChooseFast)
{
    struct Case {
        const char *renderer;
        GfxQuality want;
        const char *match;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", GFX_QUALITY_FAST, "llvmpipe"},
        {"Gallium 0.4 on softpipe", GFX_QUALITY_FAST, "softpipe"},
        {"Software Rasterizer (swrast)", GFX_QUALITY_FAST, "swrast"},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", GFX_QUALITY_FULL, nullptr},
        {"", GFX_QUALITY_FULL, nullptr},
        {nullptr, GFX_QUALITY_FULL, nullptr},
    };
    for (const Case &c : cases) {
        const char *match = "unset";
        EXPECT_EQ(gfxQualityForRenderer(c.renderer, &match), c.want) << (c.renderer ? c.renderer : "null");
        EXPECT_TRUE(c.match ? match && std::strcmp(match, c.match) == 0 : match == nullptr);
    }
    GfxQuality q = GFX_QUALITY_FULL;
    EXPECT_TRUE(gfxQualityParse("FAST", &q));
    EXPECT_EQ(q, GFX_QUALITY_FAST);
    EXPECT_TRUE(gfxQualityParse("full", &q));
    EXPECT_EQ(q, GFX_QUALITY_FULL);
    for (const char *bad : {"", "medium", "fastest", static_cast<const char *>(nullptr)}) {
        EXPECT_FALSE(gfxQualityParse(bad, &q));
        EXPECT_EQ(q, GFX_QUALITY_FULL);
    }
}
