// Playback through SDL's "disk" audio driver, which writes the device's bytes to a file.
#include "audio/wave_play.h"
#include "show/core/win_music.h"
#include "read_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Stereo frames that are never silent and never repeat: left counts 1 .. 32767, right counts the
// wraps of left below zero.
std::vector<uint8_t> ramp(size_t frames, int offset = 0)
{
    std::vector<uint8_t> b;
    for (size_t i = 0; i < frames; i++) {
        size_t k = i + offset;
        int16_t l = (int16_t)(k % 32767 + 1), r = (int16_t)(-1 - (int)(k / 32767));
        for (int16_t s : {l, r}) {
            b.push_back((uint8_t)s);
            b.push_back((uint8_t)((uint16_t)s >> 8));
        }
    }
    return b;
}

// A second signal whose right channel is positive, so it never matches the ramp.
std::vector<uint8_t> other(size_t frames)
{
    std::vector<uint8_t> b;
    for (size_t i = 0; i < frames; i++) {
        int16_t l = (int16_t)(20000 + i % 1000), r = 7;
        for (int16_t s : {l, r}) {
            b.push_back((uint8_t)s);
            b.push_back((uint8_t)((uint16_t)s >> 8));
        }
    }
    return b;
}

std::vector<uint8_t> wave(const std::vector<uint8_t> &pcm)
{
    std::vector<uint8_t> w(44);
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; i++)
            w[at + i] = (uint8_t)(v >> (8 * i));
    };
    std::memcpy(&w[0], "RIFF", 4);
    put32(4, (uint32_t)pcm.size() + 36);
    std::memcpy(&w[8], "WAVEfmt ", 8);
    put32(16, 16);
    w[20] = 1;
    w[22] = 2;
    put32(24, 44100);
    put32(28, 176400);
    w[32] = 4;
    w[34] = 16;
    std::memcpy(&w[36], "data", 4);
    put32(40, (uint32_t)pcm.size());
    w.insert(w.end(), pcm.begin(), pcm.end());
    return w;
}

