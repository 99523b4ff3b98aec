// The import on real models from Debian's test models: counts survive the trip into our scene and
// through its file, node animation becomes a moving track, and broken files are refused with a reason.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "read_file.h"
#include "scene/import/import.h"
#include "test_models.h"

namespace fs = std::filesystem;

namespace {

struct Counts {
    int objects, vertices, faces, materials, images, lights, keys;
};

Counts countsOf(const _SNV_SCENE &s, int images)
{
    // The braces fill the fields in declaration order, so vertices, faces and lights start at 0
    // and keys starts from the camera's position keys before the objects' are added.
    Counts c{s.OBJECTS, 0, 0, s.MATERIALS, images, 0, s.CAMPOSKEYS};
    // Each object adds its vertices, faces and position keys; for the animated box that is 9
    // camera keys plus 52 object keys, 61 in all.
    for (int i = 0; i < s.OBJECTS; i++) {
        c.vertices += s.OBJ[i].VERTICES;
        c.faces += s.OBJ[i].FACES;
        c.keys += s.OBJ[i].POSKEYS;
    }
    // Only enabled lights count, so a disabled light in the scene does not raise the total.
    for (const _SNV_LIGHT &l : s.LIGHT)
        c.lights += l.ENABLED ? 1 : 0;
    return c;
}

struct Model {
    const char *path;
    Counts want;  // objects and materials count the ground the import adds
};

// Vertices as the library joins them and ours welds them, faces as it triangulates them, plus the
// ground's 625 and 1152; lights: the file's, else the key and fill; keys: the camera's (nine for the
// flight round the model) and the objects' positions (the animated box: one a frame, 52).
const Model kModelsTable[] = {
    {"glTF2/BoxTextured-glTF/BoxTextured.gltf", {2, 24 + 625, 12 + 1152, 3, 1, 2, 9}},
    {"OBJ/spider.obj", {20, 942 + 625, 1312 + 1152, 7, 5, 2, 9}},
    {"Collada/duck.dae", {2, 2399 + 625, 4212 + 1152, 2, 1, 1, 1}},
    {"3DS/cube_with_diffuse_texture.3DS", {2, 24 + 625, 12 + 1152, 2, 1, 2, 9}},
    {"PLY/Wuson.ply", {2, 11152 + 625, 3732 + 1152, 2, 0, 2, 9}},
    {"STL/Spider_binary.stl", {2, 3786 + 625, 1312 + 1152, 2, 0, 2, 9}},
    {"Collada/box_nested_animation.dae", {2, 24 + 625, 12 + 1152, 2, 0, 2, 9 + 52}},
};

// TearDown frees the scene after every test, even one that stopped at a failed ASSERT, so a test
// need only free the extra scenes it makes itself.
class Import : public ModelsTest {
protected:
    void TearDown() override { SNV_Free(scene); }
    _SNV_SCENE scene{};
    IMPORT_RESULT result;
};

// EXPECT rather than ASSERT, so every field that differs is reported, each tagged with the stage
// it came from.
void expectCounts(const Counts &got, const Counts &want, const std::string &what)
{
    EXPECT_EQ(got.objects, want.objects) << what;
    EXPECT_EQ(got.vertices, want.vertices) << what;
    EXPECT_EQ(got.faces, want.faces) << what;
    EXPECT_EQ(got.materials, want.materials) << what;
    EXPECT_EQ(got.images, want.images) << what;
    EXPECT_EQ(got.lights, want.lights) << what;
    EXPECT_EQ(got.keys, want.keys) << what;
}

// Each model is imported, counted, saved to bytes in memory, loaded from them again and counted
// once more, so a count lost in the scene file fails under "loaded back" and not under "imported".
TEST_F(Import, CountsSurviveTheImportAndTheSceneFile)
{
    for (const Model &m : kModelsTable) {
        SCOPED_TRACE(m.path);
        IMPORT_RESULT r;
        ASSERT_TRUE(IMPORT_File((kModels / m.path).c_str(), IMPORT_OPTIONS{}, scene, r)) << r.ERROR;
        expectCounts(countsOf(scene, int(r.IMAGES.size())), m.want, "imported");
        std::vector<uint8_t> bytes;
        SNV_SaveMemory(scene, bytes);
        _SNV_SCENE back{};
        ASSERT_EQ(SNV_LoadMemory(back, bytes.data(), bytes.size(), m.path), 0);
        // Images are not counted from the scene, so the loaded scene is checked against the
        // import's own image count.
        expectCounts(countsOf(back, int(r.IMAGES.size())), m.want, "loaded back");
        SNV_Free(back);
        for (const IMPORT_IMAGE &i : r.IMAGES)
            EXPECT_GT(i.DATA.size(), 18u) << i.NAME;
    }
}

// The import runs in a child process and must match the duck's row of the table and give the same
// texture bytes as a direct import in this process.
TEST_F(Import, TheChildProcessGivesWhatTheImportGives)
{
    const fs::path duck = kModels / "Collada/duck.dae";
    ASSERT_TRUE(IMPORT_FileIsolated(duck.c_str(), IMPORT_OPTIONS{}, scene, result)) << result.ERROR;
    ASSERT_EQ(result.IMAGES.size(), 1u);
    // One image is passed because the assertion above proved it; kModelsTable[2] is the duck's
    // row, so reordering the table breaks this line.
    expectCounts(countsOf(scene, 1), kModelsTable[2].want, "isolated");
    IMPORT_RESULT direct;
    _SNV_SCENE same{};
    ASSERT_TRUE(IMPORT_File(duck.c_str(), IMPORT_OPTIONS{}, same, direct));
    EXPECT_EQ(direct.IMAGES[0].DATA, result.IMAGES[0].DATA);
    SNV_Free(same);
}

// A position is taken at the start of the track and at its last key, and the two must lie more
// than 0.1 apart, measured as the sum of the distances along X, Y and Z.
TEST_F(Import, NodeAnimationMovesTheObject)
{
    const fs::path box = kModels / "Collada/box_nested_animation.dae";
    ASSERT_TRUE(IMPORT_File(box.c_str(), IMPORT_OPTIONS{}, scene, result)) << result.ERROR;
    ASSERT_GE(scene.OBJECTS, 1);
    const _SNV_OBJECT &o = scene.OBJ[0];
    ASSERT_GT(o.POSKEYS, 1);
    _SNV_VECTOR first{}, last{};
    SPLINE_LINEAR_POS(first, scene, 0, 0);
    SPLINE_LINEAR_POS(last, scene, 0, float(o.POSITION[o.POSKEYS - 1].KEY));
    EXPECT_GT(std::fabs(last.X - first.X) + std::fabs(last.Y - first.Y) + std::fabs(last.Z - first.Z), 0.1f);
}

// Tracks only move objects: a cube that spins in place keeps its first pose, and the import says so.
TEST_F(Import, ATurnTheEngineCannotShowIsAWarning)
{
    // The import must succeed, and only the text of its warnings is searched, for the word
    // "turns".
    ASSERT_TRUE(IMPORT_File((kModels / "3DS/RotatingCube.3DS").c_str(), IMPORT_OPTIONS{}, scene, result))
        << result.ERROR;
    const bool said = std::any_of(result.WARNINGS.begin(), result.WARNINGS.end(),
                                  [](const std::string &w) { return w.find("turns") != std::string::npos; });
    EXPECT_TRUE(said);
}

// The fitted Wuson stands on z = 0, its longest side is 10 units whatever axis it lies on, and it
// is centred in X; a span of -3 to 3 gives lo + hi = 0.
TEST_F(Import, TheSceneStandsZUpFittedOnTheGround)
{
    ASSERT_TRUE(IMPORT_File((kModels / "PLY/Wuson.ply").c_str(), IMPORT_OPTIONS{}, scene, result));
    // The bounds start beyond any vertex, so the first vertex sets both of them.
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    const _SNV_OBJECT &o = scene.OBJ[0];
    for (int i = 0; i < o.VERTICES; i++) {
        const float v[3] = {o.VERTEX[i].X, o.VERTEX[i].Y, o.VERTEX[i].Z};
        for (int k = 0; k < 3; k++)
            lo[k] = std::min(lo[k], v[k]), hi[k] = std::max(hi[k], v[k]);
    }
    EXPECT_NEAR(lo[2], 0, 1e-3);
    EXPECT_NEAR(std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]}), 10, 1e-3);
    EXPECT_NEAR(lo[0] + hi[0], 0, 1e-3);
    // The import also gives the scene a camera path.
    EXPECT_GT(scene.CAMPOSKEYS, 0);
}

