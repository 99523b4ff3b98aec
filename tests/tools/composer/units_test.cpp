// Unit tests of the composer's parts: score data, event list, level tracks, effects, master bus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "events.h"
#include "fx.h"
#include "levels.h"
#include "mixer.h"
#include "score.h"
#include "audio/spikes.h"

using namespace cmp;

namespace {

// Tests the composer's parts on their own: score timing against SYNC_SPIKES, grid arithmetic, how
// events_build orders, pads and thins notes to a fixed count, the level tracks' window and
// quantising, loudness and limiting on the master bus, and the delay tap. The note helper builds a
// 24-tick note at velocity 100, so cases differ only in tick, stem and key.
Note note(int64_t tick, int stem, int key = 60)
{
    Note n{};
    n.tick = tick;
    n.len = 24;
    n.stem = (uint8_t)stem;
    n.key = (uint8_t)key;
    n.vel = 100;
    return n;
}

TEST(ComposerScore, SpikesMatchTheShowsTableAndCarryWubStabsOfTheirWidth)
{
    const auto &spikes = score_spikes();
    ASSERT_EQ(spikes.size(), std::size(SYNC_SPIKES));
    // back in ms: patterns of 6857 ms, rows of 107.14 ms
    for (size_t i = 0; i < spikes.size(); i++) {
        // Position = pattern * 6857 + row * 6857 / 64. Pattern 2, row 32 gives 13714 + 3428.5 =
        // 17142.5 ms, and the 1 ms tolerance absorbs rounding.
        double ms = 6857.0 * spikes[i].pattern + 6857.0 / 64.0 * spikes[i].row;
        EXPECT_NEAR(ms, SYNC_SPIKES[i].START, 1.0) << i;
    }
    std::vector<Note> notes = score_build();
    for (const Spike &s : spikes) {
        // Each spike must have a wub note starting exactly on its row and lasting its width in
        // rows of 24 ticks.
        int64_t tick = tick_of_row(row_at(s.pattern, s.row));
        auto it =
            std::find_if(notes.begin(), notes.end(), [&](const Note &n) { return n.stem == kWub && n.tick == tick; });
        ASSERT_NE(it, notes.end()) << "no stab at pattern " << s.pattern << " row " << s.row;
        EXPECT_EQ(it->len, s.width * 24);
    }
    EXPECT_EQ(std::count_if(notes.begin(), notes.end(), [](const Note &n) { return n.stem == kWub; }), 52);
}

TEST(ComposerScore, NotesAreSortedOnTheGridAndImpactsMarkTheSceneChanges)
{
    std::vector<Note> notes = score_build();
    ASSERT_FALSE(notes.empty());
    for (size_t i = 0; i < notes.size(); i++) {
        const Note &n = notes[i];
        ASSERT_GE(n.tick, 0);
        ASSERT_LT(n.stem, kStems);
        ASSERT_GT(n.len, 0);
        if (i) {
            // Notes are sorted by tick, with equal ticks allowed.
            ASSERT_LE(notes[i - 1].tick, n.tick);
        }
        if (n.stem == kKick) {
            // A sixteenth is 24 ticks, so every kick tick must be a multiple of 24.
            EXPECT_EQ(n.tick % 24, 0) << "kick off the sixteenth grid";
        }
        EXPECT_LT(tick_to_sample(n.tick), kLength);
    }
    // Each flash pattern needs a crash note of kind kImpact exactly on its row 0.
    for (int p : score_flash_patterns()) {
        int64_t tick = tick_of_row(row_at(p, 0));
        EXPECT_TRUE(std::any_of(notes.begin(), notes.end(),
                                [&](const Note &n) { return n.stem == kCrash && n.kind == kImpact && n.tick == tick; }))
            << "no impact at pattern " << p;
    }
}

TEST(ComposerScore, GridArithmeticIsSampleExact)
{
    // One row is 4725 samples and 64 rows make 302400 samples, which is 107.14 ms and 6857.14 ms
    // at 44100 Hz.
    EXPECT_EQ(row_to_sample(1), 4725);
    EXPECT_EQ(row_to_sample(row_at(1, 0)), 302400);
    EXPECT_EQ(tick_to_sample(24), 4725);
    EXPECT_EQ(tick_to_sample(24 * 64 * 38), 38 * 302400);
    // 12 ticks are 2362.5 samples, which rounds up to 2363.
    EXPECT_EQ(tick_to_sample(12), 2363);  // a thirty-second rounds to the nearest sample
}

TEST(ComposerEvents, PadsShortScoresAndDropsLeastImportantTracksFirst)
{
    struct Case {
        const char *what;
        std::vector<Note> notes;
        int count;
        int expect_notes;
        std::vector<int> dropped;
    };
    // busy holds ten notes: six shaker notes at ticks 100 down to 95, three snare notes at 50 to
    // 52, and one kick at 7.
    std::vector<Note> busy;
    for (int i = 0; i < 6; i++)
        busy.push_back(note(100 - i, kShaker));
    for (int i = 0; i < 3; i++)
        busy.push_back(note(50 + i, kSnare));
    busy.push_back(note(7, kKick));
    // With 5 slots, 2 notes are padded with 3 non-note events. With 6 slots, dropping the shaker's
    // 6 notes leaves exactly 4. With 3 slots, tracks are dropped in the listed order until only
    // the 3 snare notes remain. That list includes tracks with no notes here, so dropped_tracks
    // reports every track tried.
    const Case cases[] = {
        {"short score is padded", {note(30, kKick), note(10, kSnare)}, 5, 2, {}},
        {"shaker goes first", busy, 6, 4, {kShaker}},
        {"only the snare survives",
         busy,
         3,
         3,
         {kShaker, kHats, kPercBus, kPerc, kArpB, kArpA, kBass, kSub, kPad, kRiser, kCrash, kLead, kWub, kKick}},
    };
    for (const Case &c : cases) {
        EventList ev = events_build(c.notes, c.count);
        ASSERT_EQ((int)ev.events.size(), c.count) << c.what;
        EXPECT_EQ(ev.notes, c.expect_notes) << c.what;
        EXPECT_EQ(ev.dropped_tracks, c.dropped) << c.what;
        for (size_t i = 1; i < ev.events.size(); i++)
            EXPECT_LE(ev.events[i - 1].time, ev.events[i].time) << c.what;
        for (int i = 0; i < c.count; i++)
            EXPECT_EQ(ev.events[(size_t)i].type, i < c.expect_notes ? 1 : 0) << c.what;
    }
}

TEST(ComposerEvents, TiesKeepScoreOrderSoTheLastNoteInTheFileWins)
{
    // Two snares share tick 48, in score order key 38 then key 40. The sort must keep that order.
    std::vector<Note> notes = {note(48, kSnare, 38), note(48, kSnare, 40), note(24, kSnare, 37)};
    // Four slots for three notes add one padding event, which the test expects at the last note's
    // time, 48.
    EventList ev = events_build(notes, 4);
    ASSERT_EQ(ev.notes, 3);
    EXPECT_EQ(ev.events[0].param1, 37);
    EXPECT_EQ(ev.events[1].param1, 38);
    EXPECT_EQ(ev.events[2].param1, 40);
    EXPECT_EQ(ev.events[3].type, 0);
    EXPECT_EQ(ev.events[3].time, 48);
}

TEST(ComposerLevels, EntryNCoversTheWindowEndingAtItsBlockEnd)
{
    Stereo s;
    // Ten blocks of 441 samples, one per 10 ms entry at 44100 Hz.
    s.resize(441 * 10);
    // a burst early in block 5: entries 0..4 stay silent, 5 and 6 (window 1024) see it, 7 no longer
    for (size_t i = 441 * 5 + 100; i < 441 * 5 + 200; i++)
        s.l[i] = s.r[i] = 0.5f;
    std::vector<float> rms = levels_rms(s, 10);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(rms[(size_t)i], 0.0f) << i;
    EXPECT_GT(rms[5], 0.0f);
    EXPECT_GT(rms[6], 0.0f);
    EXPECT_EQ(rms[7], 0.0f);
}

TEST(ComposerLevels, QuantiseNormalisesThePeakAndKeepsSilenceAtZero)
{
    // The peak 0.4 maps to floor(0.95 * 65536) = 62259.
    std::vector<uint16_t> q = levels_quantise({0.0f, 0.1f, 0.4f, 0.2f});
    EXPECT_EQ(q[0], 0);
    EXPECT_EQ(q[2], (uint16_t)std::floor(0.95 * 65536.0));
    EXPECT_LT(q[1], q[3]);
    EXPECT_GT(q[1], (uint16_t)(0.95 * 65536.0 * 0.25));  // the power curve lifts quiet passages
    // An all-silent input must stay all zero rather than be scaled.
    std::vector<uint16_t> silent = levels_quantise({0.0f, 0.0f});
    EXPECT_EQ(silent, std::vector<uint16_t>({0, 0}));
}

TEST(ComposerMaster, LoudnessOfACalibrationSine)
{
    Stereo s;
    s.resize(44100 * 5);
    // A 0.1 amplitude (-20 dBFS) 997 Hz sine in both channels is expected to read -20 LUFS within
    // 0.1.
    float a = std::pow(10.0f, -20.0f / 20.0f);
    for (size_t i = 0; i < s.size(); i++)
        s.l[i] = s.r[i] = a * std::sin(2.0f * 3.14159265f * 997.0f * (float)i / 44100.0f);
    EXPECT_NEAR(loudness_lufs(s), -20.0, 0.1);
    Stereo quiet;
    quiet.resize(44100 * 2);
    // Digital silence must read below -100 LUFS.
    EXPECT_LT(loudness_lufs(quiet), -100.0);
}

TEST(ComposerMaster, LimiterHoldsTheCeilingAndLeavesQuietSignalsAlone)
{
    Stereo s;
    s.resize(44100);
    for (size_t i = 0; i < s.size(); i++) {
        // Stretches of 4410 samples alternate: even ones quiet at 0.1, odd ones loud at 3.0,
        // starting quiet.
        float env = (i / 4410) % 2 ? 3.0f : 0.1f;  // loud and quiet stretches
        s.l[i] = env * std::sin(0.05f * (float)i);
        s.r[i] = env * std::sin(0.031f * (float)i);
    }
    Stereo orig = s;
    const float ceiling = 0.8f;
    limiter_run(s, ceiling);
    float peak = 0;
    for (size_t i = 0; i < s.size(); i++)
        peak = std::max({peak, std::fabs(s.l[i]), std::fabs(s.r[i])});
    EXPECT_LE(peak, ceiling);
    // the quiet start passes unchanged until the look-ahead sees the first loud stretch
    for (size_t i = 0; i < 4410 - 300; i++)
        ASSERT_NEAR(s.l[i], orig.l[i], 1e-6f) << i;
    // the loud stretches are turned down, not flattened: most samples stay well under the ceiling
    size_t at_ceiling = 0;
    // Samples within 1% of the ceiling must be fewer than 5% of all samples.
    for (size_t i = 0; i < s.size(); i++)
        at_ceiling += std::fabs(s.l[i]) > 0.99f * ceiling;
    EXPECT_LT(at_ceiling, s.size() / 20);
}

// A delay just over the write position wraps to just under the ring's size; in float that sum can
// round to the size itself, which must read slot 0, not the slot past the end.
TEST(ComposerFx, DelayTapWrapsRoundTheRing)
{
    // ring[i] = i * 3 mod 1000, so neighbouring slots differ and interpolation can be checked:
    // ring[7] = 21, ring[8] = 24, ring[2047] = 141, ring[0] = 0.
    std::vector<float> ring(2048);
    for (size_t i = 0; i < ring.size(); i++)
        ring[i] = (float)(i * 3 % 1000);
    struct Case {
        size_t w;
        float d;
        float want;
    };
    // w = 10, d = 2.5 reads halfway between slots 7 and 8. w = 1, d = 1.5 reads between 2047 and
    // 0. In the last case 2048 - 1e-5 rounds to 2048 in float, because the spacing there is about
    // 1.2e-4, so it must read slot 0.
    const Case cases[] = {
        {10, 2.5f, (ring[7] + ring[8]) / 2},
        {1, 1.5f, (ring[2047] + ring[0]) / 2},         // across the seam
        {600, std::nextafter(600.0f, 1e4f), ring[0]},  // 600 - d = -6.1e-5; 2048 - 6.1e-5 rounds to 2048
        {0, 1e-5f, ring[0]},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(fx_tap(ring, c.w, c.d), c.want, 1e-3f) << "w=" << c.w << " d=" << c.d;
}

}  // namespace
