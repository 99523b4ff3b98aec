/*
 * Tests the Vorbis reader on one two-second stereo sine, encoded once per suite and written to a
 * temporary file. The whole-stream decoding must stay close to the source, byte and time positions
 * must land on whole frames, and a pack entry must decode and seek byte for byte like the plain
 * file. A refused or truncated file must leave the counts of open file handles and memory blocks
 * unchanged. writeTemp and decode are the shared helpers.
 */
#include "audio/vorbis.h"
#include "base/error.h"
#include "base/file.h"
#include "base/mem.h"
#include "ogg_fixture.h"
#include "pack_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string writeTemp(const char *name, const std::vector<uint8_t> &bytes)
{
    std::string path = ::testing::TempDir() + name;
    FILE *f = std::fopen(path.c_str(), "wb");
    // With an empty vector nothing is written, so the file has zero bytes.
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

// Decodes up to n bytes from the current position.
std::vector<char> decode(Vorbis_t *v, size_t n)
{
    std::vector<char> out(n);
    size_t at = 0;
    int got;
    // Loops because one Vorbis_Read may return fewer bytes than asked; a return of 0 or less ends
    // it, and the result shrinks to the bytes received.
    while (at < n && (got = Vorbis_Read(v, out.data() + at, (int)(n - at))) > 0)
        at += (size_t)got;
    out.resize(at);
    return out;
}

class Vorbis : public ::testing::Test {
protected:
    static std::vector<int16_t> pcm;
    static std::vector<uint8_t> ogg;
    static std::string path;
    static void SetUpTestSuite()
    {
        pcm = sine(2 * 44100, 2, 44100, 441, 12000);
        ogg = encodeOgg(pcm, 2, 44100);
        path = writeTemp("vorbis_two_seconds.ogg", ogg);
    }
    static void TearDownTestSuite() { std::remove(path.c_str()); }
};
std::vector<int16_t> Vorbis::pcm;
std::vector<uint8_t> Vorbis::ogg;
std::string Vorbis::path;

TEST_F(Vorbis, DecodesWholeStream)
{
    Vorbis_t *v = Vorbis_Open(path.c_str());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->channels, 2);
    EXPECT_EQ(v->rate, 44100);
    // 2 s × 44100 frames × 2 channels × 2 bytes = 352800 bytes.
    EXPECT_EQ(v->size, 2u * 44100 * 2 * 2);
    EXPECT_EQ(Vorbis_Size(v), v->size);
    char *all = Vorbis_ReadAll(v);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(Vorbis_Pos(v), v->size) << "decoded to the end";
    // Lossy, but close to the sine, sample for sample.
    const int16_t *s = (const int16_t *)all;
    double err = 0, sig = 0;
    for (size_t i = 0; i < pcm.size(); i++) {
        err += std::pow(s[i] - pcm[i], 2);
        sig += std::pow(pcm[i], 2);
    }
    // The error energy must stay below 1% of the signal energy.
    EXPECT_LT(err / sig, 0.01);
    SYS_MemFree(&all);
    Vorbis_Close(v);
}

TEST_F(Vorbis, ChunksAndPositions)
{
    Vorbis_t *v = Vorbis_Open(path.c_str());
    ASSERT_NE(v, nullptr);
    char buf[4096];
    int got = Vorbis_Read(v, buf, sizeof buf);
    EXPECT_GT(got, 0);
    EXPECT_EQ(Vorbis_Pos(v), (uint64_t)got);

    EXPECT_EQ(Vorbis_SetPos(v, 4), 0);  // byte 4 of stereo PCM: sample 1
    EXPECT_EQ(Vorbis_Pos(v), 4u);
    // Frames are 4 bytes, so byte 7 rounds down to byte 4.
    EXPECT_EQ(Vorbis_SetPos(v, 7), 0);  // rounds down to a whole frame
    EXPECT_EQ(Vorbis_Pos(v), 4u);
    EXPECT_EQ(Vorbis_SetTimePos(v, 1500), 0);
    EXPECT_NEAR(Vorbis_TimePos(v), 1.5, 1e-6);
    // 1500 ms is 66150 frames, byte 264600.
    EXPECT_EQ(Vorbis_Pos(v), 66150u * 4);

    // Read to the end in chunks: exactly the size, then 0.
    Vorbis_SetPos(v, 0);
    uint64_t total = 0;
    while ((got = Vorbis_Read(v, buf, sizeof buf)) > 0)
        total += got;
    EXPECT_EQ(got, 0);
    EXPECT_EQ(total, v->size);
    Vorbis_Close(v);
}

