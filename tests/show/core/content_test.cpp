// Loading the show's sync data, meshes and music from files, and the music through the playback
// layer under SDL's "disk" audio driver.
#include "audio/vorbis.h"
#include "audio/wave_play.h"
#include "base/error.h"
#include "base/mem.h"
#include "ogg_fixture.h"
#include "show/core/clock.h"
#include "show/core/show_geom.h"
#include "show/core/loadfile.h"
#include "show/core/sync.h"
#include "show/core/win_music.h"
#include "read_file.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Names handed to the error callback, in the order reported; SetUp clears it, and the tests read
// its size or its last entry.
std::vector<std::string> reported;
// The numeric code is dropped: only the name is recorded.
void onError(int, const char *name)
{
    reported.push_back(name);
}

// Runs each test in its own empty directory, with the error callback recording names.
class Content : public ScratchTest {
protected:
    Content() : ScratchTest("content_") {}
    void SetUp() override
    {
        ScratchTest::SetUp();
        reported.clear();
        errSetCallback(onError);
    }
    void TearDown() override
    {
        // The callback is removed before the base teardown, so nothing is recorded into the vector
        // once the test is over.
        errSetCallback(nullptr);
        ScratchTest::TearDown();
    }
};

// Counts calls to LOADING_PROC, so the test can tell how many times LOADFILE asked for a redraw.
int redraws;
void countRedraw()
{
    redraws++;
}

