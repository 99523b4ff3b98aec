// sceneconv as a user runs it: a model into a scene file with its textures, settings and pack; broken
// files refused with status 1 and a message naming them, bad usage with status 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "read_file.h"
#include "run_cmd.h"
#include "scratch_dir.h"
#include "test_models.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own scratch directory, and conv runs the sceneconv binary, quoted, with the
// given arguments.
class Convert : public ModelsTest {
protected:
    ScratchDir scratch{"orv_sceneconv_"};
    const fs::path dir = scratch.dir;
    Outcome conv(const std::string &args) { return run(std::string("\"") + ORV_SCENECONV + "\" " + args, 120); }
    fs::path write(const std::string &name, const std::string &bytes)
    {
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete before its path is returned.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    }
};

TEST_F(Convert, AModelBecomesSceneTexturesSettingsAndPack)
{
    const fs::path in = kModels / "glTF2/BoxTextured-glTF/BoxTextured.gltf";
    // The input model, the scene file, a settings file through -cfg, a pack through -pack, and
    // -fps 25.
    Outcome r = conv("\"" + in.string() + "\" \"" + (dir / "box.snv").string() + "\" -cfg \"" +
                     (dir / "box.cfg").string() + "\" -pack \"" + (dir / "box.dat").string() + "\" -fps 25");
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(fs::is_regular_file(dir / "box_0.tga")) << r.out;
    EXPECT_NE(ReadFile(dir / "box.cfg").find("texturename=box_0.tga"), std::string::npos);
    Outcome list = run(std::string("\"") + ORV_PACK + "\" list \"" + (dir / "box.dat").string() + "\"");
    ASSERT_EQ(list.code, 0) << list.out;
    // Listed names are matched with a leading space and a trailing newline, so one name cannot
    // match inside a longer one.
    for (const char *name : {" box.snv\n", " box.cfg\n", " box_0.tga\n", " noise.png\n", " SSAO.frag\n", " fs.vert\n"})
        EXPECT_NE(list.out.find(name), std::string::npos) << name << " missing from\n" << list.out;
    EXPECT_EQ(list.out.find("stage"), std::string::npos) << "the player's own set is not copied";
}

TEST_F(Convert, BrokenFilesAreRefusedWithStatusOne)
{
    const std::string glb = ReadFile(kModels / "glTF2/BoxTextured-glTF-Binary/BoxTextured.glb");
    const struct {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"garbage.obj", std::string("\x01\xff\x7f garbage", 11)},
        {"truncated.glb", glb.substr(0, glb.size() / 3)},
        {"nan.obj", "v nan 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"},
        {"huge.ply", "ply\nformat ascii 1.0\nelement vertex 2000000000\nproperty float x\nproperty float y\n"
                     "property float z\nend_header\n0 0 0\n"},
        {"outside.gltf", R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
                         R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"accessors":[{"bufferView":0,)"
                         R"("componentType":5126,"count":3,"type":"VEC3","max":[1,1,0],"min":[0,0,0]}],)"
                         R"("bufferViews":[{"buffer":0,"byteOffset":4000,"byteLength":36}],)"
                         R"("buffers":[{"byteLength":36,"uri":"data:application/octet-stream;base64,)"
                         R"(AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA"}]})"},
    };
    for (const auto &c : cases) {
        fs::path in = write(c.name, c.bytes);
        Outcome r = conv("\"" + in.string() + "\" \"" + (dir / "out.snv").string() + "\"");
        EXPECT_EQ(r.code, 1) << c.name << ": " << r.out;
        EXPECT_NE(r.out.find(c.name), std::string::npos) << r.out;
        EXPECT_FALSE(fs::exists(dir / "out.snv")) << c.name;
    }
    // For a missing input only the status is checked.
    Outcome missing = conv("\"" + (dir / "nowhere.glb").string() + "\" \"" + (dir / "out.snv").string() + "\"");
    EXPECT_EQ(missing.code, 1) << missing.out;
}

TEST_F(Convert, BadUsageIsStatusTwo)
{
    const std::string in = "\"" + (kModels / "OBJ/box.obj").string() + "\"";
    // No arguments, an input alone, -fps 0, -fps with no value, and an unknown option must each
    // give status 2 and print the usage line.
    for (const std::string &args : {std::string(), in, in + " a.snv -fps 0", in + " a.snv -fps", in + " a.snv -what"}) {
        Outcome r = conv(args);
        EXPECT_EQ(r.code, 2) << args << ": " << r.out;
        EXPECT_NE(r.out.find("usage: sceneconv"), std::string::npos) << r.out;
    }
}

}  // namespace