// The hint is the format name handed to IMPORT_Memory, since bytes in memory have no file name to
// go by.
struct Bad {
    const char *what, *hint;
    std::string bytes;
};

// Returns the first KEEP bytes of a test model, or the whole file when it is shorter.
std::string truncated(const char *path, size_t keep)
{
    std::string b = ReadFile(kModels / path);
    return b.substr(0, std::min(keep, b.size()));
}

TEST_F(Import, BrokenFilesAreRefusedWithAReason)
{
    // The buffer view starts at byte 4000 of a buffer only 36 bytes long.
    const std::string gltfOutside =
        R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
        R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],)"
        R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","max":[1,1,0],"min":[0,0,0]}],)"
        R"("bufferViews":[{"buffer":0,"byteOffset":4000,"byteLength":36}],)"
        R"("buffers":[{"byteLength":36,"uri":"data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA"}]})";
    // The garbage string is given an explicit length so its zero byte is kept, where a constructor
    // reading a C string would stop at it; the PLY declares two billion vertices but holds one
    // line of data.
    const Bad cases[] = {
        {"garbage", "obj", std::string("\x01\x02\xff garbage \x7f\x00 more", 20)},
        {"empty OBJ", "obj", "# nothing here\n"},
        {"NaN positions", "obj", "v nan 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"},
        {"infinite positions", "obj", "v inf 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"},
        {"face outside the vertices", "obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n"},
        {"buffer view outside its buffer", "gltf", gltfOutside},
        {"truncated binary glTF", "glb", truncated("glTF2/BoxTextured-glTF-Binary/BoxTextured.glb", 600)},
        {"PLY counts beyond its size", "ply",
         "ply\nformat ascii 1.0\nelement vertex 2000000000\nproperty float x\nproperty float y\n"
         "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n"},
    };
    // One scene is shared by all the cases, so each refused import must leave no objects and no
    // images behind, besides giving a reason.
    for (const Bad &b : cases) {
        SCOPED_TRACE(b.what);
        IMPORT_RESULT r;
        EXPECT_FALSE(IMPORT_Memory(b.bytes.data(), b.bytes.size(), b.hint, IMPORT_OPTIONS{}, scene, r));
        EXPECT_FALSE(r.ERROR.empty());
        EXPECT_EQ(scene.OBJECTS, 0);
        EXPECT_TRUE(r.IMAGES.empty());
    }
}

