// "cmake --install" into a fresh prefix: the program under the show's name, its pack in the data
// folder, a valid desktop entry and the icon; then the installed program renders a frame from
// elsewhere, reading its content from the installed pack.
#include <gtest/gtest.h>

#include "common/image.h"
#include "run_cmd.h"
#include "scratch_dir.h"
#include "golden_diff.h"
#include "read_file.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Installs once for the whole suite. Each test's SetUp asserts that the install succeeded, so a
// failed install shows its output in every test instead of a stream of missing-file errors.
class Install : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        scratch.emplace("orv_prefix_");
        prefix = scratch->dir;
        // A 120-second limit; the prefix path is single-quoted for the shell.
        installed = run("'" CMAKE_COMMAND "' --install '" BUILD_DIR "' --prefix '" + prefix.string() + "'", 120);
    }
    static void TearDownTestSuite() { scratch.reset(); }
    void SetUp() override { ASSERT_EQ(installed.code, 0) << installed.out; }

    // Held in an optional so the scratch folder is made in SetUpTestSuite and deleted by reset in
    // TearDownTestSuite, rather than at static start-up and exit.
    static inline std::optional<ScratchDir> scratch;
    static fs::path prefix;
    static Outcome installed;
};
fs::path Install::prefix;
Outcome Install::installed;

TEST_F(Install, FilesWhereTheDesktopLooksForThem)
{
    const fs::path program = prefix / "bin/stardrift";
    EXPECT_EQ(access(program.c_str(), X_OK), 0);
    // The installed pack must match the built one byte for byte.
    EXPECT_EQ(ReadFile(prefix / "share/stardrift/demo.dat"), ReadFile(BUILD_DIR "/demo.dat"));

    const fs::path entry = prefix / "share/applications/org.orvelle.stardrift.desktop";
    Outcome valid = run("desktop-file-validate '" + entry.string() + "'");
    EXPECT_EQ(valid.code, 0) << valid.out;
    EXPECT_EQ(valid.out, "");
    const std::string text = ReadFile(entry);
    // Exec must hold the absolute path of the installed program.
    EXPECT_NE(text.find("\nExec=" + program.string() + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nIcon=stardrift\n"), std::string::npos) << text;
}

// The emblem on an opaque tile with transparent rounded corners.
TEST_F(Install, IconIsTheLogoOnATile)
{
    orvtool::Image icon;
    std::string err;
    ASSERT_TRUE(orvtool::readPng((prefix / "share/icons/hicolor/256x256/apps/stardrift.png").string(), icon, err))
        << err;
    ASSERT_EQ(icon.w, 256);
    ASSERT_EQ(icon.h, 256);
    ASSERT_EQ(icon.channels, 4);
    for (auto [x, y] : {std::pair{0, 0}, {255, 0}, {0, 255}, {255, 255}})
        EXPECT_EQ(icon.px(x, y)[3], 0) << x << "," << y;
    int bright = 0, opaque = 0;
    // The inner square from 20 to 235 on each axis holds 216 x 216 pixels, and every one must be
    // opaque. Pixels whose channels are all above 180 count as bright: more than 2000 of them, but
    // fewer than a third of the square.
    for (int y = 20; y < 236; y++)
        for (int x = 20; x < 236; x++) {
            const uint8_t *p = icon.px(x, y);
            opaque += p[3] == 255;
            bright += p[0] > 180 && p[1] > 180 && p[2] > 180;
        }
    EXPECT_EQ(opaque, 216 * 216);
    EXPECT_GT(bright, 2000) << "the emblem's ring and dots";
    EXPECT_LT(bright, 216 * 216 / 3);
}

TEST_F(Install, InstalledProgramRendersFromItsPack)
{
    const fs::path work = prefix / "work", log = work / "run.log";
    fs::create_directories(work);
    // The program runs from a folder inside the prefix, away from the build tree, so the pack has
    // to be found through the install layout.
    Outcome r = run("sh -c \"cd '" + work.string() + "' && exec '" + (prefix / "bin/stardrift").string() +
                        "' -default -seed 1 -width 640 -v -debug-file -debug-log '" + log.string() +
                        "' -snapshot 13714 frame.png\"",
                    120);
    ASSERT_EQ(r.code, 0) << r.out;
    const std::string l = ReadFile(log);
    // The log names the pack through a path relative to the program:
    // bin/../share/stardrift/demo.dat.
    EXPECT_NE(l.find("[pack] " + (prefix / "bin/../share/stardrift/demo.dat").string() + "\n"), std::string::npos) << l;
    EXPECT_NE(l.find("Pack handler, kind 8: loading.ife"), std::string::npos) << l;

    GOLDEN_IMAGE want, got;
    std::string err;
    ASSERT_EQ(GOLDEN_READPNG(GOLDEN_DIR "/013714.png", want, err), 0) << err;
    ASSERT_EQ(GOLDEN_READPNG((work / "frame.png").c_str(), got, err), 0) << err;
    GOLDEN_DIFF d;
    ASSERT_TRUE(GOLDEN_COMPARE(want, got, d));
    // Frame 13714 is compared with its golden image and must stay within the default mean and
    // block bounds.
    EXPECT_TRUE(GOLDEN_WITHIN(d, GOLDEN_DEFAULT_BOUNDS)) << "mean " << d.MEAN << ", worst block " << d.BLOCK;
}

}  // namespace
