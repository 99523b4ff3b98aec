// Checks the music, level tracks and event list that the build composed into the content folder.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio_check.h"
#include "audio/spikes.h"
#include "read_file.h"
#include "scratch_dir.h"

namespace {

// Reads what the build wrote into ORV_CONTENT_DIR and checks it from outside. The Ogg music is
// decoded once with libvorbisfile and measured with audio_check. The 15 level tracks are decoded
// from 16-bit little-endian values and sampled at pattern and spike times. The event list is
// parsed as fixed 8-byte records. A second composer run into a scratch folder must reproduce every
// file. Times map to level entries in 10 ms steps and to patterns in 6857 ms steps.
const std::string kDir = ORV_CONTENT_DIR;

// Stem s is read from file number s + 1, so stem 0 is 01.rms. Each byte pair is little-endian
// unsigned, divided by 65536, so 0xFFFF gives just under 1.0. An odd trailing byte is ignored.
std::vector<float> level_track(int stem)
{
    char name[16];
    std::snprintf(name, sizeof name, "/%02d.rms", stem + 1);
    std::vector<uint8_t> b = ReadBytes(kDir + name);
    std::vector<float> v(b.size() / 2);
    for (size_t i = 0; i < v.size(); i++)
        v[i] = (float)(b[2 * i] | (b[2 * i + 1] << 8)) / 65536.0f;
    return v;
}

// The show's pattern length is 6857 ms; entry n is the level at n * 10 ms.
size_t entry_of_ms(double ms)
{
    // Truncates: 68.57 ms falls in entry 6.
    return (size_t)(ms / 10.0);
}
double pattern_ms(int p)
{
    return 6857.0 * p;
}

struct Decoded {
    int channels = 0;
    long rate = 0;
    std::vector<float> left, right;
};

const Decoded &music()
{
    // Decoded on the first call and shared by every test. If the file fails to open, channels
    // stays 0 and the channel assertion fails.
    static Decoded d = [] {
        Decoded out;
        OggVorbis_File vf;
        if (ov_fopen((kDir + "/music.ogg").c_str(), &vf) != 0)
            return out;
        vorbis_info *vi = ov_info(&vf, -1);
        out.channels = vi->channels;
        out.rate = vi->rate;
        int section = 0;
        for (;;) {
            float **pcm = nullptr;
            // Returns frames per channel, up to 4096 per call. Both 0 (end of file) and a negative
            // value (error) stop the loop.
            long n = ov_read_float(&vf, &pcm, 4096, &section);
            if (n <= 0)
                break;
            out.left.insert(out.left.end(), pcm[0], pcm[0] + n);
            out.right.insert(out.right.end(), pcm[out.channels > 1 ? 1 : 0], pcm[out.channels > 1 ? 1 : 0] + n);
        }
        ov_clear(&vf);
        return out;
    }();
    return d;
}

TEST(ComposerOutput, MusicIsLongLoudStereoAndUnclipped)
{
    const Decoded &d = music();
    ASSERT_EQ(d.channels, 2);
    ASSERT_EQ(d.rate, 44100);
    // At least 264 s at 44100 Hz.
    EXPECT_GE(d.left.size(), 264u * 44100u);
    double lufs = audio_check::integrated_lufs(d.left, d.right, 44100);
    EXPECT_NEAR(lufs, -14.0, 1.0);
    EXPECT_LE(audio_check::true_peak_db(d.left, d.right), -1.0);
    size_t clipped = 0;
    for (const std::vector<float> *c : {&d.left, &d.right})
        for (float x : *c)
            clipped += std::fabs(x) >= 32767.0f / 32768.0f;
    EXPECT_EQ(clipped, 0u);
    // the tail has died away by the end of the show's closing card
    float tail = 0;
    for (size_t i = 264 * 44100; i < d.left.size(); i++)
        tail = std::max({tail, std::fabs(d.left[i]), std::fabs(d.right[i])});
    EXPECT_LT(tail, 0.01f);
}

TEST(ComposerOutput, LevelTracksCoverTheShowAndCarryTheirStems)
{
    for (int s = 0; s < 15; s++) {
        std::vector<float> v = level_track(s);
        // 26400 entries of 10 ms cover the 264 s show. A peak above 0.85 shows the track was
        // normalised.
        EXPECT_GE(v.size(), 26400u) << "stem " << s;
        EXPECT_GT(*std::max_element(v.begin(), v.end()), 0.85f) << "stem " << s << " is not normalised";
    }
    // where each scene reads a stem, that stem must be sounding
    struct Need {
        int stem, from, to;
    };
    // Each entry gives a stem and the first and last pattern (inclusive) in which it must sound.
    const Need needs[] = {{0, 4, 5},   {1, 6, 9},   {2, 0, 1},   {2, 3, 3},   {3, 2, 2},   {4, 6, 9},    {4, 14, 19},
                          {4, 26, 27}, {4, 30, 33}, {7, 12, 13}, {9, 30, 33}, {10, 5, 37}, {13, 20, 37}, {14, 20, 23}};
    for (const Need &n : needs) {
        std::vector<float> v = level_track(n.stem);
        for (int p = n.from; p <= n.to; p++) {
            // Pattern p spans entries floor(685.7p) up to floor(685.7(p + 1)). For p = 4 that is
            // entries 2742 to 3428, 686 in all.
            size_t a = entry_of_ms(pattern_ms(p)), b = entry_of_ms(pattern_ms(p + 1));
            double sum = 0;
            float peak = 0;
            for (size_t i = a; i < b; i++)
                sum += v[i], peak = std::max(peak, v[i]);
            EXPECT_GT(peak, 0.4f) << "stem " << n.stem << " pattern " << p;
            // Requires both a peak above 0.4 and a mean above 0.05, so a single blip cannot pass.
            EXPECT_GT(sum / (double)(b - a), 0.05) << "stem " << n.stem << " pattern " << p;
        }
    }
}

TEST(ComposerOutput, WubHitsEverySpikeAndIsQuietJustBefore)
{
    // Reads file 06.rms, the track this test treats as the wub.
    std::vector<float> wub = level_track(5);
    for (const SYNC_SPIKE &s : SYNC_SPIKES) {
        size_t a = entry_of_ms(s.START), b = entry_of_ms(s.START + s.WIDTH);
        float in = *std::max_element(wub.begin() + (long)a, wub.begin() + (long)b);
        // Reads two entries before the spike's first entry, so every spike must start at 30 ms or
        // later.
        float before = std::max(wub[a - 3], wub[a - 2]);  // 20 to 30 ms before the spike
        EXPECT_GT(in, 0.7f) << "spike at " << s.START;
        EXPECT_LT(before, 0.2f) << "spike at " << s.START;
    }
    // and silent in pattern 28, which has no spikes
    for (size_t i = entry_of_ms(pattern_ms(28)) + 10; i < entry_of_ms(pattern_ms(29)); i++)
        ASSERT_LT(wub[i], 0.05f) << "at " << i * 10 << " ms";
}

TEST(ComposerOutput, KickLevelPeaksOnTheGrid)
{
    std::vector<float> kick = level_track(10);
    int peaks = 0;
    // Keeps entries of at least 0.5 that equal the maximum over the 11 entries from i - 5 to i +
    // 5. A flat top of two equal entries therefore counts twice.
    for (size_t i = 5; i + 5 < kick.size(); i++) {
        if (kick[i] < 0.5f || kick[i] != *std::max_element(kick.begin() + (long)i - 5, kick.begin() + (long)i + 6))
            continue;
        peaks++;
        // entry i ends at sample 441 (i + 1); a sixteenth is 4725 samples
        long since_grid = (long)((i + 1) * 441 % 4725);
        // The tolerance is 35 * 441 / 10 = 1543 samples in integer arithmetic. The modulo only
        // allows lateness: a peak just before a grid line gives nearly 4725 and fails.
        EXPECT_LE(since_grid, 35 * 441 / 10) << "kick level peak at " << i * 10 << " ms is off the grid";
    }
    EXPECT_GT(peaks, 400);
}

TEST(ComposerOutput, EventListHasExactlyTheEvaluatedRecordsInOrder)
{
    std::vector<uint8_t> b = ReadBytes(kDir + "/music.msd");
    // Exactly 4581 records of 8 bytes each.
    ASSERT_EQ(b.size(), 4581u * 8u);
    int32_t prev = 0;
    bool track4_in[40] = {};
    int notes = 0;
    for (size_t r = 0; r < 4581; r++) {
        const uint8_t *e = &b[r * 8];
        // Bytes 0 to 3 are the little-endian time. Records with byte 4 equal to 1 count as notes,
        // byte 5 must be at most 26, and a note's byte 6 must be under 128.
        int32_t t = (int32_t)((uint32_t)e[0] | (uint32_t)e[1] << 8 | (uint32_t)e[2] << 16 | (uint32_t)e[3] << 24);
        ASSERT_GE(t, 0);
        ASSERT_GE(t, prev) << "record " << r;
        prev = t;
        ASSERT_LE(e[5], 26) << "record " << r;
        if (e[4] != 1)
            continue;
        notes++;
        ASSERT_LT(e[6], 128);
        if (e[5] == 4)
            track4_in[std::min(39, t / (24 * 64))] = true;
    }
    EXPECT_GT(notes, 3000);
    for (int p : {5, 10, 11, 12, 13})
        EXPECT_TRUE(track4_in[p]) << "note track 4 silent in pattern " << p;
}

// Renders once more into a scratch folder: every output must match the build's byte for byte.
TEST(ComposerOutput, SecondRunIsByteIdentical)
{
    ScratchDir scratch("composer_again_");
    const std::string dir = scratch.dir.string();
    // Quotes the composer path and the folder so spaces survive the shell. The tool's output is
    // discarded.
    std::string cmd = "'" ORV_COMPOSER "' '" + dir + "' > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::vector<std::string> names = {"music.ogg", "music.msd"};
    for (int k = 1; k <= 15; k++) {
        char n[16];
        std::snprintf(n, sizeof n, "%02d.rms", k);
        names.push_back(n);
    }
    for (const std::string &n : names) {
        std::vector<uint8_t> a = ReadBytes(kDir + "/" + n), b = ReadBytes(dir + "/" + n);
        // Checking that the build's copy is non-empty stops two missing files from comparing
        // equal.
        EXPECT_FALSE(a.empty()) << n;
        EXPECT_TRUE(a == b) << n << " differs between runs";
    }
}

}  // namespace
