// Models imported on the fly by the player: a textured model shows its texture, a closed model casts
// a shadow on the ground, and a broken one ends with status 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "golden_diff.h"
#include "run_cmd.h"
#include "scratch_dir.h"
#include "test_models.h"

namespace fs = std::filesystem;

namespace {

class Imported : public ModelsTest {
protected:
    ScratchDir scratch{"orv_sceneimport_"};
    // The picture of FRAME of MODEL at 320 x 180.
    GOLDEN_IMAGE picture(const char *model, const char *frame, const std::string &extra = "")
    {
        const fs::path out = scratch.dir / "shot.png";
        Outcome r = run(std::string("\"") + ORV_SCENEPLAY + "\" -pack \"" + ORV_SCENE_PACK + "\" \"" +
                            (kModels / model).string() + "\" -width 320 -height 180 -snapshot " + frame + " \"" +
                            out.string() + "\" " + extra,
                        120);
        EXPECT_EQ(r.code, 0) << r.out;
        GOLDEN_IMAGE img;
        std::string why;
        EXPECT_EQ(GOLDEN_READPNG(out.c_str(), img, why), 0) << why;
        return img;
    }
};

// Pixels whose colour leans clearly to one channel (0 red, 1 green, 2 blue).
int leaning(const GOLDEN_IMAGE &img, int channel)
{
    int n = 0;
    for (size_t i = 0; i + 2 < img.RGB.size(); i += 3) {
        int c = img.RGB[i + channel], o1 = img.RGB[i + (channel + 1) % 3], o2 = img.RGB[i + (channel + 2) % 3];
        n += c > o1 + 30 && c > o2 + 30;
    }
    return n;
}

// Pixels clearly darker in A than in B.
int darker(const GOLDEN_IMAGE &a, const GOLDEN_IMAGE &b)
{
    int n = 0;
    for (size_t i = 0; i + 2 < a.RGB.size() && i + 2 < b.RGB.size(); i += 3)
        n += a.RGB[i] + 20 < b.RGB[i] && a.RGB[i + 1] + 20 < b.RGB[i + 1] && a.RGB[i + 2] + 20 < b.RGB[i + 2];
    return n;
}

TEST_F(Imported, ATexturedModelShowsItsTexture)
{
    // The box's picture is a blue sky over green hills on grey; the material itself is white.
    GOLDEN_IMAGE img = picture("glTF2/BoxTextured-glTF/BoxTextured.gltf", "30");
    const int pixels = img.WIDTH * img.HEIGHT;
    EXPECT_GT(leaning(img, 2), pixels / 100);
    EXPECT_GT(leaning(img, 1), pixels / 100);
}

TEST_F(Imported, AClosedModelCastsAShadow)
{
    GOLDEN_IMAGE lit = picture("PLY/Wuson.ply", "60"), open = picture("PLY/Wuson.ply", "60", "-noshadows");
    ASSERT_EQ(lit.RGB.size(), open.RGB.size());
    // The shadow darkens a patch of the ground.
    EXPECT_GT(darker(lit, open), lit.WIDTH * lit.HEIGHT / 200);
    EXPECT_EQ(darker(open, lit), 0);
}

TEST_F(Imported, ABrokenModelEndsWithStatusOne)
{
    const fs::path bad = scratch.dir / "bad.obj";
    FILE *f = std::fopen(bad.c_str(), "w");
    std::fputs("v nan 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", f);
    std::fclose(f);
    Outcome r = run(std::string("\"") + ORV_SCENEPLAY + "\" -pack \"" + ORV_SCENE_PACK + "\" \"" + bad.string() +
                    "\" -snapshot 0 \"" + (scratch.dir / "x.png").string() + "\"");
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("bad.obj"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(scratch.dir / "x.png"));
}

}  // namespace
