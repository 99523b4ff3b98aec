#include "audio/vorbis.h"
#include "base/error.h"
#include "base/mem.h"
#include "ogg_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

std::string writeTemp(const char *name, const std::vector<uint8_t> &bytes)
{
    std::string path = ::testing::TempDir() + name;
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

class Vorbis : public ::testing::Test {
protected:
    static std::vector<int16_t> pcm;
    static std::string path;
    static void SetUpTestSuite()
    {
        pcm = sine(2 * 44100, 2, 44100, 441, 12000);
        path = writeTemp("vorbis_two_seconds.ogg", encodeOgg(pcm, 2, 44100));
    }
    static void TearDownTestSuite() { std::remove(path.c_str()); }
};
std::vector<int16_t> Vorbis::pcm;
std::string Vorbis::path;

TEST_F(Vorbis, DecodesWholeStream)
{
    Vorbis_t *v = Vorbis_Open(path.c_str());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->channels, 2);
    EXPECT_EQ(v->rate, 44100);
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

    EXPECT_EQ(Vorbis_SetPos(v, 4), 0);   // byte 4 of stereo PCM: sample 1
    EXPECT_EQ(Vorbis_Pos(v), 4u);
    EXPECT_EQ(Vorbis_SetPos(v, 7), 0);   // rounds down to a whole frame
    EXPECT_EQ(Vorbis_Pos(v), 4u);
    EXPECT_EQ(Vorbis_SetTimePos(v, 1500), 0);
    EXPECT_NEAR(Vorbis_TimePos(v), 1.5, 1e-6);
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

TEST(VorbisErrors, RefusedFilesLeaveNothingOpen)
{
    std::string text = writeTemp("vorbis_not_ogg.ogg", std::vector<uint8_t>(5000, 'x'));
    std::string empty = writeTemp("vorbis_empty.ogg", {});
    auto ogg = encodeOgg(sine(4410, 1, 44100, 300, 8000), 1, 44100);
    ogg.resize(ogg.size() / 3);
    std::string cut = writeTemp("vorbis_cut.ogg", ogg);
    for (const std::string &name : {text, empty, std::string("no-such-file.ogg")}) {
        errClear();
        EXPECT_EQ(Vorbis_Open(name.c_str()), nullptr) << name;
        EXPECT_EQ(errGetLastError(), 1) << name;
    }
    // A truncated stream still opens or is refused cleanly; what it decodes stays in its buffer.
    if (Vorbis_t *v = Vorbis_Open(cut.c_str())) {
        char *all = Vorbis_ReadAll(v);
        SYS_MemFree(&all);
        Vorbis_Close(v);
    }
    for (auto &p : {text, empty, cut})
        std::remove(p.c_str());
}

}  // namespace
