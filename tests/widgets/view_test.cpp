// The dialog viewer as a command: pictures of the all-kinds set and of the show's two dialogs against
// their references, a click reported while it runs, and its refusals.
// ORV_WIDGETS_REFRESH=1 stores the pictures as the new references instead; look at them before committing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "pack_builder.h"
#include "run_cmd.h"
#include "scratch_dir.h"
#include "golden_diff.h"
#include "read_file.h"

namespace {

const char *const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The text in single quotes for the shell.
std::string sq(const std::string &s)
{
    return "'" + s + "'";
}

class WdgView : public ::testing::Test {
protected:
    static inline std::optional<ScratchDir> scratch;
    static std::string dir, pack;
    // The show's dialogs name their font "dlgfont.ttf", a pack entry: here it is the font the pack gets.
    static void SetUpTestSuite()
    {
        scratch.emplace("orv-wdgview-");
        dir = scratch->dir.string();
        Bytes sans = ReadBytes(kSans);
        ASSERT_FALSE(sans.empty());
        pack = dir + "/dialog.dat";
        Bytes bytes = buildPack({{"dlgfont.ttf", sans, true}}).bytes;
        std::ofstream(pack, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), long(bytes.size()));
        std::ofstream(dir + "/notaset.xml") << "<?xml version=\"1.0\"?>\n<NOTES><NOTE TEXT=\"no window\"/></NOTES>\n";
    }
    static void TearDownTestSuite() { scratch.reset(); }
    // The viewer run in folder cwd with the given arguments.
    static Outcome view(const std::string &cwd, const std::string &args)
    {
        return run("env -C " + sq(cwd) + " " + sq(ORV_WDGVIEW) + " " + args + " </dev/null", 60);
    }
};
std::string WdgView::dir, WdgView::pack;

// Each picture in the folder the set would be used from; the font always comes from the pack.
TEST_F(WdgView, PicturesMatchTheirReferences)
{
    struct Case {
        const char *name, *cwd, *set;
    } cases[] = {
        {"allkinds", ORV_WDG_DATA, "allkinds.xml"},
        {"cfg", ORV_CONTENT_SOURCE, "cfg.xml"},
        {"msgbox", ORV_CONTENT_SOURCE, "msgbox.xml"},
    };
    const bool refresh = std::getenv("ORV_WIDGETS_REFRESH") != nullptr;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string got = dir + "/" + c.name + ".png",
                          want = std::string(ORV_WDG_REFERENCE) + "/" + c.name + ".png";
        Outcome r = view(c.cwd, "-pack " + sq(pack) + " " + c.set + " -snapshot " + sq(got));
        ASSERT_EQ(r.code, 0) << r.out;
        GOLDEN_IMAGE rendered, reference;
        std::string err;
        ASSERT_EQ(GOLDEN_READPNG(got.c_str(), rendered, err), 0) << err;
        if (refresh) {
            ASSERT_EQ(GOLDEN_WRITEPNG(want.c_str(), rendered), 0);
            std::printf("stored %s\n", want.c_str());
            continue;
        }
        ASSERT_EQ(GOLDEN_READPNG(want.c_str(), reference, err), 0)
            << want << ": " << err << " (ORV_WIDGETS_REFRESH=1 stores new references)";
        GOLDEN_DIFF d;
        ASSERT_TRUE(GOLDEN_COMPARE(reference, rendered, d))
            << "rendered " << rendered.WIDTH << " x " << rendered.HEIGHT << ", reference " << reference.WIDTH << " x "
            << reference.HEIGHT;
        if (!GOLDEN_WITHIN(d, GOLDEN_DEFAULT_BOUNDS)) {
            const std::string diff = ORV_WDG_OUTPUT "/" + std::string(c.name) + ".diff.png",
                              kept = ORV_WDG_OUTPUT "/" + std::string(c.name) + ".png";
            GOLDEN_WRITEPNG(diff.c_str(), GOLDEN_DIFFIMAGE(reference, rendered, 8));
            GOLDEN_WRITEPNG(kept.c_str(), rendered);
            ADD_FAILURE() << "mean " << d.MEAN << ", worst block " << d.BLOCK << " at (" << d.BLOCK_X << ", "
                          << d.BLOCK_Y << "), worst pixel " << d.PIXEL << "\n  render: " << kept
                          << "\n  difference x8: " << diff;
        }
    }
}

// Running, it reports clicks on items and ends when Escape is released. The click is repeated until
// reported: the window ignores clicks that come right after it took the focus. Each click gets a second
// to be reported before the next, so that a slow report on a busy machine is not taken for an ignored click.
TEST_F(WdgView, ReportsClicksUntilEscape)
{
    const std::string out = dir + "/clicks.txt",
                      script = "\"$0\" -pack \"$1\" allkinds.xml >\"$2\" & pid=$!; "
                               "w=$(timeout 20 xdotool search --sync --onlyvisible --name \"All kinds\" | head -n 1); "
                               "[ -n \"$w\" ] && xdotool mousemove --window \"$w\" 60 122; "
                               "for i in $(seq 20); do grep -q click: \"$2\" && break; xdotool click 1; "
                               "for j in $(seq 10); do sleep 0.1; grep -q click: \"$2\" && break; done; done; "
                               "xdotool key Escape; wait $pid; s=$?; cat \"$2\"; exit $s";
    Outcome r = run("env -C " + sq(ORV_WDG_DATA) + " sh -c " + sq(script) + " " + sq(ORV_WDGVIEW) + " " + sq(pack) +
                        " " + sq(out) + " </dev/null",
                    60);
    EXPECT_EQ(r.code, 0) << r.out;
    // The ticked checkbox of the set, cleared by the click, once.
    const std::string line = "click: id 20 CHECKBOX value_int 0 value_float 0 value_char '' title 'Ticked checkbox'\n";
    EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("click:", r.out.find(line) + 1), std::string::npos) << r.out;
}

TEST_F(WdgView, Refusals)
{
    struct Case {
        std::string args;
        int code;
        const char *says;
    } cases[] = {
        {"", 2, "usage: wdgview [-pack FILE.dat] SET.xml [-snapshot OUT.png]"},
        {"allkinds.xml -snapshot", 2, "-snapshot needs a value"},
        {"-pack", 2, "-pack needs a value"},
        {"allkinds.xml cfg.xml", 2, "more than one set: cfg.xml"},
        {"missing.xml", 1, "wdgview: missing.xml: no such file"},
        {"-pack " + pack + " missing.xml", 1, "missing.xml: no such file (nor in the pack)"},
        {"-pack nothere.dat allkinds.xml", 1, "wdgview: nothere.dat: cannot open the pack"},
        {dir + "/notaset.xml", 1, "notaset.xml: not a widget set (no WINDOW element opens a window)"},
        {"allkinds.xml -snapshot /nonexistent/folder/out.png", 1, "/nonexistent/folder/out.png: cannot write"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args);
        Outcome r = view(ORV_WDG_DATA, c.args);
        EXPECT_EQ(r.code, c.code) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
}

}  // namespace
