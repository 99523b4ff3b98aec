// The player's set as the generator makes it: the same bytes on every run, and a scene file that
// loads with its chunks intact and saves back byte for byte.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "run_cmd.h"
#include "scratch_dir.h"
#include "scene/scene.h"
#include "read_file.h"

namespace fs = std::filesystem;

namespace {

// Runs the scene generator twice in SetUpTestSuite, into two scratch folders with a 60-second
// limit, so both tests share the outputs. TearDownTestSuite resets the folders. One test compares
// the folders file by file and by count. The other loads stage.snv with _SNV_LOAD, counts enabled
// lights, moving lights, visible shadow casters, emitters, fogged objects and material features,
// then saves to memory and expects the file's exact bytes. dir points into the ScratchDir held by
// the optional, so it is valid only while scratch holds a value.
class Stage : public ::testing::Test {
protected:
    static inline std::optional<ScratchDir> scratch[2];
    static inline const fs::path *dir[2];
    static void SetUpTestSuite()
    {
        for (int i = 0; i < 2; i++) {
            scratch[i].emplace("orv_stage_");
            dir[i] = &scratch[i]->dir;
            Outcome r = run(std::string("\"") + ORV_SCENEGEN + "\" \"" + dir[i]->string() + "\"", 60);
            ASSERT_EQ(r.code, 0) << r.out;
        }
    }
    static void TearDownTestSuite()
    {
        for (std::optional<ScratchDir> &s : scratch)
            s.reset();
    }
};

TEST_F(Stage, GeneratorGivesTheSameFilesEveryRun)
{
    int files = 0;
    // Each file in the first folder must exist in the second with equal bytes.
    for (const auto &e : fs::directory_iterator(*dir[0])) {
        const fs::path other = *dir[1] / e.path().filename();
        ASSERT_TRUE(fs::exists(other)) << e.path().filename();
        EXPECT_EQ(ReadBytes(e.path()), ReadBytes(other)) << e.path().filename();
        files++;
    }
    // Equal file counts rule out extra files in the second folder.
    EXPECT_EQ(files, std::distance(fs::directory_iterator(*dir[1]), fs::directory_iterator{}));
}

TEST_F(Stage, SceneLoadsWithEverythingThePlayerShowsAndSavesBackUnchanged)
{
    const fs::path file = *dir[0] / "stage.snv";
    _SNV_SCENE s{};
    ASSERT_EQ(_SNV_LOAD(s, file.string().c_str()), 0);
    EXPECT_GE(s.CAMPOSKEYS, 2);
    EXPECT_GE(s.CAMTARGETKEYS, 2);
    int lights = 0, moving = 0, casters = 0, emitters = 0, fogged = 0;
    for (const _SNV_LIGHT &l : s.LIGHT) {
        lights += l.ENABLED;
        moving += l.ENABLED && l.POSKEYS > 1;
    }
    for (int i = 0; i < s.OBJECTS; i++) {
        // Only objects that are both visible and shadow casting count.
        casters += s.OBJ[i].CASTSHADOW && s.OBJ[i].VISIBLE;
        emitters += s.OBJ[i].PARTICLE.ENABLED;
        fogged += s.OBJ[i].USEFOG;
    }
    EXPECT_EQ(lights, 8);
    EXPECT_GE(moving, 1);
    EXPECT_GE(casters, 3);
    EXPECT_GE(emitters, 2);
    // Every object must use fog.
    EXPECT_EQ(fogged, s.OBJECTS);
    bool textured = false, alphaTested = false, blended = false, envMapped = false;
    for (int i = 0; i < s.MATERIALS; i++) {
        const _SNV_MATERIAL &m = s.MATERIAL[i];
        textured |= m.TEXTURED;
        alphaTested |= m.ALPHATEST > 0;
        blended |= m.BLEND != 0;
        envMapped |= m.ENVMAP;
    }
    EXPECT_TRUE(textured && alphaTested && blended && envMapped);
    std::vector<uint8_t> again;
    SNV_SaveMemory(s, again);
    // The saved bytes must equal the file, so loading then saving loses and reorders nothing.
    EXPECT_EQ(again, ReadBytes(file));
    SNV_Free(s);
}

}  // namespace
