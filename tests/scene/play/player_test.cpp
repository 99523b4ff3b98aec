// The scene player as a user runs it: pictures of chosen frames, the settings text file out and back
// in, picture series, multisampled effects, and clean refusals (of damaged scenes too).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "run_cmd.h"
#include "sample_scene.h"
#include "scratch_dir.h"
#include "read_file.h"

namespace fs = std::filesystem;

namespace {

const std::string kSmall = " -width 320 -height 180";

// Width and height from a PNG's header; 0, 0 when it is not one.
std::pair<int, int> pngSize(const fs::path &p)
{
    std::string b = ReadFile(p);
    if (b.size() < 24 || b.compare(1, 3, "PNG") != 0)
        return {0, 0};
    auto be = [&](size_t at) {
        return int(uint8_t(b[at])) << 24 | int(uint8_t(b[at + 1])) << 16 | int(uint8_t(b[at + 2])) << 8 |
               int(uint8_t(b[at + 3]));
    };
    return {be(16), be(20)};
}

// The sample scene's file image, changed by CHANGE first, and cut to its first KEEP bytes.
void writeScene(const fs::path &p, void (*change)(_SNV_SCENE &), size_t keep = SIZE_MAX)
{
    _SNV_SCENE s{};
    ASSERT_EQ(BuildSampleScene(s), 0);
    if (change)
        change(s);
    std::vector<uint8_t> image;
    SNV_SaveMemory(s, image);
    SNV_Free(s);
    image.resize(std::min(keep, image.size()));
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char *>(image.data()), std::streamsize(image.size()));
}

class Player : public ::testing::Test {
protected:
    ScratchDir scratch{"orv_sceneplay_"};
    const fs::path dir = scratch.dir;
    Outcome play(const std::string &args)
    {
        return run(std::string("\"") + ORV_SCENEPLAY + "\" -pack \"" + ORV_SCENE_PACK + "\" " + args, 60);
    }
    // The picture of FRAME with extra switches, as bytes ("" when it failed).
    std::string picture(const std::string &name, const std::string &frame, const std::string &extra = "")
    {
        const fs::path out = dir / name;
        Outcome r = play("-snapshot " + frame + " \"" + out.string() + "\"" + kSmall + " " + extra);
        EXPECT_EQ(r.code, 0) << r.out;
        return r.code == 0 ? ReadFile(out) : "";
    }
};

TEST_F(Player, SnapshotsWithTheSettingsFileOutEditedAndBackIn)
{
    const fs::path cfg = dir / "stage.cfg", edited = dir / "edited.cfg";
    Outcome r = play("-dumpcfg \"" + cfg.string() + "\"");
    ASSERT_EQ(r.code, 0) << r.out;
    std::string text = ReadFile(cfg);
    EXPECT_EQ(text.rfind("# Scenova config file\n", 0), 0u);
    EXPECT_NE(text.find("light(sun).enabled=1"), std::string::npos);
    size_t at = text.find("camerafov=");
    ASSERT_NE(at, std::string::npos);
    std::string changed = text;
    changed.replace(at, text.find('\n', at) - at, "camerafov=0.4000");
    std::ofstream(edited, std::ios::binary) << changed;
    std::string before = picture("before.png", "100", "-cfg \"" + cfg.string() + "\"");
    std::string after = picture("after.png", "100", "-cfg \"" + edited.string() + "\"");
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(pngSize(dir / "before.png"), std::make_pair(320, 180));
    EXPECT_NE(before, after) << "a narrower lens changes nothing";
}

TEST_F(Player, FramesWritesOnePicturePerStep)
{
    Outcome r = play("-frames 15 \"" + dir.string() + "\" -from 10 -to 14" + kSmall);
    ASSERT_EQ(r.code, 0) << r.out;
    // 15 pictures a second of a 30-frame second: frames 10, 12 and 14.
    for (const char *name : {"000000.png", "000001.png", "000002.png"})
        EXPECT_EQ(pngSize(dir / name), std::make_pair(320, 180)) << name;
    EXPECT_FALSE(fs::exists(dir / "000003.png"));
}