class Playback : public ::testing::Test {
protected:
    std::string file;
    void SetUp() override
    {
        file = ::testing::TempDir() + "playback_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
               ".raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    }
    void TearDown() override
    {
        plat_sndShutdown();
        std::remove(file.c_str());
    }
    // Closes the device and returns what it wrote, leading silence removed.
    std::vector<uint8_t> captured()
    {
        plat_sndShutdown();
        std::vector<uint8_t> b = ReadBytes(file);
        size_t lead = 0;
        while (lead < b.size() && b[lead] == 0)
            lead++;
        lead -= lead % 4;
        return std::vector<uint8_t>(b.begin() + (long)lead, b.end());
    }
};

// Length of the common prefix of out[at..] and want.
size_t matching(const std::vector<uint8_t> &out, size_t at, const uint8_t *want, size_t n)
{
    size_t k = 0;
    while (at + k < out.size() && k < n && out[at + k] == want[k])
        k++;
    return k;
}

bool silentFrom(const std::vector<uint8_t> &out, size_t at)
{
    for (size_t i = at; i < out.size(); i++)
        if (out[i] != 0)
            return false;
    return true;
}

TEST_F(Playback, ImagePlaysBitExactAndStopSilences)
{
    auto pcm = ramp(44100);
    auto img = wave(pcm);
    ASSERT_EQ(plat_sndPlaySound(img.data(), SND_ASYNC | SND_MEMORY), 1);
    sleepMs(300);
    ASSERT_EQ(plat_sndPlaySound(nullptr, SND_ASYNC | SND_MEMORY), 1);
    // After the stop the image is no longer read: scribble over it.
    std::memset(img.data(), 0x55, img.size());
    sleepMs(150);
    auto out = captured();
    size_t n = matching(out, 0, pcm.data(), pcm.size());
    EXPECT_GE(n, 4096u) << "played from the first sample frame";
    EXPECT_LT(n, pcm.size()) << "stopped before the end";
    EXPECT_EQ(n % 4, 0u);
    EXPECT_TRUE(silentFrom(out, n)) << "nothing after the stop";
}

TEST_F(Playback, NewStartReplacesWithoutOverlap)
{
    auto a = ramp(44100), b = other(44100);
    auto ia = wave(a), ib = wave(b);
    ASSERT_EQ(plat_sndPlaySound(ia.data(), SND_ASYNC | SND_MEMORY), 1);
    sleepMs(200);
    ASSERT_EQ(plat_sndPlaySound(ib.data(), SND_ASYNC | SND_MEMORY), 1);
    sleepMs(200);
    plat_sndPlaySound(nullptr, SND_ASYNC | SND_MEMORY);
    auto out = captured();
    size_t na = matching(out, 0, a.data(), a.size());
    ASSERT_GE(na, 4u);
    size_t nb = matching(out, na, b.data(), b.size());
    EXPECT_GE(nb, 4096u) << "the second image starts at its first frame right after the first";
    EXPECT_TRUE(silentFrom(out, na + nb));
}

TEST_F(Playback, ShortImagePlaysToItsEndThenSilence)
{
    auto pcm = ramp(2000);
    auto img = wave(pcm);
    ASSERT_EQ(plat_sndPlaySound(img.data(), SND_ASYNC | SND_MEMORY), 1);
    sleepMs(200);
    auto out = captured();
    EXPECT_EQ(matching(out, 0, pcm.data(), pcm.size()), pcm.size());
    EXPECT_TRUE(silentFrom(out, pcm.size()));
}

TEST_F(Playback, MalformedImagesAreRefused)
{
    auto good = wave(ramp(100));
    struct {
        const char *name;
        int at;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"not RIFF", 0, {'R', 'I', 'F', 'X'}},
        {"not WAVE", 8, {'A', 'V', 'I', ' '}},
        {"8-bit samples", 34, {8, 0}},
        {"compressed format", 20, {2, 0}},
        {"no channels", 22, {0, 0}},
        {"RIFF size cuts the header", 4, {20, 0, 0, 0}},
        {"data before fmt", 12, {'d', 'a', 't', 'a'}},
    };
    for (auto &c : cases) {
        auto img = good;
        std::memcpy(&img[c.at], c.bytes.data(), c.bytes.size());
        EXPECT_EQ(plat_sndPlaySound(img.data(), SND_ASYNC | SND_MEMORY), 0) << c.name;
    }
    EXPECT_EQ(plat_sndPlaySound(good.data(), 0), 0) << "only images in memory";
}

TEST_F(Playback, DataSizeBeyondRiffIsCut)
{
    auto pcm = ramp(1000);
    auto img = wave(pcm);
    img[40] = 0xFF;  // data chunk claims more than the RIFF holds
    img[43] = 0x7F;
    ASSERT_EQ(plat_sndPlaySound(img.data(), SND_ASYNC | SND_MEMORY), 1);
    sleepMs(150);
    auto out = captured();
    EXPECT_EQ(matching(out, 0, pcm.data(), pcm.size()), pcm.size());
    EXPECT_TRUE(silentFrom(out, pcm.size()));
}

TEST_F(Playback, NoDeviceRunsSilently)
{
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    auto img = wave(ramp(100));
    EXPECT_EQ(plat_sndPlaySound(img.data(), SND_ASYNC | SND_MEMORY), 0);
    EXPECT_EQ(plat_sndPlaySound(nullptr, SND_ASYNC | SND_MEMORY), 1);

    std::vector<uint8_t> pcm = ramp(44100);
    ASSERT_EQ(MUSIC_SetPCM(pcm.data(), (uint32_t)pcm.size()), 0);
    MUSIC_PLAY(0);
    MUSIC_PLAY(500);
    MUSIC_STOP();
    MUSIC_SetPCM(nullptr, 0);
}

