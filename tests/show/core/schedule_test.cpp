/*
 * Checks the seeded random generator and the show's schedule. For the generator: a seed repeats
 * its sequence, fixed first answers, every draw stays in range, and a chi-square test of spread.
 * For the schedule: which scene entry each pattern maps to, that patterns 0 to 37 each fall in
 * exactly one entry's FIRST..LAST span, and the overlay timings SCHEDULE_Overlays fills in for
 * given times. The scene test turns milliseconds into pattern numbers by integer division by 6857.
 * RANDOMIZE sets shared generator state, so each test seeds it before drawing.
 */
#include "base/rng.h"
#include "show/core/schedule.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

TEST(Random, ReseedRepeats)
{
    // Reseeding with the same value must give the same four draws. A different seed must change
    // the very first draw.
    RANDOMIZE(771);
    std::vector<uint32_t> first;
    for (int i = 0; i < 4; i++)
        first.push_back(RANDOM32());
    RANDOMIZE(771);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(RANDOM32(), first[i]);
    RANDOMIZE(772);
    EXPECT_NE(RANDOM32(), first[0]);
}

TEST(Random, KnownAnswers)
{
    // The seed must match the one the expected values were taken with.
    RANDOMIZE(771);
    uint32_t got[4];
    for (uint32_t &g : got)
        g = RANDOM32();
    // Recorded once from this generator; a change here changes every fixed-seed picture.
    const uint32_t want[4] = {0xfa05f152u, 0x099d9fdbu, 0x5f6708cbu, 0xb3c387a5u};
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(got[i], want[i]) << i;
}

TEST(Random, RangeAndUniformity)
{
    RANDOMIZE(1);
    // 0 and 1 both yield 0, so an empty range gives no error.
    EXPECT_EQ(RANDOM(0), 0u);
    EXPECT_EQ(RANDOM(1), 0u);
    // Every draw must stay below n, up to the full 32-bit range.
    for (uint32_t n : {2u, 3u, 4u, 360u, 2000u, 4000u, 0xFFFFFFFFu}) {
        uint32_t mx = 0;
        for (int i = 0; i < 20000; i++) {
            uint32_t v = RANDOM(n);
            ASSERT_LT(v, n);
            mx = v > mx ? v : mx;
        }
        // Reaching n - 1 is checked only for small n: 20000 draws cannot be expected to hit the
        // top of a range of billions.
        if (n <= 4000) {
            EXPECT_EQ(mx, n - 1) << n;
        }
    }
    // Chi-square of 40 000 draws over 4 values: far below 20 for a fair generator.
    int count[4] = {};
    for (int i = 0; i < 40000; i++)
        count[RANDOM(4)]++;
    double chi = 0;
    for (int c : count)
        chi += (c - 10000.0) * (c - 10000.0) / 10000.0;
    EXPECT_LT(chi, 20.0);
}

TEST(Schedule, SceneAtTime)
{
    struct Case {
        int ms;
        const char *scene;  // null: none
        SHOW_CHAIN chain;
        int start;
    } cases[] = {
        {0, "part01", CHAIN_A, -1},          {13713, "part01", CHAIN_A, -1},      {13714, "part02", CHAIN_A, 20000},
        {20571, "part03", CHAIN_A, 30000},   {27428, "part04", CHAIN_A, 40000},   {34285, "part05", CHAIN_A, 50000},
        {41142, "part06", CHAIN_A, -1},      {68569, "part06", CHAIN_A, -1},      {68570, "part07", CHAIN_B, 100000},
        {95998, "part08", CHAIN_B, -1},      {109712, "part09", CHAIN_B, -1},     {137140, "part10", CHAIN_C, 200000},
        {164568, "part11", CHAIN_D, 240000}, {171425, "part13", CHAIN_D, 250000}, {178282, "part14", CHAIN_D, 260000},
        {185139, "part15", CHAIN_D, 270000}, {191996, "part12", CHAIN_D, 0},      {205710, "part17", CHAIN_D, 0},
        {233138, "part16", CHAIN_D, 340000}, {260565, "part16", CHAIN_D, 340000}, {260566, nullptr, CHAIN_NONE, 0},
        {263999, nullptr, CHAIN_NONE, 0},
    };
    for (const Case &c : cases) {
        // ms / 6857 is the pattern index. 13713 / 6857 = 1 is still part01, 13714 / 6857 = 2 is
        // part02, and 260566 / 6857 = 38 has no entry.
        const SCHEDULE_ENTRY *e = SCHEDULE_Find(c.ms / 6857);
        if (!c.scene) {
            EXPECT_EQ(e, nullptr) << c.ms;
            continue;
        }
        ASSERT_NE(e, nullptr) << c.ms;
        EXPECT_STREQ(e->NAME, c.scene) << c.ms;
        EXPECT_EQ(e->CHAIN, c.chain) << c.ms;
        EXPECT_EQ(e->START, c.start) << c.ms;
    }
}

TEST(Schedule, EveryPatternHasOneScene)
{
    // Indexed by scene number 1 to 17; slot 0 is never checked.
    int seen[18] = {};
    for (int p = 0; p < 38; p++) {
        int hits = 0;
        for (const SCHEDULE_ENTRY &e : SCHEDULE)
            hits += p >= e.FIRST && p <= e.LAST;
        EXPECT_EQ(hits, 1) << p;
        const SCHEDULE_ENTRY *e = SCHEDULE_Find(p);
        ASSERT_NE(e, nullptr);
        char name[8];
        // NAME must be "part" followed by the two-digit SCENE, e.g. SCENE 7 gives "part07".
        std::snprintf(name, sizeof name, "part%02d", e->SCENE);
        EXPECT_STREQ(e->NAME, name);
        seen[e->SCENE] = 1;
    }
    for (int s = 1; s <= 17; s++)
        EXPECT_TRUE(seen[s]) << s;
    // Both ends outside 0 to 37 give null.
    EXPECT_EQ(SCHEDULE_Find(38), nullptr);
    EXPECT_EQ(SCHEDULE_Find(-1), nullptr);
}

TEST(Schedule, OverlayTimes)
{
    OVERLAY_TIMES o;
    SCHEDULE_Overlays(60000, 0.5f, &o);  // a flash starts only after its scene change
    EXPECT_FLOAT_EQ(o.DRUMFLASH, 250);
    EXPECT_EQ(o.FLASHES, 0);
    EXPECT_FALSE(o.VEGEA_ON);

    SCHEDULE_Overlays(150000, 0, &o);  // earlier flashes keep playing at their later times
    // At 150000 ms there are three flashes, listed from the largest value down.
    ASSERT_EQ(o.FLASHES, 3);
    EXPECT_FLOAT_EQ(o.FLASH[0], 90000);
    EXPECT_FLOAT_EQ(o.FLASH[1], 50000);
    EXPECT_FLOAT_EQ(o.FLASH[2], 10000);

    SCHEDULE_Overlays(285000, 0, &o);  // the start of pattern 28 has no flash
    EXPECT_EQ(o.FLASHES, 9);

    // VEGEA is off at 380000 ms and on at 385000 ms.
    SCHEDULE_Overlays(380000, 0, &o);
    EXPECT_FALSE(o.VEGEA_ON);
    SCHEDULE_Overlays(385000, 1, &o);
    EXPECT_TRUE(o.VEGEA_ON);
    EXPECT_FLOAT_EQ(o.VEGEA, 1000);
    EXPECT_EQ(o.FLASHES, 12);
    EXPECT_FLOAT_EQ(o.DRUMFLASH, 1000);
    EXPECT_FLOAT_EQ(o.KERET, 0);
}