TEST_F(Player, KeysWhilePlaying)
{
    // The player in its window, driven by key presses through the X server; each key's change is
    // printed, and Escape ends it.
    const fs::path script = dir / "keys.sh";
    std::ofstream(script) << "\"$1\" -pack \"$2\" -width 320 -height 180 &\n"
                             "pid=$!\n"
                             "w=$(xdotool search --sync --onlyvisible --name '^sceneplay$' | head -1)\n"
                             "xdotool windowfocus --sync \"$w\" key space period period comma r s 1 1 Escape\n"
                             "wait $pid\n";
    Outcome r = run("sh \"" + script.string() + "\" \"" + ORV_SCENEPLAY + "\" \"" + ORV_SCENE_PACK + "\"", 60);
    ASSERT_EQ(r.code, 0) << r.out;
    float paused = -1;
    ASSERT_NE(r.out.find("paused at frame "), std::string::npos) << r.out;
    std::sscanf(r.out.c_str() + r.out.find("paused at frame "), "paused at frame %f", &paused);
    const int f = int(paused);
    std::ostringstream want;
    want << "frame " << (f + 1) % 600 << "\nframe " << (f + 2) % 600 << "\nframe " << (f + 1) % 600
         << "\nframe 0\nshadows off\nambient occlusion on\nambient occlusion off\n";
    EXPECT_NE(r.out.find(want.str()), std::string::npos) << "want:\n" << want.str() << "got:\n" << r.out;
}

TEST_F(Player, BadInputIsRefusedWithAReason)
{
    const fs::path cut = dir / "cut.snv", noCamera = dir / "nocamera.snv";
    writeScene(cut, nullptr, 1000);
    writeScene(noCamera, [](_SNV_SCENE &s) { s.CAMTARGETKEYS = 0; });
    const struct {
        std::string args;
        int code;
        const char *says;
    } cases[] = {
        {"nosuch.snv -snapshot 0 x.png", 1, "nosuch.snv: cannot be loaded"},
        {"-snapshot 10", 2, "-snapshot needs"},
        {"-snapshot -4 x.png", 2, "-snapshot needs a number"},
        {"-width wide", 2, "-width needs a number"},
        {"-cfg", 2, "-cfg needs a value"},
        {"-cfg \"" + (dir / "none.cfg").string() + "\" -snapshot 0 x.png", 1, "cannot read the settings"},
        {"-snapshot 0 \"" + (dir / "no/such/dir/x.png").string() + "\"" + kSmall, 1, "cannot write the picture"},
        {"one.snv two.snv", 2, "more than one scene"},
        {"\"" + cut.string() + "\" -snapshot 0 x.png", 1, "cut.snv: cannot be loaded: the file ends inside chunk"},
        {"\"" + noCamera.string() + "\" -snapshot 0 x.png", 1, "nocamera.snv: the scene has no camera path"},
        {"-msaa", 2, "-msaa needs a number"},
        {"-msaa -2", 2, "-msaa needs a number from 0"},
    };
    for (const auto &c : cases) {
        Outcome r = play(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    }
    Outcome r = run(std::string("\"") + ORV_SCENEPLAY + "\" -pack \"" + (dir / "none.dat").string() + "\"", 30);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("cannot open the pack"), std::string::npos) << r.out;
}

// Multisampled effects: a count the driver offers is used as it is, a larger one is lowered to the
// largest offered, with one line saying so.
TEST_F(Player, MultisampledEffects)
{
    const std::string effects = " -ssao -dof -glow -radial";
    Outcome r = play("-msaa 256 -snapshot 450 \"" + (dir / "most.png").string() + "\"" + kSmall + effects);
    ASSERT_EQ(r.code, 0) << r.out;
    int asked = 0, offered = -1, used = -2;
    const size_t at = r.out.find("sceneplay: 256 samples asked");
    ASSERT_NE(at, std::string::npos) << r.out;
    ASSERT_EQ(
        std::sscanf(r.out.c_str() + at, "sceneplay: %d samples asked, %d offered: using %d", &asked, &offered, &used),
        3)
        << r.out;
    EXPECT_GE(offered, 1) << "llvmpipe offers multisampling";
    EXPECT_EQ(used, offered);
    EXPECT_EQ(pngSize(dir / "most.png"), std::make_pair(320, 180));
    r = play("-msaa " + std::to_string(offered) + " -snapshot 450 \"" + (dir / "offered.png").string() + "\"" + kSmall +
             effects);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out.find("samples asked"), std::string::npos) << r.out;
    EXPECT_EQ(ReadFile(dir / "offered.png"), ReadFile(dir / "most.png"));
}