// Without an audio output the user reads one line, and nothing from the sound libraries (ALSA prints
// every failed probe of a missing card unless told otherwise); music that plays again re-arms the line.
TEST_F(Playback, NoDeviceIsOneLineAndTheLibrariesStayQuiet)
{
    const char *told = "no audio output: playing without sound\n";
    const struct {
        const char *driver, *device;
        const char *err;
    } steps[] = {
        {"disk", nullptr, ""},
        {"alsa", "hw:CARD=orvelle_none", told},  // a card that is not there
        {"alsa", "hw:CARD=orvelle_none", ""},    // told already
        {"disk", nullptr, ""},
        {"no-such-driver", nullptr, told},
    };
    std::vector<uint8_t> pcm = ramp(44100);
    ASSERT_EQ(MUSIC_SetPCM(pcm.data(), (uint32_t)pcm.size()), 0);
    for (const auto &s : steps) {
        SCOPED_TRACE(std::string(s.driver) + " " + (s.device ? s.device : ""));
        plat_sndShutdown();
        setenv("SDL_AUDIODRIVER", s.driver, 1);
        if (s.device)
            setenv("AUDIODEV", s.device, 1);
        else
            unsetenv("AUDIODEV");
        testing::internal::CaptureStderr();
        MUSIC_PLAY(0);
        MUSIC_PLAY(500);
        MUSIC_STOP();
        const std::string err = testing::internal::GetCapturedStderr();
        if (std::string(s.driver) == "disk")  // it announces itself: only the line must be missing
            EXPECT_EQ(err.find(told), std::string::npos) << err;
        else
            EXPECT_EQ(err, s.err);
    }
    unsetenv("AUDIODEV");
    MUSIC_SetPCM(nullptr, 0);
}

TEST_F(Playback, MusicPlaysFromThePosition)
{
    // Two seconds of music; 1000 ms starts 44100 frames (176400 bytes) in.
    auto pcm = ramp(88200);
    ASSERT_EQ(MUSIC_SetPCM(pcm.data(), (uint32_t)pcm.size()), 0);
    EXPECT_EQ(MUSIC_Jump(0), 0u);
    EXPECT_EQ(MUSIC_Jump(1000), 176400u);
    EXPECT_EQ(MUSIC_Jump(1), 176u);                       // trunc(44.1) whole frames
    EXPECT_EQ(MUSIC_Jump(4294967295u), 757632230836ull);  // 64-bit, no wrap

    MUSIC_PLAY(1000);
    sleepMs(250);
    MUSIC_STOP();
    auto out = captured();
    size_t n = matching(out, 0, pcm.data() + 176400, pcm.size() - 176400);
    EXPECT_GE(n, 4096u);
    EXPECT_TRUE(silentFrom(out, n));
    MUSIC_SetPCM(nullptr, 0);
}

// An image played from a position borrows the 44 bytes in front of it for its header: played again
// from the start, the music has its own bytes there.
TEST_F(Playback, MusicFromTheStartAfterALaterPositionIsWhole)
{
    auto pcm = ramp(88200);
    ASSERT_EQ(MUSIC_SetPCM(pcm.data(), (uint32_t)pcm.size()), 0);
    MUSIC_PLAY(10);  // 441 frames in: the header covers bytes 1720 .. 1763
    sleepMs(100);
    MUSIC_PLAY(0);
    sleepMs(200);
    MUSIC_STOP();
    auto out = captured();
    size_t n0 = matching(out, 0, pcm.data() + 1764, pcm.size() - 1764);
    ASSERT_GE(n0, 4u);
    EXPECT_GE(matching(out, n0, pcm.data(), pcm.size()), 4096u);
    MUSIC_SetPCM(nullptr, 0);
}

TEST_F(Playback, MusicRestartAndPositionPastTheEnd)
{
    auto pcm = ramp(88200);
    ASSERT_EQ(MUSIC_SetPCM(pcm.data(), (uint32_t)pcm.size()), 0);
    MUSIC_PLAY(0);
    sleepMs(200);
    MUSIC_PLAY(1500);  // restarts at the new position without overlap
    sleepMs(200);
    MUSIC_PLAY(2000);  // exactly the end: stops and plays nothing
    sleepMs(100);
    MUSIC_PLAY(271500);  // far past the end
    sleepMs(100);
    auto out = captured();
    size_t n0 = matching(out, 0, pcm.data(), pcm.size());
    ASSERT_GE(n0, 4u);
    size_t jump = 66150 * 4;
    size_t n1 = matching(out, n0, pcm.data() + jump, pcm.size() - jump);
    EXPECT_GE(n1, 4096u);
    EXPECT_TRUE(silentFrom(out, n0 + n1));
    MUSIC_SetPCM(nullptr, 0);
}

}  // namespace
