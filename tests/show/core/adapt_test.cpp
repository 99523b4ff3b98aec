#include "show/core/adapt.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A fake machine: a frame at scale s and quality q costs BASE * s^2 (* FULL_FACTOR at full).
struct Load {
    double base;
    double full_factor = 1.6;
    double cost(const ADAPT_T &a) const
    {
        const double s = ADAPT_Scale(a) / 100.0;
        return base * s * s * (ADAPT_Quality(a) == ADAPT_FULL ? full_factor : 1.0);
    }
};

// Runs FRAMES frames of LOAD, a scene change every SCENE frames (0: none); the number of changes.
int run(ADAPT_T *a, const Load &load, int frames, int scene = 0)
{
    int changes = 0;
    for (int f = 0; f < frames; f++)
        changes += ADAPT_Frame(a, load.cost(*a), scene > 0 && f > 0 && f % scene == 0);
    return changes;
}

struct Level {
    int quality, scale;
};

}  // namespace

TEST(Adapt, Budget)
{
    const struct {
        int hz;
        double ms;
    } cases[] = {{0, 1000.0 / 60}, {-5, 1000.0 / 60}, {60, 1000.0 / 60}, {144, 1000.0 / 60},
                 {50, 20},         {30, 1000.0 / 30}, {24, 1000.0 / 30}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(ADAPT_BudgetMs(c.hz), c.ms) << c.hz;
}

TEST(Adapt, LaddersFollowTheSwitches)
{
    const struct {
        int quality, scale;
        std::vector<Level> ladder;
    } cases[] = {
        {-1, 0, {{ADAPT_FULL, 100}, {ADAPT_FAST, 100}, {ADAPT_FAST, 85}, {ADAPT_FAST, 70}, {ADAPT_FAST, 50}}},
        {ADAPT_FULL, 0, {{ADAPT_FULL, 100}, {ADAPT_FULL, 85}, {ADAPT_FULL, 70}, {ADAPT_FULL, 50}}},
        {ADAPT_FAST, 0, {{ADAPT_FAST, 100}, {ADAPT_FAST, 85}, {ADAPT_FAST, 70}, {ADAPT_FAST, 50}}},
        {-1, 70, {{ADAPT_FULL, 70}, {ADAPT_FAST, 70}}},
        {-1, 72, {{ADAPT_FULL, 70}, {ADAPT_FAST, 70}}},
        {ADAPT_FAST, 50, {{ADAPT_FAST, 50}}},
        {ADAPT_FULL, 100, {{ADAPT_FULL, 100}}},
    };
    for (const auto &c : cases) {
        ADAPT_T a;
        ADAPT_Init(&a, 0, c.quality, c.scale);
        ASSERT_EQ(a.LEVELS, (int)c.ladder.size()) << c.quality << " " << c.scale;
        for (int i = 0; i < a.LEVELS; i++) {
            EXPECT_EQ(a.QUALITY[i], c.ladder[i].quality) << c.quality << " " << c.scale << " level " << i;
            EXPECT_EQ(a.SCALE[i], c.ladder[i].scale) << c.quality << " " << c.scale << " level " << i;
        }
        EXPECT_EQ(a.LEVEL, 0);
    }
}

// Where a steady load settles, with and without scene changes: the best level whose cost fits.
TEST(Adapt, SettlesWhereTheLoadFits)
{
    const double b = 1000.0 / 60;
    const struct {
        const char *what;
        double base;
        int scene;
        Level want;
    } cases[] = {
        {"cheap: full quality at full size", b * 0.3, 0, {ADAPT_FULL, 100}},
        {"cheap, scenes", b * 0.3, 50, {ADAPT_FULL, 100}},
        {"fast fits", b * 0.9, 0, {ADAPT_FAST, 100}},
        {"85 % fits", b * 1.3, 0, {ADAPT_FAST, 85}},
        {"70 % fits, scenes", b * 1.9, 40, {ADAPT_FAST, 70}},
        {"nothing fits: never below 50 %", b * 10, 0, {ADAPT_FAST, 50}},
        {"nothing fits, scenes", b * 10, 30, {ADAPT_FAST, 50}},
    };
    for (const auto &c : cases) {
        ADAPT_T a;
        ADAPT_Init(&a, 0, -1, 0);
        run(&a, Load{c.base}, 2000, c.scene);
        EXPECT_EQ(ADAPT_Quality(a), c.want.quality) << c.what;
        EXPECT_EQ(ADAPT_Scale(a), c.want.scale) << c.what;
    }
}

// Slow frames take quality first, then scale; fast ones give back scale first, then quality.
TEST(Adapt, DownThenBackUp)
{
    ADAPT_T a;
    ADAPT_Init(&a, 0, -1, 0);
    std::vector<Level> seen;
    auto frames = [&](double cost, int n, int scene) {
        for (int f = 0; f < n; f++)
            if (ADAPT_Frame(&a, cost, scene > 0 && f > 0 && f % scene == 0))
                seen.push_back({ADAPT_Quality(a), ADAPT_Scale(a)});
    };
    frames(100, 400, 0);
    frames(1, 2000, 0);
    const std::vector<Level> want = {{ADAPT_FAST, 100}, {ADAPT_FAST, 85}, {ADAPT_FAST, 70},  {ADAPT_FAST, 50},
                                     {ADAPT_FAST, 70},  {ADAPT_FAST, 85}, {ADAPT_FAST, 100}, {ADAPT_FULL, 100}};
    ASSERT_EQ(seen.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) {
        EXPECT_EQ(seen[i].quality, want[i].quality) << i;
        EXPECT_EQ(seen[i].scale, want[i].scale) << i;
    }
}

// Single slow frames (a stutter of the system) change nothing; a sustained load does.
TEST(Adapt, SpikesAreIgnored)
{
    ADAPT_T a;
    ADAPT_Init(&a, 0, -1, 0);
    int changes = 0;
    for (int f = 0; f < 1000; f++)
        changes += ADAPT_Frame(&a, f % 5 == 0 ? 80 : 5, f % 100 == 0 && f > 0);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(ADAPT_Scale(a), 100);
    EXPECT_EQ(ADAPT_Quality(a), ADAPT_FULL);
}

// Within a scene a change waits for a sustained load; a scene change makes it at once.
TEST(Adapt, ChangesWaitForSceneChanges)
{
    ADAPT_T a;
    ADAPT_Init(&a, 0, -1, 0);
    for (int f = 0; f < ADAPT_MIN_FRAMES + 1; f++)
        EXPECT_FALSE(ADAPT_Frame(&a, 40, false)) << f;
    EXPECT_TRUE(ADAPT_Frame(&a, 40, true));
    for (int f = 1; f < ADAPT_DOWN_FRAMES; f++)
        EXPECT_FALSE(ADAPT_Frame(&a, 40, false)) << f;
    EXPECT_TRUE(ADAPT_Frame(&a, 40, false));
}

// A steady load near a threshold, either side of it: the level settles and stays, with scene changes
// or without, whether the machine's full/fast ratio is the one the controller assumes or not.
TEST(Adapt, NoOscillationNearAThreshold)
{
    const double b = 1000.0 / 60;
    for (double factor : {1.0, 1.2, 1.6, 2.5})
        for (double edge : {0.97, 0.99, 1.01, 1.03})
            for (int scene : {0, 25, 300}) {
                ADAPT_T a;
                ADAPT_Init(&a, 0, -1, 0);
                // At 85 % the cost sits right at the budget.
                const Load load{b * edge / (0.85 * 0.85), factor};
                run(&a, load, 1000, scene);
                const int later = run(&a, load, 3000, scene);
                EXPECT_EQ(later, 0) << "factor " << factor << " edge " << edge << " scene " << scene;
            }
}

// The fixed settings hold whatever the load.
TEST(Adapt, FixedSettingsHold)
{
    const struct {
        int quality, scale;
        double base;
        Level want;
    } cases[] = {
        {ADAPT_FULL, 100, 500, {ADAPT_FULL, 100}},
        {ADAPT_FAST, 100, 500, {ADAPT_FAST, 100}},
        {ADAPT_FULL, 0, 500, {ADAPT_FULL, 50}},
        {-1, 85, 500, {ADAPT_FAST, 85}},
        {-1, 85, 1, {ADAPT_FULL, 85}},
    };
    for (const auto &c : cases) {
        ADAPT_T a;
        ADAPT_Init(&a, 0, c.quality, c.scale);
        run(&a, Load{c.base}, 2000, 100);
        EXPECT_EQ(ADAPT_Quality(a), c.want.quality) << c.quality << " " << c.scale;
        EXPECT_EQ(ADAPT_Scale(a), c.want.scale) << c.quality << " " << c.scale;
    }
}