// -dev: a save of the scene file is loaded at the same frame; a cut one leaves the last good scene
// playing, with the reason in the window's title and a red band along the bottom of the picture until
// the next good save.
TEST_F(Player, DevReloadsTheSceneWhenSaved)
{
    writeScene(dir / "good.snv", nullptr);
    writeScene(dir / "cut.snv", nullptr, 100);
    fs::copy_file(dir / "good.snv", dir / "stage.snv");
    const fs::path script = dir / "dev.sh";
    std::ofstream(script) << "d=\"$3\"\n"
                             "save() { cp \"$d/$1\" \"$d/part\" && mv \"$d/part\" \"$d/stage.snv\"; sleep 1; }\n"
                             "\"$1\" -pack \"$2\" \"$d/stage.snv\" -width 320 -height 180 -dev >\"$d/log\" 2>&1 &\n"
                             "pid=$!\n"
                             "w=$(xdotool search --sync --onlyvisible --name '^sceneplay$' | head -1)\n"
                             "xdotool windowfocus --sync \"$w\" key space\n"
                             // The pause is answered from the frame loop, which watches from its start.
                             "for i in $(seq 100); do grep -q 'paused at' \"$d/log\" && break; sleep 0.1; done\n"
                             "echo \"band: $(\"$4\" \"$w\" 160 176)\"\n"
                             "save cut.snv\n"
                             "xdotool search --name 'last good scene stays' >/dev/null && echo 'title: reason'\n"
                             "echo \"band failed: $(\"$4\" \"$w\" 160 176)\"\n"
                             "save good.snv\n"
                             "xdotool search --name '^sceneplay$' >/dev/null && echo 'title: plain'\n"
                             "echo \"band fixed: $(\"$4\" \"$w\" 160 176)\"\n"
                             "xdotool windowfocus --sync \"$w\" key period Escape\n"
                             "wait $pid; rc=$?; cat \"$d/log\"; exit $rc\n";
    Outcome r = run("sh \"" + script.string() + "\" \"" + ORV_SCENEPLAY + "\" \"" + ORV_SCENE_PACK + "\" \"" +
                        dir.string() + "\" \"" + ORV_WINDOW_PIXEL + "\"",
                    60);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("watching " + (dir / "stage.snv").string()), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("cannot be loaded"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("(the last good scene stays)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("title: reason"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("reloaded " + (dir / "stage.snv").string()), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("title: plain"), std::string::npos) << r.out;
    // The same pixel near the bottom: the scene's, the band's while the save is bad, the scene's again.
    auto pixel = [&](const std::string &tag) {
        const size_t at = r.out.find(tag + ": ");
        return at == std::string::npos ? std::string("none") : r.out.substr(at + tag.size() + 2, 6);
    };
    EXPECT_NE(pixel("band"), pixel("band failed")) << r.out;
    const unsigned red = (unsigned)std::strtoul(pixel("band failed").c_str(), nullptr, 16);
    EXPECT_TRUE(red >> 16 > 0xa0 && (red >> 8 & 0xff) < 0x40 && (red & 0xff) < 0x40) << "the band's red: " << r.out;
    EXPECT_EQ(pixel("band"), pixel("band fixed")) << r.out;
    float paused = -1;
    ASSERT_NE(r.out.find("paused at frame "), std::string::npos) << r.out;
    std::sscanf(r.out.c_str() + r.out.find("paused at frame "), "paused at frame %f", &paused);
    EXPECT_NE(r.out.find("frame " + std::to_string((int(paused) + 1) % 600) + "\n", r.out.find("reloaded")),
              std::string::npos)
        << "the frame is kept over the reloads: " << r.out;
}

}  // namespace