// The decoder reads a pack entry through the pack backend's seek and tell, which work on the
// entry's buffer rather than on a system file: every read and seek must give the same PCM as the
// plain file.
TEST_F(Vorbis, StreamFromAPackReadsAndSeeksLikeThePlainFile)
{
    std::string pack = ::testing::TempDir() + "vorbis_music.dat";
    writeBytes(pack, buildPack({{"music/stored.ogg", ogg, false}, {"music/packed.ogg", ogg, true}}).bytes);
    ASSERT_EQ(SYS_FilePackOpen(pack.c_str()), 0);
    // Counted after the pack is opened, so only handles left open by the decoders would change it
    // by the final check.
    int handles = SYS_FileOpenCount();

    Vorbis_t *plain = Vorbis_Open(path.c_str());
    ASSERT_NE(plain, nullptr);
    char *want = Vorbis_ReadAll(plain);
    ASSERT_NE(want, nullptr);
    for (const char *entry : {"music/stored.ogg", "music/packed.ogg"}) {
        ASSERT_NE(SYS_FindPack(entry), nullptr) << entry;
        Vorbis_t *v = Vorbis_Open(entry);
        ASSERT_NE(v, nullptr) << entry;
        EXPECT_EQ(v->channels, plain->channels) << entry;
        EXPECT_EQ(v->rate, plain->rate) << entry;
        ASSERT_EQ(v->size, plain->size) << entry;
        char *all = Vorbis_ReadAll(v);
        ASSERT_NE(all, nullptr) << entry;
        EXPECT_EQ(std::memcmp(all, want, v->size), 0) << entry;
        SYS_MemFree(&all);

        struct Step {
            const char *what;
            bool time;  // milliseconds, else a byte position
            int pos;
        } steps[] = {
            {"back to 1.5 s", true, 1500}, {"back to byte 4000", false, 4000},
            {"to the start", true, 0},     {"forward near the end", false, (int)v->size - 6000},
            {"back to 0.25 s", true, 250},
        };
        Vorbis_SetPos(plain, 0);
        for (const Step &st : steps) {
            int a = st.time ? Vorbis_SetTimePos(v, st.pos) : Vorbis_SetPos(v, st.pos);
            int b = st.time ? Vorbis_SetTimePos(plain, st.pos) : Vorbis_SetPos(plain, st.pos);
            EXPECT_EQ(a, 0) << entry << ": " << st.what;
            EXPECT_EQ(b, 0) << st.what;
            EXPECT_EQ(Vorbis_Pos(v), Vorbis_Pos(plain)) << entry << ": " << st.what;
            // 10000 bytes after each seek must match the plain file's bytes.
            EXPECT_EQ(decode(v, 10000), decode(plain, 10000)) << entry << ": " << st.what;
        }
        // and on to the end from the last seek
        std::vector<char> rest = decode(v, v->size);
        EXPECT_EQ(rest, decode(plain, plain->size)) << entry;
        EXPECT_EQ(Vorbis_Pos(v), (uint64_t)v->size) << entry;
        Vorbis_Close(v);
    }
    SYS_MemFree(&want);
    Vorbis_Close(plain);
    EXPECT_EQ(SYS_FileOpenCount(), handles);
    SYS_FileDone();  // unmaps the pack
    std::remove(pack.c_str());
}

TEST(VorbisErrors, RefusedFilesLeaveNothingOpen)
{
    std::string text = writeTemp("vorbis_not_ogg.ogg", std::vector<uint8_t>(5000, 'x'));
    std::string empty = writeTemp("vorbis_empty.ogg", {});
    auto ogg = encodeOgg(sine(4410, 1, 44100, 300, 8000), 1, 44100);
    ogg.resize(ogg.size() / 3);
    std::string cut = writeTemp("vorbis_cut.ogg", ogg);
    // Baselines taken after the files are written, so only the reader's leaks would move them.
    int handles = SYS_FileOpenCount(), blocks = SYS_MemBlocks();
    for (const std::string &name : {text, empty, std::string("no-such-file.ogg")}) {
        errClear();
        EXPECT_EQ(Vorbis_Open(name.c_str()), nullptr) << name;
        // Every refused file gives the same code.
        EXPECT_EQ(errGetLastError(), 1) << name;
        EXPECT_EQ(SYS_FileOpenCount(), handles) << name;
        EXPECT_EQ(SYS_MemBlocks(), blocks) << name;
    }
    // A truncated stream still opens or is refused cleanly; what it decodes stays in its buffer.
    if (Vorbis_t *v = Vorbis_Open(cut.c_str())) {
        char *all = Vorbis_ReadAll(v);
        SYS_MemFree(&all);
        Vorbis_Close(v);
    }
    EXPECT_EQ(SYS_FileOpenCount(), handles);
    EXPECT_EQ(SYS_MemBlocks(), blocks);
    for (auto &p : {text, empty, cut})
        std::remove(p.c_str());
}

}  // namespace
