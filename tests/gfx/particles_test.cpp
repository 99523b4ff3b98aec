// Point generation of the particle object: plain CPU work, no GL context needed.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/rng.h"
#include "gfx/particles.h"

namespace {

PointList generated(uint64_t seed)
{
    ParticlesObject parts{};
    parts.LIST.assign(100, PointObject{});
    parts.COUNT = 99;
    RANDOMIZE(seed);
    parts.GENERATE(10, 20);
    return parts.LIST;
}

bool same(const PointList &a, const PointList &b)
{
    return a.size() == b.size() && !std::memcmp(a.data(), b.data(), a.size() * sizeof(PointObject));
}

TEST(ParticlesGenerate, WritesBelowTheHighestIndexOnly)
{
    ParticlesObject parts{};
    parts.LIST.assign(100, PointObject{});
    parts.COUNT = 99;
    parts.GENERATE(10, 20);
    EXPECT_EQ(parts.LIST[98].A, 1);
    EXPECT_EQ(parts.LIST[99].A, 0);
    EXPECT_FLOAT_EQ(parts.LIST[0].Y, 1);  // theta 0: the pole

    // A list made by size alone holds zeros, as a list of value-made points does.
    PointList zeros;
    zeros.resize(1000);
    const std::vector<char> none(zeros.size() * sizeof(PointObject), 0);
    EXPECT_EQ(std::memcmp(zeros.data(), none.data(), none.size()), 0);

    ParticlesObject empty{};
    empty.COUNT = 0xFFFFFFFFu;  // what an empty creation leaves
    empty.GENERATE(10, 20);     // must not write anywhere
    EXPECT_TRUE(empty.LIST.empty());
}

// Sizes and colours come from the program's generator, so a seed repeats the whole cloud.
TEST(ParticlesGenerate, TheSameSeedGivesTheSamePoints)
{
    PointList a = generated(771), b = generated(771), c = generated(772);
    EXPECT_TRUE(same(a, b));
    EXPECT_FALSE(same(a, c));
    for (size_t i = 0; i < 99; i++) {
        EXPECT_LT(a[i].SIZE, 0.1f) << i;
        EXPECT_LT(a[i].R, 0.5f) << i;
    }
}

}  // namespace
