// The show's geometry: curves of the show clock and the cells of the random walks.
#include "show/core/clock.h"
#include "show/core/show_geom.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Curves, Spike1AndSpike11)
{
    struct {
        int time;
        float spike1, spike11;
    } cases[] = {{999, 0, 0}, {1000, 1, 0}, {1200, 0.125f, 45}, {1400, 0, 360}, {9000, 0, 360}, {-5, 0, 0}};
    for (auto c : cases) {
        SHOW_SetClock(c.time);
        EXPECT_NEAR(SPIKE1(1000, 400), c.spike1, 1e-6) << c.time;
        EXPECT_NEAR(SPIKE11(1000, 400), c.spike11, 1e-4) << c.time;
    }
}

TEST(Check, StrictlyInsideACellWithPatternOne)
{
    // KOCKC is global, so it is cleared first; only the centre cell and its -X neighbour are
    // occupied.
    std::memset(KOCKC, 0, sizeof KOCKC);
    KOCKC[1][1][1] = 1;  // the centre cell
    KOCKC[0][1][1] = 1;  // its neighbour on -X
    struct {
        _SNV_VECTOR v;
        float x, y, z;
        bool want;
    } cases[] = {
        {{0, 0, 0, 0}, 0, 0, 0, true},      {{0, 0, 0, 0}, -0.5f, 0, 0, false},
        {{0, 0, 0, 0}, -0.49f, 0, 0, true}, {{0, 0, 0, 0}, -0.51f, 0, 0, true},
        {{-1, 0, 0, 0}, -0.4f, 0, 0, true}, {{0, 0, 0, 0}, -1.5f, 0, 0, false},
        {{0, 0, 0, 0}, 1, 0, 0, false},     {{0.2f, 0.2f, 0, 0}, 0.2f, 0.2f, 0.2f, true},
        {{0, 0, 0, 0}, 0, 0.5f, 0, false},  {{0, 0, 0, 0}, 0, 0, -0.5f, false},
    };
    // The tested point is v plus the offset. Exactly -0.5 is refused, while -0.51 passes because
    // the -X neighbour is occupied. +1, -1.5 and ±0.5 on Y and Z are refused because the cells
    // beyond are empty.
    for (auto c : cases)
        EXPECT_EQ(CHECK(c.v, c.x, c.y, c.z), c.want) << c.v.X + c.x << " " << c.v.Y + c.y << " " << c.v.Z + c.z;
}

}  // namespace