TEST_F(Content, LoadFileKeepsTheSizeAndRefusesEmptyFiles)
{
    put("a.bin", "hello", 5);
    put("empty.bin", "", 0);
    LOADING_PROC = countRedraw;
    redraws = 0;
    // Preset to 99 so the test shows LOADFILE writes the size: 5 on success and 0 on failure.
    uint32_t size = 99;
    void *p = LOADFILE("a.bin", &size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(std::memcmp(p, "hello", 5), 0);
    EXPECT_EQ(redraws, 1);
    SYS_MemFree(&p);

    // An empty file and a missing one fail alike: a null result, size 0, and exactly one reported
    // name, the file's own.
    for (const char *bad : {"empty.bin", "missing.bin"}) {
        reported.clear();
        EXPECT_EQ(LOADFILE(bad, &size), nullptr) << bad;
        EXPECT_EQ(size, 0u);
        ASSERT_EQ(reported.size(), 1u) << bad;
        EXPECT_EQ(reported[0], bad);
    }
    EXPECT_EQ(redraws, 1) << "no redraw for a failed file";
    // LOADING_PROC is global; it is cleared so later loads do not call countRedraw.
    LOADING_PROC = nullptr;
}

TEST_F(Content, SyncDataFromFiles)
{
    // Level entries are 16-bit, low byte first. With one entry per 10 ms, time 15 reads the second
    // entry: 0x8000 / 65536 = 0.5.
    std::vector<uint8_t> rms = {0x00, 0x10, 0x00, 0x80};  // two entries
    // SYNC_Load needs all fifteen level files, 01.rms to 15.rms.
    for (int k = 1; k <= 15; k++) {
        char n[16];
        std::snprintf(n, sizeof n, "%02d.rms", k);
        put(n, rms.data(), rms.size());
    }
    // Record layout: a 4-byte little-endian tick (0x03E8 = 1000), type, track, note, then one
    // padding byte.
    uint8_t ev[8] = {0xE8, 0x03, 0, 0, 1, 4, 60, 100};  // tick 1000, note start, track 4
    put("music.msd", ev, sizeof ev);
    SYNC_Reset();
    const char *bad = nullptr, *why = nullptr;
    ASSERT_EQ(SYNC_Load(&bad, &why), 0);
    SHOW_SetClock(15);
    SYNC_Sample();
    // File k feeds TRACKS[k - 1], so 15.rms lands in TRACKS[14].
    EXPECT_FLOAT_EQ(SYNC.TRACKS[14], 0.5f);
    // 50 ticks into the 100-tick fall that starts at tick 1000 gives 0.5. Note track 4 drives
    // TRACKS[23], and its note 60 is stored as 61.
    SYNC_NoteEnvelopes(1050);
    EXPECT_FLOAT_EQ(SYNC.TRACKS[23], 0.5f);
    EXPECT_EQ(SYNC.TRACKNOTE[4], 61);
    SYNC_Reset();

    // A missing file is named, and so is one too short to hold an entry.
    fs::remove("07.rms");
    // A missing file returns -1 and is named in bad; why stays null.
    EXPECT_EQ(SYNC_Load(&bad, &why), -1);
    EXPECT_EQ(reported.back(), "07.rms");
    EXPECT_STREQ(bad, "07.rms");
    EXPECT_EQ(why, nullptr);
    // One byte cannot hold a two-byte entry. music.msd is also cut to 7 bytes, yet 07.rms is the
    // file named.
    put("07.rms", rms.data(), 1);
    put("music.msd", ev, 7);
    EXPECT_EQ(SYNC_Load(&bad, &why), -1);
    EXPECT_STREQ(bad, "07.rms");
    EXPECT_STREQ(why, "too short");
}

TEST_F(Content, MeshFromFiles)
{
    // One triangle over three vertices of three floats each; VERTEX[3] is the second vertex's x,
    // which is 1.
    uint32_t face[] = {0, 1, 2};
    float vertex[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    put("m.face", face, sizeof face);
    put("m.vertex", vertex, sizeof vertex);
    put("m.vertexnormal", vertex, sizeof vertex);
    TMESH mesh;
    ASSERT_EQ(LOADMESH2(mesh, "m"), 0);
    EXPECT_EQ(mesh.FACES, 1);
    EXPECT_EQ(mesh.VERTICES, 3);
    EXPECT_EQ(mesh.VERTEX[3], 1.0f);

    // Index 3 points past the three vertices, so the "bad" mesh is refused.
    face[2] = 3;
    put("bad.face", face, sizeof face);
    put("bad.vertex", vertex, sizeof vertex);
    put("bad.vertexnormal", vertex, sizeof vertex);
    EXPECT_EQ(LOADMESH2(mesh, "bad"), -1);
    // With no files at all, .face is the file reported.
    EXPECT_EQ(LOADMESH2(mesh, "none"), -1);
    EXPECT_EQ(reported.back(), "none.face");
}

TEST_F(Content, MusicFromOggPlaysBitExactFromThePosition)
{
    auto pcm = sine(2 * 44100, 2, 44100, 333.3, 9000);
    auto ogg = encodeOgg(pcm, 2, 44100);
    put("music.ogg", ogg.data(), ogg.size());
    put("not.ogg", "RIFF....WAVE", 12);

    // The disk driver writes the device's bytes to out.raw, so the played samples can be compared
    // byte for byte.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    std::string out = (dir / "out.raw").string();
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);

    // A RIFF/WAVE header is not Ogg, so MUSIC_LOAD refuses it. The MUSIC_PLAY that follows then
    // has nothing to play.
    EXPECT_EQ(MUSIC_LOAD("not.ogg"), -1);
    MUSIC_PLAY(0);  // nothing loaded: nothing plays, nothing breaks

    ASSERT_EQ(MUSIC_LOAD("music.ogg"), 0);
    // The reference: the same file decoded by the reader on its own.
    Vorbis_t *v = Vorbis_Open("music.ogg");
    ASSERT_NE(v, nullptr);
    char *ref = Vorbis_ReadAll(v);
    uint32_t size = v->size;

    // 1000 ms is 44100 frames of 4 bytes, which is why the reference is read from byte 176400.
    MUSIC_PLAY(1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    MUSIC_STOP();
    // Shuts the device down so the output file is complete before it is read.
    plat_sndShutdown();

    std::vector<uint8_t> got = ReadBytes(out);
    // skip the silence before the first play, then compare with the PCM from byte 176400 on
    size_t at = 0;
    const uint8_t *want = (const uint8_t *)ref + 176400;
    // The output begins with silence. The search steps one 4-byte frame at a time until it finds
    // the first frame of the reference at the play position.
    while (at + 4 <= got.size() && std::memcmp(&got[at], want, 4) != 0)
        at += 4;
    size_t n = 0;
    // Counts matching bytes, up to the end of the output or the end of the reference after the
    // offset.
    while (at + n < got.size() && n < size - 176400 && got[at + n] == want[n])
        n++;
    EXPECT_GE(n, 8192u);
    // Every byte after the matched run must be zero, so the stop left no trailing sound.
    for (size_t i = at + n; i < got.size(); i++)
        ASSERT_EQ(got[i], 0) << "nothing after the stop";

    SYS_MemFree(&ref);
    Vorbis_Close(v);
    // Clears the music's PCM so the next test starts with none set.
    MUSIC_SetPCM(nullptr, 0);
}

}  // namespace
