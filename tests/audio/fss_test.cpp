// The sound system played into OpenAL Soft's wave-file output, compared with the Vorbis reader's
// own decoding of the same stream.
#include "audio/fss.h"
#include "fss_probe.h"
#include "ogg_fixture.h"
#include "audio/vorbis.h"
#include "base/error.h"
#include "base_run.h"
#include "base/mem.h"
#include "base/timer.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>

namespace {

// Sample rate of every music encoded here and of the wave output, so frame counts read as time:
// RATE * 3 / 2 is 66150 frames, 1.5 s.
const int RATE = 44100;
// Frames in one queued buffer, at 4 bytes per 16-bit stereo frame; the seek and underrun tests
// expect the music to jump only on multiples of it.
const int BUFFER_FRAMES = FSS_BUFFER_BYTES / 4;

// Held in an optional so that it is built in SetUpTestSuite and reset in TearDownTestSuite, not at
// static initialization.
std::optional<ScratchDir> scratch;
// Globals rather than fixture members because the free functions play and Music read them.
std::string dir, wavePath;
// The output's channels: stereo, or mono with ORV_FSS_OUTPUT=mono (a second run of the program).
int outChannels = 2;

// OpenAL Soft reads its configuration once per process, so every test here shares one wave file.
class Fss : public ::testing::Test {
protected:
    // Writes the wave configuration and points ALSOFT_CONF at it before any test calls FSS_Init,
    // because the configuration is read only once per process.
    static void SetUpTestSuite()
    {
        scratch.emplace("orv-fss-");
        dir = scratch->dir.string();
        wavePath = dir + "/out.wav";
        std::string conf = dir + "/alsoft.conf";
        const char *output = std::getenv("ORV_FSS_OUTPUT");
        // Any value but "mono", or no variable at all, gives a stereo output.
        outChannels = output && std::string(output) == "mono" ? 1 : 2;
        writeFile(conf, waveConf(wavePath, outChannels == 1 ? "mono" : "stereo"));
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        // Clears any inherited driver list so that it cannot override the configuration's wave
        // output.
        unsetenv("ALSOFT_DRIVERS");
    }
    static void TearDownTestSuite() { scratch.reset(); }
    BaseRun run;
};

// A music of `seconds` written to a file; its frames as the reader decodes them in `ref`.
struct Music {
    std::string path;
    std::vector<int16_t> ref;
    int holes = 0;
    // Decodes the written file with the referee rather than keeping the encoder's input, so that
    // ref holds what the lossy stream really decodes to, holes skipped.
    Music(const std::string &name, const std::vector<uint8_t> &ogg)
    {
        path = dir + "/" + name;
        writeFile(path, std::string(ogg.begin(), ogg.end()));
        ref = refereeDecode(path, &holes);
    }
    // Counts two interleaved samples as one frame; the tests that call it all encode stereo
    // musics.
    size_t frames() const { return ref.size() / 2; }
};

// Plays `m` from the start, runs `during` while it plays, and returns the device's output.
std::vector<int16_t> play(const Music &music, const std::function<void(FSS_Music_t *)> &during,
                          const std::function<void(FSS_Music_t *)> &before = nullptr)
{
    // These are EXPECTs, not ASSERTs, because gtest's ASSERT macros only work in void functions; a
    // failure still lets the device shut down.
    EXPECT_EQ(FSS_Init(FSS_FREQ_44100 | FSS_CHANNEL_STEREO), 0);
    FSS_Music_t *m = FSS_NewMusic(FSS_TYPE_OGG, music.path.c_str(), 0);
    EXPECT_NE(m, nullptr);
    // On a refused music the callbacks are skipped, but FSS_Done still runs and the wave file is
    // still read.
    if (m) {
        // Runs before the start, so it can pause the music or replace its fill function before any
        // buffer is queued.
        if (before)
            before(m);
        EXPECT_EQ(FSS_StartMusic(m), 0);
        during(m);
        FSS_FreeMusic(m);
    }
    // The wave file is read only after FSS_Done has shut the device down.
    FSS_Done();
    return readWave(wavePath);
}

// Polls every 5 ms, at most 6000 times (about 30 s), and returns false on a time-out so that the
// caller's EXPECT_TRUE fails instead of the test hanging.
bool waitFor(const std::function<bool()> &done)
{
    for (int i = 0; i < 6000; i++) {
        if (done())
            return true;
        SYS_Sleep(5);
    }
    return false;
}

void toTheEnd(FSS_Music_t *m)
{
    EXPECT_TRUE(waitFor([m] { return FSS_GetMusicState(m) == FSS_STATE_EXIT; }));
}

void heardAtLeast(FSS_Music_t *m, int ms)
{
    EXPECT_TRUE(waitFor([m, ms] { return FSS_GetMusicPlayTimePos(m) >= ms; }));
}

// Formats the raw stretches for failure messages.
std::string segText(const std::vector<Segment> &s)
{
    std::string t;
    for (const Segment &g : s)
        t += "[at " + std::to_string(g.at) + " from " + std::to_string(g.from) + " len " + std::to_string(g.len) + "] ";
    return t;
}

// On either output (see outChannels), stereo and mono musics.
TEST_F(Fss, PlaysEveryMusicToItsLastSample)
{
    // Longer than the queue, about the queue, and shorter than one buffer; a buffer holds twice the
    // frames of a mono music.
    struct Case {
        int frames, channels;
    } cases[] = {
        {RATE * 3 / 2, 2}, {BUFFER_FRAMES * 3 + 100, 2}, {RATE / 20, 2},
        {RATE * 3 / 2, 1}, {BUFFER_FRAMES * 6 + 100, 1}, {RATE / 20, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames, " << c.channels << " channels");
        // A mono music is the chirp's left channel, so it still has no repeating stretch.
        std::vector<int16_t> pcm = c.channels == 2 ? chirp(c.frames) : leftOnly(chirp(c.frames));
        Music music("whole.ogg", encodeOgg(pcm, c.channels, RATE));
        std::vector<int16_t> out = play(music, toTheEnd);
        // A mono music on a stereo output is panned to the middle: the same on both sides, at a gain
        // of OpenAL's panning.
        double gain = c.channels == 1 && outChannels == 2 ? (double)peak(out) / peak(music.ref) : 1.0;
        std::vector<int16_t> ref = asHeard(music.ref, c.channels, outChannels, gain);
        // The raw stretches locate the end of the output; the joined ones merge stretches split by
        // a late fill.
        std::vector<Segment> raw = segments(out, ref), s = joined(raw);
        ASSERT_EQ(s.size(), 1u) << segText(raw);
        EXPECT_EQ(s[0].from, 0u);
        EXPECT_EQ(s[0].len, (size_t)c.frames);
        // The end of the last raw stretch is an output frame index, so silentAfter checks
        // everything played after the music's last frame.
        EXPECT_TRUE(silentAfter(out, raw.back().at + raw.back().len)) << "nothing but silence after the last sample";
    }
}

// A start after a pause that found no player running plays the music; the state tells the truth.
TEST_F(Fss, StartAfterAPauseWithoutAPlayerPlays)
{
    // Half a second, 22050 frames.
    Music music("restart.ogg", encodeOgg(chirp(RATE / 2), 2, RATE));
    struct Case {
        const char *what;
        std::function<void(FSS_Music_t *)> before, during;
        size_t rounds;  // whole plays of the music heard
    } cases[] = {
        {"paused before the first start", [](FSS_Music_t *m) { EXPECT_EQ(FSS_PauseMusic(m), 0); }, toTheEnd, 1},
        {"paused after the music ended by itself, rewound and started", nullptr,
         [](FSS_Music_t *m) {
             toTheEnd(m);
             EXPECT_EQ(FSS_PauseMusic(m), 0);
             // Rewinds to byte 0 after the music has already reached FSS_STATE_EXIT, then restarts
             // it. The state must read FSS_STATE_PLAY at once after the start.
             EXPECT_EQ(FSS_SetMusicPos(m, 0), 0);
             EXPECT_EQ(FSS_StartMusic(m), 0);
             EXPECT_EQ(FSS_GetMusicState(m), FSS_STATE_PLAY);
             toTheEnd(m);
         },
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // c.before may be nullptr; play skips it in that case.
        std::vector<int16_t> out = play(music, c.during, c.before);
        std::vector<Segment> raw = segments(out, music.ref), s = joined(raw);
        // Each round is one whole play of the music from frame 0, so there are as many joined
        // stretches as rounds.
        EXPECT_EQ(s.size(), c.rounds) << segText(raw);
        for (const Segment &g : s) {
            EXPECT_EQ(g.from, 0u);
            EXPECT_EQ(g.len, music.frames());
        }
    }
}

// Asks for a seek after 250 ms have been heard. The first stretch must end on a buffer boundary,
// no earlier than the frames already decoded and at most one buffer later.
TEST_F(Fss, SeeksLandOnTheirSampleAtTheNextBuffer)
{
    Music music("seek.ogg", encodeOgg(chirp(RATE * 3 / 2), 2, RATE));
    struct Case {
        const char *what;
        bool inMs;
        int target;            // bytes or ms
        size_t expectedFrame;  // where the music goes on
    } cases[] = {
        {"to the start", false, 0, 0},
        {"to the middle", false, RATE * 3 / 4 * 4, (size_t)RATE * 3 / 4},
        {"to 0.5 s", true, 500, (size_t)RATE / 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int64_t decodedAtRequest = 0;
        std::vector<int16_t> out = play(music, [&](FSS_Music_t *m) {
            heardAtLeast(m, 250);
            // The byte position divided by 4 gives frames decoded so far, which is ahead of what
            // has been heard by whatever the queue holds.
            decodedAtRequest = FSS_GetMusicPos(m) / 4;
            // Byte targets are 4 bytes per frame: "to the middle" asks for byte 132300, which is
            // frame 33075. A target of 500 ms is frame 22050.
            EXPECT_EQ(c.inMs ? FSS_SetMusicTimePos(m, c.target) : FSS_SetMusicPos(m, c.target), 0);
            toTheEnd(m);
        });
        std::vector<Segment> s = segments(out, music.ref);
        // Exactly two stretches, before and after the jump; more would mean a gap or a repeat.
        ASSERT_EQ(s.size(), 2u) << segText(s);
        EXPECT_EQ(s[0].from, 0u);
        EXPECT_EQ(s[0].len % BUFFER_FRAMES, 0u) << "the jump comes between two buffers";
        EXPECT_GE((int64_t)s[0].len, decodedAtRequest);
        EXPECT_LE((int64_t)s[0].len, decodedAtRequest + BUFFER_FRAMES) << "applied by the next fill";
        EXPECT_EQ(s[1].at, s[0].at + s[0].len) << "no gap at the jump";
        EXPECT_EQ(s[1].from, c.expectedFrame);
        EXPECT_EQ(s[1].from + s[1].len, music.frames());
    }
}

TEST_F(Fss, PauseAndResumeLoseNothing)
{
    Music music("pause.ogg", encodeOgg(chirp(RATE * 3 / 2), 2, RATE));
    std::vector<int16_t> out = play(music, [](FSS_Music_t *m) {
        heardAtLeast(m, 400);
        EXPECT_EQ(FSS_PauseMusic(m), 0);
        int paused = FSS_GetMusicPlayTimePos(m);
        SYS_Sleep(300);
        EXPECT_EQ(FSS_GetMusicPlayTimePos(m), paused) << "a paused music stays where it is";
        EXPECT_EQ(FSS_PauseMusic(m), 0);
        EXPECT_EQ(FSS_GetMusicState(m), FSS_STATE_PAUSE);
        toTheEnd(m);
    });
    std::vector<Segment> raw = segments(out, music.ref);
    size_t gap = 0;
    std::vector<Segment> s = joined(raw, &gap);
    ASSERT_EQ(s.size(), 1u) << "resumed at the sample after the pause: " << segText(raw);
    EXPECT_EQ(s[0].from, 0u);
    EXPECT_EQ(s[0].len, music.frames());
    EXPECT_GE(gap, (size_t)RATE / 5) << "silence while paused";
}

// A fill that comes too late lets the queue run dry: the music goes on where it stopped.
FSS_Fill_t oggFill;
// Atomic because the player thread increments it while the test thread resets it.
std::atomic<int> fills;
// The sixth fill sleeps 1.5 s before it delegates to the saved fill, so its data arrives late but
// nothing is lost.
int lateFill(FSS_Music_t *m, uint32_t buffer)
{
    if (++fills == 6)
        SYS_Sleep(1500);
    return oggFill(m, buffer);
}

TEST_F(Fss, AnUnderrunPlaysOn)
{
    Music music("underrun.ogg", encodeOgg(chirp(RATE * 3 / 2), 2, RATE));
    fills = 0;
    std::vector<int16_t> out = play(music, toTheEnd, [](FSS_Music_t *m) {
        // Installed before the start, so that the very first fill is counted.
        oggFill = m->fill;
        m->fill = lateFill;
    });
    std::vector<Segment> raw = segments(out, music.ref);
    ASSERT_GE(raw.size(), 2u) << segText(raw);
    // The widest silence comes where the late fill's buffer should have followed.
    auto gapBefore = [&raw](size_t i) { return raw[i].at - (raw[i - 1].at + raw[i - 1].len); };
    // The search starts at 1 because gapBefore needs a stretch before it; on equal gaps the
    // earlier stretch wins.
    size_t widest = 1;
    for (size_t i = 2; i < raw.size(); i++)
        if (gapBefore(i) > gapBefore(widest))
            widest = i;
    // If each fill carries one buffer from the start, the sixth fill is buffer index 5, which
    // begins at frame 5 * BUFFER_FRAMES.
    EXPECT_EQ(raw[widest].from, 5u * BUFFER_FRAMES) << segText(raw);
    // 22050 frames, 0.5 s of the 1.5 s delay, allowing for what was still queued.
    EXPECT_GE(gapBefore(widest), (size_t)RATE / 2) << "silence while the queue was dry";
    std::vector<Segment> s = joined(raw);
    ASSERT_EQ(s.size(), 1u) << "the music goes on where it stopped: " << segText(raw);
    EXPECT_EQ(s[0].len, music.frames());
}

TEST_F(Fss, LoopPlaysAgainWithoutAGap)
{
    Music music("loop.ogg", encodeOgg(chirp(RATE), 2, RATE));
    // The loop is set after the start. The play time must first pass 700 ms, then wrap below 500
    // ms, which shows the second round has begun, then pass 600 ms again.
    std::vector<int16_t> out = play(music, [](FSS_Music_t *m) {
        EXPECT_EQ(FSS_SetLoop(m, 1), 0);
        heardAtLeast(m, 700);
        // Back at the start, then well into the second round.
        EXPECT_TRUE(waitFor([m] { return FSS_GetMusicPlayTimePos(m) < 500; }));
        heardAtLeast(m, 600);
        EXPECT_EQ(FSS_GetMusicState(m), FSS_STATE_PLAY) << "a looping music does not end";
        FSS_StopMusic(m);
        EXPECT_EQ(FSS_GetMusicState(m), FSS_STATE_STOP);
    });
    std::vector<Segment> s = segments(out, music.ref);
    ASSERT_GE(s.size(), 2u) << segText(s);
    EXPECT_EQ(s[0].from, 0u);
    EXPECT_EQ(s[0].len, music.frames());
    EXPECT_EQ(s[1].from, 0u);
    EXPECT_EQ(s[1].at, s[0].at + s[0].len) << "the second round follows the first at once";
    // 600 ms were heard in the second round before the stop, so at least half a second of it must
    // be in the output.
    EXPECT_GE(s[1].len, (size_t)RATE / 2);
}

TEST_F(Fss, AHoleInTheStreamDoesNotEndTheMusic)
{
    std::vector<uint8_t> ogg = withoutPage(encodeOgg(chirp(RATE * 3), 2, RATE));
    Music music("hole.ogg", ogg);
    // Without a hole the referee would count none and the test would prove nothing.
    ASSERT_GT(music.holes, 0) << "the fixture has a hole";
    std::vector<int16_t> out = play(music, toTheEnd);
    std::vector<Segment> raw = segments(out, music.ref), s = joined(raw);
    ASSERT_EQ(s.size(), 1u) << segText(raw);
    // The expected length comes from the referee, which skipped the missing page too, so a length
    // equal to it means nothing more was lost.
    EXPECT_EQ(s[0].len, music.frames()) << "played through the hole to the end";
}

// Callers on two threads at once, while the player runs; the sanitizers watch.
TEST_F(Fss, ControlFromOtherThreads)
{
    Music music("threads.ogg", encodeOgg(chirp(RATE), 2, RATE));
    play(music, [](FSS_Music_t *m) {
        FSS_SetLoop(m, 1);
        std::atomic<bool> stop{false};
        // Seeds 0 and 3 keep the two threads three steps apart in the six-step cycle. Seeks cover
        // bytes 0 to 160000, volumes are 0, 0.5 and 1, and a stop happens only when i % 7 == 0.
        auto caller = [m, &stop](int seed) {
            for (int i = 0; !stop; i++) {
                switch ((i + seed) % 6) {
                case 0: FSS_StartMusic(m); break;
                case 1: FSS_PauseMusic(m); break;
                case 2: FSS_SetMusicPos(m, (i % 5) * 40000); break;
                case 3: FSS_GetMusicPos(m), FSS_GetMusicPlayTimePos(m); break;
                case 4: FSS_SetMusicVolume(m, (i % 3) * 0.5f); break;
                case 5:
                    if (i % 7 == 0)
                        FSS_StopMusic(m);
                    break;
                }
                SYS_Sleep(3);
            }
        };
        // The threads capture stop by reference; both are joined before the lambda returns, so it
        // outlives them.
        std::thread a(caller, 0), b(caller, 3);
        SYS_Sleep(1500);
        stop = true;
        a.join();
        b.join();
    });
}

TEST_F(Fss, StartNeverMakesASecondPlayer)
{
    Music music("again.ogg", encodeOgg(chirp(RATE), 2, RATE));
    play(music, [](FSS_Music_t *m) {
        // The player thread pointer must stay the same across a start while playing and a start
        // after a pause.
        SYS_Thread_t *player = m->thread;
        EXPECT_EQ(FSS_StartMusic(m), 0);
        EXPECT_EQ(m->thread, player);
        heardAtLeast(m, 100);
        FSS_PauseMusic(m);
        int paused = FSS_GetMusicPlayTimePos(m);
        EXPECT_EQ(FSS_StartMusic(m), 0) << "a paused music resumes";
        EXPECT_EQ(m->thread, player);
        EXPECT_EQ(FSS_GetMusicState(m), FSS_STATE_PLAY);
        // Resumption is shown by the play time moving past the paused value.
        EXPECT_TRUE(waitFor([m, paused] { return FSS_GetMusicPlayTimePos(m) > paused; }));
    });
}

TEST_F(Fss, RefusalsAndTheirCodes)
{
    struct InitCase {
        int prop, code;
    } inits[] = {
        {FSS_FREQ_44100 | FSS_CHANNEL_51, 10},
        {FSS_CHANNEL_STEREO, 10},
        {7 | FSS_CHANNEL_STEREO, 10},
        {255 | FSS_CHANNEL_MONO, 10},
    };
    // Each refused set-up must return -1 and leave its listed code as the last error.
    for (const InitCase &c : inits) {
        EXPECT_EQ(FSS_Init(c.prop), -1) << c.prop;
        EXPECT_EQ(errGetLastError(), c.code) << c.prop;
    }

    // A working set-up is needed before the music refusals, so they test the file and not the
    // device.
    ASSERT_EQ(FSS_Init(FSS_FREQ_44100 | FSS_CHANNEL_STEREO), 0);
    Music good("good.ogg", encodeOgg(chirp(RATE / 10), 2, RATE));
    writeFile(dir + "/text.ogg", "not an ogg stream at all");
    std::vector<uint8_t> cut = encodeOgg(chirp(RATE / 10), 2, RATE);
    // Keeps only the stream's first 60 bytes.
    cut.resize(60);
    writeFile(dir + "/cut.ogg", std::string(cut.begin(), cut.end()));
    // Three channels of 4410 silent frames.
    std::vector<uint8_t> three = encodeOgg(std::vector<int16_t>(3 * 4410), 3, RATE);
    writeFile(dir + "/three.ogg", std::string(three.begin(), three.end()));
    struct NewCase {
        int type;
        std::string name;
        int size, code;
    } news[] = {
        {FSS_TYPE_OGG, good.path, 100, 16},  // from memory
        {1, good.path, 0, 10},               // not Ogg
        {FSS_TYPE_OGG, dir + "/none.ogg", 0, 1},
        {FSS_TYPE_OGG, dir + "/text.ogg", 0, 1},
        {FSS_TYPE_OGG, dir + "/cut.ogg", 0, 1},
        {FSS_TYPE_OGG, dir, 0, 1},
        {FSS_TYPE_OGG, dir + "/three.ogg", 0, 10},
    };
    for (const NewCase &c : news) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FSS_NewMusic(c.type, c.name.c_str(), c.size), nullptr);
        EXPECT_EQ(errGetLastError(), c.code);
    }

    // A null music is refused by both the start and the volume getter; the getter's failure value
    // is -1.0f.
    EXPECT_EQ(FSS_StartMusic(nullptr), -1);
    EXPECT_EQ(errGetLastError(), 10);
    EXPECT_EQ(FSS_GetMusicVolume(nullptr), -1.0f);
    EXPECT_EQ(errGetLastError(), 10);

    FSS_Music_t *m = FSS_NewMusic(FSS_TYPE_OGG, good.path.c_str(), 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(FSS_SetMusicVolume(m, 0.25f), 0);
    // A volume above 1 is refused, and the 0.25 set before it is kept.
    EXPECT_EQ(FSS_SetMusicVolume(m, 1.5f), -1);
    EXPECT_EQ(errGetLastError(), 10);
    EXPECT_FLOAT_EQ(FSS_GetMusicVolume(m), 0.25f);
    EXPECT_EQ(FSS_SetMusicPos(m, -4), -1);
    EXPECT_EQ(errGetLastError(), 10);
    // chirp(RATE / 10) is 4410 frames, 100 ms.
    EXPECT_EQ(FSS_GetMusicLength(m), 100);
    EXPECT_EQ(FSS_GetMusicPlayTimePos(m), -1) << "nothing heard before a start";
    EXPECT_EQ(FSS_FreeMusic(m), 0);
    FSS_Done();
}

// Without any output device the set-up fails with its code, and nothing else breaks.
TEST(FssNoDevice, InitFailsCleanly)
{
    // The threadsafe style runs the death test in a freshly started copy of the test binary, which
    // is needed when other threads may already exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with the last error code only if FSS_Init returned -1, otherwise with 99, so
    // an unexpected success can never match the expected code.
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
            unsetenv("ALSOFT_CONF");
            BaseRun run;
            int r = FSS_Init(FSS_FREQ_44100 | FSS_CHANNEL_STEREO);
            int code = errGetLastError();
            FSS_Done();
            std::exit(r == -1 ? code : 99);
        },
        ::testing::ExitedWithCode(13), "");
}

}  // namespace
