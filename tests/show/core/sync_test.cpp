/*
 * Tests the sync layer and the show clock. Level tracks are 16-bit little-endian entries, one per
 * 10 ms of the show clock. Note-start events set a per-track note and an envelope that falls over
 * 100 ticks. Also covered are the wub spike curve, the clock's pattern and row values, row start
 * times, the 16:9 band and fit box, and reloading single sync files. The Sync fixture resets the
 * global SYNC state before and after each test, because every call writes into it. Buffers built
 * with levels() and addEvent() go to SYNC_SetLevelTrack and SYNC_SetEvents; the reload tests write
 * real files instead.
 */
#include "show/core/clock.h"
#include "show/core/sync.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/mem.h"
#include "scratch_dir.h"

namespace {

// Each value becomes two bytes, low byte first, the layout of a level file.
std::vector<uint8_t> levels(std::initializer_list<uint16_t> values)
{
    std::vector<uint8_t> b;
    for (uint16_t v : values) {
        b.push_back((uint8_t)v);
        b.push_back((uint8_t)(v >> 8));
    }
    return b;
}

// Builds one 8-byte event record: the tick as 4 little-endian bytes (cast to unsigned so negative
// ticks shift well-defined), then type, track, note and a zero byte. Type 1 starts a note.
void addEvent(std::vector<uint8_t> &b, int32_t when, uint8_t type, uint8_t track, uint8_t note)
{
    for (int i = 0; i < 4; i++)
        b.push_back((uint8_t)((uint32_t)when >> (8 * i)));
    b.push_back(type);
    b.push_back(track);
    b.push_back(note);
    b.push_back(0);
}

class Sync : public ::testing::Test {
protected:
    void SetUp() override { SYNC_Reset(); }
    void TearDown() override { SYNC_Reset(); }
    void sampleAt(int ms)
    {
        // SYNC_Sample reads the clock, so the clock must be set before sampling.
        SHOW_SetClock(ms);
        SYNC_Sample();
    }
};

TEST_F(Sync, LevelEntryPer10ms)
{
    auto track = levels({0x1000, 0x8000, 0xFFFF});
    SYNC_SetLevelTrack(3, track.data(), track.size());
    struct {
        int time;
        float level;
    } cases[] = {{0, 0x1000 / 65536.0f},
                 {9, 0x1000 / 65536.0f},
                 {10, 0.5f},
                 {29, 0xFFFF / 65536.0f},
                 // a short track holds its last entry
                 {30, 0xFFFF / 65536.0f},
                 {263999, 0xFFFF / 65536.0f}};
    for (auto c : cases) {
        sampleAt(c.time);
        EXPECT_FLOAT_EQ(SYNC.TRACKS[3], c.level) << "TIME " << c.time;
        EXPECT_EQ(SYNC.TRACKS[0], 0.0f) << "a track without data reads 0";
    }
}

TEST_F(Sync, OddLevelFileIgnoresTrailingByte)
{
    // Three bytes hold one entry, 0x4000 = 0.25, and the spare byte is dropped. Time 50 lies past
    // the end, so it reads that last entry.
    std::vector<uint8_t> track = {0x00, 0x40, 0x77};
    SYNC_SetLevelTrack(0, track.data(), track.size());
    sampleAt(50);
    EXPECT_FLOAT_EQ(SYNC.TRACKS[0], 0.25f);
}

TEST_F(Sync, NoteEnvelopeFallsOver100Ticks)
{
    std::vector<uint8_t> ev;
    addEvent(ev, 1000, 1, 4, 60);
    SYNC_SetEvents(ev.data(), ev.size());
    struct {
        double ticks;
        float envelope;
        uint16_t note;
    } cases[] = {{999, 0, 0}, {1000, 1, 61}, {1050, 0.5f, 61}, {1100, 0, 61}, {5000, 0, 61}};
    for (auto c : cases) {
        // Each case starts fresh, because the envelope state left by a later tick would carry over
        // to an earlier one.
        SYNC_Reset();
        SYNC_SetEvents(ev.data(), ev.size());
        SYNC_NoteEnvelopes(c.ticks);
        EXPECT_FLOAT_EQ(SYNC.TRACKS[23], c.envelope) << "ticks " << c.ticks;
        EXPECT_EQ(SYNC.TRACKNOTE[4], c.note) << "ticks " << c.ticks;
    }
}

TEST_F(Sync, LaterRecordWinsAndOtherTypesAreIgnored)
{
    std::vector<uint8_t> ev;
    addEvent(ev, 500, 1, 2, 40);
    addEvent(ev, 500, 1, 2, 41);
    addEvent(ev, 500, 0, 2, 99);  // not a note start
    addEvent(ev, 520, 1, 5, 70);
    SYNC_SetEvents(ev.data(), ev.size());
    SYNC_NoteEnvelopes(510);
    // Both starts share tick 500, and the later record, note 41, is stored as 42. 10 ticks in, the
    // envelope is 1 - 10/100 = 0.9, on TRACKS[21] for track 2. Track 5 starts at 520, after 510.
    EXPECT_EQ(SYNC.TRACKNOTE[2], 42);
    EXPECT_FLOAT_EQ(SYNC.TRACKS[21], 0.9f);
    EXPECT_EQ(SYNC.TRACKNOTE[5], 0) << "a note that has not started";
}

TEST_F(Sync, EnvelopeKeptWhenClockMovesBack)
{
    std::vector<uint8_t> ev;
    addEvent(ev, 1000, 1, 4, 60);
    SYNC_SetEvents(ev.data(), ev.size());
    SYNC_NoteEnvelopes(1025);
    // Moving back to tick 10 keeps what tick 1025 set: 1 - 25/100 = 0.75.
    SYNC_NoteEnvelopes(10);
    EXPECT_FLOAT_EQ(SYNC.TRACKS[23], 0.75f);
    EXPECT_EQ(SYNC.TRACKNOTE[4], 61);
}

TEST_F(Sync, NoteTrackAbove26IsIgnored)
{
    std::vector<uint8_t> ev;
    // Track 26 is the highest accepted and maps to TRACKS[45] (track + 19). Higher tracks would
    // reach TRACKS[46] and beyond, which must stay 0.
    addEvent(ev, 0, 1, 26, 1);
    for (uint8_t t : {27, 31, 32, 200, 255})
        addEvent(ev, 0, 1, t, 9);
    SYNC_SetEvents(ev.data(), ev.size());
    SYNC_NoteEnvelopes(10);
    EXPECT_FLOAT_EQ(SYNC.TRACKS[45], 0.9f);
    EXPECT_EQ(SYNC.TRACKNOTE[26], 2);
    for (int i = 46; i < 51; i++)
        EXPECT_EQ(SYNC.TRACKS[i], 0.0f) << i;
}

TEST_F(Sync, ShortAndLongEventFiles)
{
    // A short file with a partial record: only whole records are read (the sanitizer catches an
    // over-read of the exact-size buffer).
    std::vector<uint8_t> ev;
    addEvent(ev, 0, 1, 1, 5);
    // Two stray bytes form a partial record after the whole one.
    ev.push_back(1);
    ev.push_back(1);
    std::vector<uint8_t> exact(ev);
    SYNC_SetEvents(exact.data(), exact.size());
    SYNC_NoteEnvelopes(50);
    EXPECT_EQ(SYNC.TRACKNOTE[1], 6);

    // Record 4581 and later are never evaluated.
    std::vector<uint8_t> many;
    // SYNC_MAXEVENTS filler records of type 0 come first, so the note start sits just past the
    // limit.
    for (int i = 0; i < SYNC_MAXEVENTS; i++)
        addEvent(many, 0, 0, 0, 0);
    addEvent(many, 0, 1, 7, 33);
    SYNC_Reset();
    SYNC_SetEvents(many.data(), many.size());
    SYNC_NoteEnvelopes(50);
    EXPECT_EQ(SYNC.TRACKNOTE[7], 0);
}

TEST_F(Sync, SampleUsesShowClockInTicks)
{
    std::vector<uint8_t> ev;
    addEvent(ev, 1000, 1, 4, 60);
    SYNC_SetEvents(ev.data(), ev.size());
    sampleAt(4465);  // just past tick 1000
    EXPECT_NEAR(SYNC.TRACKS[23], 1.0f, 0.01f);
    sampleAt(4910);  // about tick 1100
    EXPECT_NEAR(SYNC.TRACKS[23], 0.0f, 0.01f);
}

TEST_F(Sync, WubFollowsTheSpikeList)
{
    struct {
        int time;
        float wub;
    } cases[] = {{0, 0},      {95997, 0},       {95998, 1},  {96198, 0.125f}, {96398, 0}, {96427, 1},
                 {101141, 1}, {101541, 0.125f}, {204639, 1}, {204839, 0},     {263999, 0}};
    for (auto c : cases) {
        sampleAt(c.time);
        EXPECT_NEAR(SYNC.WUB, c.wub, 1e-6) << "TIME " << c.time;
    }
}

TEST(Clock, DerivedValues)
{
    struct {
        int time, time2, pattern, row;
    } cases[] = {{0, 0, 0, 0},        {107, 156, 0, 0},      {108, 157, 0, 1},     {6856, 9998, 0, 63},
                 {6857, 10000, 1, 0}, {13713, 19998, 1, 63}, {13714, 20000, 2, 0}, {263999, 384999, 38, 32}};
    for (auto c : cases) {
        SHOW_SetClock(c.time);
        EXPECT_EQ(CLOCK.TIME2, c.time2) << c.time;
        EXPECT_EQ(CLOCK.PATTERN, c.pattern) << c.time;
        EXPECT_EQ(CLOCK.ROW, c.row) << c.time;
    }
}

// One band for the loading screen, the frames and the offline renders: width / 16 x 9 rounded half to
// even (1000 and 8 are ties, where rounding half away from zero gives one pixel more).
TEST(Band, SixteenByNine)
{
    const struct {
        int w, h, band, offset;
    } cases[] = {{1024, 576, 576, 0}, {800, 600, 450, 75},  {1280, 1024, 720, 152}, {1366, 768, 768, 0},
                 {1280, 720, 720, 0}, {1000, 600, 562, 19}, {8, 8, 4, 2},           {24, 24, 14, 5}};
    for (const auto &c : cases) {
        EXPECT_EQ(SHOW_BandHeight(c.w), c.band) << c.w;
        EXPECT_EQ(SHOW_BandOffset(c.h, c.band), c.offset) << c.w;
    }
}

// The picture fitted inside any window: 16:9 and narrower windows keep the band above (full width,
// bars above and below); wider ones get the full height and bars left and right.
TEST(Band, FitsInsideEveryWindow)
{
    const struct {
        int w, h;
        SHOW_BOX box;
    } cases[] = {
        {640, 360, {0, 0, 640, 360}},       {1366, 768, {0, 0, 1366, 768}},  {1024, 768, {0, 96, 1024, 576}},
        {800, 600, {0, 75, 800, 450}},      {1000, 600, {0, 19, 1000, 562}}, {2560, 1080, {320, 0, 1920, 1080}},
        {3440, 1440, {440, 0, 2560, 1440}}, {1600, 450, {400, 0, 800, 450}}, {1281, 720, {0, 0, 1280, 720}},
        {1282, 720, {1, 0, 1280, 720}},     {100, 1, {49, 0, 2, 1}},         {0, 0, {0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        const SHOW_BOX b = SHOW_FitBox(c.w, c.h);
        EXPECT_EQ(b.x, c.box.x) << c.w << "x" << c.h;
        EXPECT_EQ(b.y, c.box.y) << c.w << "x" << c.h;
        EXPECT_EQ(b.w, c.box.w) << c.w << "x" << c.h;
        EXPECT_EQ(b.h, c.box.h) << c.w << "x" << c.h;
    }
}

// Every row of the show starts where the clock reads that very pattern and row, one ms earlier does not.
TEST(Clock, RowStarts)
{
    int rows = 0;
    for (int p = 0; p < 40; p++) {
        // Rows -1 and 64, patterns 38 to 39, and any time at or past the end return a negative
        // start and are skipped.
        for (int r = -1; r <= 64; r++) {
            const int t = SHOW_RowStart(p, r);
            if (t < 0)
                continue;
            rows++;
            EXPECT_EQ(SHOW_PatternOf(t), p);
            EXPECT_EQ(SHOW_RowOf(t), r) << p << "/" << r;
            // The row either opens its pattern or differs from the row one ms earlier.
            EXPECT_TRUE(t == p * PATTERN_MS || SHOW_RowOf(t - 1) != r) << p << "/" << r;
            EXPECT_LT(t, MUSICLENGTH);
        }
    }
    EXPECT_EQ(rows, 38 * 64 + 33) << "pattern 38 ends inside row 32";
    const struct {
        int pattern, row, time;
    } cases[] = {{0, 0, 0},    {0, 1, 108}, {2, 0, 13714}, {5, 10, 35357}, {38, 32, 263995},
                 {38, 33, -1}, {39, 0, -1}, {0, 64, -1},   {-1, 0, -1}};
    for (const auto &c : cases)
        EXPECT_EQ(SHOW_RowStart(c.pattern, c.row), c.time) << c.pattern << "/" << c.row;
}

// A saved sync file replaces its data only when it is whole; anything else keeps the data it had.
class SyncReload : public ::testing::Test {
protected:
    ScratchDir dir{ScratchDir::Enter};
    static void put(const std::string &name, size_t bytes)
    {
        // Writes a file of exactly the given size, filled with 0x01 bytes.
        std::ofstream(name, std::ios::binary) << std::string(bytes, '\x01');
    }
    void SetUp() override
    {
        SYNC_Reset();
        for (int k = 1; k <= SYNC_LEVELTRACKS; k++) {
            char name[16];
            std::snprintf(name, sizeof name, "%02d.rms", k);
            // 20 bytes are 10 level entries. The 80-byte music.msd is 10 event records of 8 bytes,
            // which the first case's count of 10 events confirms.
            put(name, 20);
        }
        put("music.msd", 80);
        const char *bad, *why;
        ASSERT_EQ(SYNC_Load(&bad, &why), 0);
    }
    void TearDown() override
    {
        // Frees the buffers SYNC_Load allocated, then resets.
        for (const uint8_t *&p : SYNC.LEVELBYTES)
            SYS_MemFree(&p);
        SYS_MemFree(&SYNC.EVENTBYTES);
        SYNC_Reset();
    }
};

TEST_F(SyncReload, WholeFilesReplaceTheirDataOthersKeepIt)
{
    struct Case {
        const char *name;
        long bytes;  // -1: the file is deleted
        int result;
        const char *why;
        size_t levels0, events;  // entries of track 1 and events afterwards
    };
    // The cases run in order, and each sees the state the previous one left. 4 bytes give 2
    // entries and 16 give 2 events. A failed reload keeps those counts. Names outside 01..15.rms
    // and music.msd return 0 and change nothing.
    const Case cases[] = {
        {"01.rms", 4, 1, "", 2, 10},
        {"music.msd", 16, 1, "", 2, 2},
        {"music.msd", 5, -1, "music.msd: too short", 2, 2},
        {"music.msd", 12, -1, "music.msd: truncated", 2, 2},
        {"01.rms", 3, -1, "01.rms: truncated", 2, 2},
        {"01.rms", -1, -1, "01.rms: cannot be read", 2, 2},
        {"15.rms", 6, 1, "", 2, 2},
        {"16.rms", 6, 0, "", 2, 2},
        {"1.rms", 6, 0, "", 2, 2},
        {"01.rmsx", 6, 0, "", 2, 2},
        {"flash.ife", 6, 0, "", 2, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(c.bytes) + " bytes");
        if (c.bytes < 0)
            std::remove(c.name);
        else
            put(c.name, (size_t)c.bytes);
        char why[128] = "";
        EXPECT_EQ(SYNC_Reload(c.name, why, sizeof why), c.result);
        // why must start with the expected text; an empty expectation matches anything.
        EXPECT_EQ(std::string(why).rfind(c.why, 0), 0u) << why;
        EXPECT_EQ(SYNC.LEVELCOUNT[0], c.levels0);
        EXPECT_EQ(SYNC.EVENTCOUNT, c.events);
    }
    // The 6-byte 15.rms reloaded earlier now holds 3 entries.
    EXPECT_EQ(SYNC.LEVELCOUNT[14], 3u);
}

}  // namespace