TEST_F(Import, AMissingTextureGetsTheCheckerAndAWarning)
{
    const std::string obj =
        "mtllib m.mtl\nusemtl a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n";
    // Without a folder the material's texture cannot be found: the import goes on with the checker.
    const fs::path dir = fs::temp_directory_path() / ("orv_import_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::FILE *f = std::fopen((dir / "m.obj").c_str(), "w");
    std::fputs(obj.c_str(), f);
    std::fclose(f);
    f = std::fopen((dir / "m.mtl").c_str(), "w");
    std::fputs("newmtl a\nKd 1 1 1\nmap_Kd nowhere.png\n", f);
    std::fclose(f);
    // The material names nowhere.png, which is never written, so the texture cannot be found; the
    // folder is removed only after the import.
    ASSERT_TRUE(IMPORT_File((dir / "m.obj").c_str(), IMPORT_OPTIONS{}, scene, result)) << result.ERROR;
    fs::remove_all(dir);
    // The missing texture is replaced by a single checker image, and the first warning names the
    // file that was missing.
    ASSERT_EQ(result.IMAGES.size(), 1u);
    EXPECT_NE(result.IMAGES[0].NAME.find("checker"), std::string::npos);
    ASSERT_FALSE(result.WARNINGS.empty());
    EXPECT_NE(result.WARNINGS[0].find("nowhere.png"), std::string::npos);
}

TEST(ImportNames, ForeignFilesAndSafeBaseNames)
{
    // Files count as foreign by their extension, in any case; a dot in a folder name is not an
    // extension, and a scene file (.snv) is not foreign.
    EXPECT_TRUE(IMPORT_IsForeign("model.glb"));
    EXPECT_TRUE(IMPORT_IsForeign("dir.v2/Model.OBJ"));
    EXPECT_FALSE(IMPORT_IsForeign("stage.snv"));
    EXPECT_FALSE(IMPORT_IsForeign("STAGE.SNV"));
    EXPECT_FALSE(IMPORT_IsForeign("dir.v2/noextension"));
    // The folder and the extension are dropped, and the space and both parentheses each become an
    // underscore: "my model (2)" gives my_model__2_.
    EXPECT_EQ(IMPORT_BaseName("/x/my model (2).glb"), "my_model__2_");
}

}  // namespace
