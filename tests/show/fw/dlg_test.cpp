// The dialogs' callbacks and the remembered settings, without a display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "base_run.h"
#include "read_file.h"
#include "scratch_dir.h"
#include "base/error.h"
#include "show/fw/dlg.h"
#include "show/fw/setup_dlg.h"

namespace {

// Zero-initialising the event leaves every field except type, state and keycode at zero, so the
// callbacks see nothing stray.
wm_event_t key(int state, int code)
{
    wm_event_t e{};
    e.type = WMKEYEVENT;
    e.key.state = state;
    e.key.keycode = code;
    return e;
}

wm_event_t conf(int state)
{
    wm_event_t e{};
    e.type = WMCONFEVENT;
    e.conf.state = state;
    return e;
}

// left is the left-button flag: 1 for a click, 0 for the pointer only moving over the item.
wm_event_t mouse(int left)
{
    wm_event_t e{};
    e.type = WMMOUSEEVENT;
    e.mouse.left_button = left;
    return e;
}

// Each case runs the same event through both callbacks. In the table, a close, an Escape release
// or a click on item 23 expect 2 from DLG_CALLBACK. Enter releases and the Start click expect 1.
// MSG_CALLBACK expects 1 for all of these except Start. Presses, focus changes and hovering expect
// 0 from both.
TEST(DialogCallbacks, DecideAsTheViewerExpects)
{
    struct Case {
        const char *what;
        wm_event_t event;
        int id;
        int setup, message;  // CFG_QUIT after each callback (0 stays open)
    } cases[] = {
        {"window closed", conf(WMCLOSE), 0, 2, 1},
        {"focus only", conf(WMFOCUSIN), 0, 0, 0},
        {"Escape released", key(WMKEYRELEASED, WM_ESC), 0, 2, 1},
        {"Escape pressed", key(WMKEYPRESSED, WM_ESC), 0, 0, 0},
        {"Enter released", key(WMKEYRELEASED, WM_ENTER), 0, 1, 1},
        {"keypad Enter released", key(WMKEYRELEASED, WM_PAD_ENTER), 0, 1, 1},
        {"Enter pressed", key(WMKEYPRESSED, WM_ENTER), 0, 0, 0},
        {"Quit / OK clicked", mouse(1), 23, 2, 1},
        {"Start clicked", mouse(1), SETUP_START, 1, 0},
        {"pointer over Start", mouse(0), SETUP_START, 0, 0},
        {"a resolution clicked", mouse(1), 103, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Only id is set: it tells the callbacks which widget a mouse event came from. The key and
        // conf cases leave it at 0.
        wdgi_t item{};
        item.id = c.id;
        wm_event_t e = c.event;
        // Resetting before each callback keeps a value left by the previous callback from
        // satisfying this callback's expectation.
        DLG.CFG_QUIT = 0;
        DLG_CALLBACK(&item, &e);
        EXPECT_EQ(DLG.CFG_QUIT, c.setup);
        DLG.CFG_QUIT = 0;
        MSG_CALLBACK(&item, &e);
        EXPECT_EQ(DLG.CFG_QUIT, c.message);
    }
}

// The settings file lives in a private configuration folder for each case.
class Remembered : public ::testing::Test {
protected:
    ScratchDir tmp{ScratchDir::Enter};
    BaseRun run;
    // Pointing XDG_CONFIG_HOME into the scratch directory makes SETUP_Remember and SETUP_Recall
    // use config/orvelle/demo.cfg there. The final 1 overwrites any value already set.
    void SetUp() override { setenv("XDG_CONFIG_HOME", tmp.path("config").c_str(), 1); }
    // Unsetting restores the usual lookup for any test that follows.
    void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }
    std::string file() { return tmp.path("config/orvelle/demo.cfg"); }
};

TEST_F(Remembered, ChoiceComesBackNextTime)
{
    SHOWCFG_CHOICE kept = {1920, 1080, 0, 0, 1, 2, 2};
    ASSERT_TRUE(SETUP_Remember(kept));
    SHOWCFG_CHOICE c = SHOWCFG_Defaults();
    // Recall starts from the defaults, so a field it did not fill would show up as a mismatch
    // against kept.
    ASSERT_TRUE(SETUP_Recall(&c));
    EXPECT_EQ(std::memcmp(&c, &kept, sizeof c), 0);
}

TEST_F(Remembered, MissingOrBrokenFilesLeaveTheDefaults)
{
    // Each text becomes the whole settings file; nullptr means no file and no folder are created.
    const char *files[] = {
        nullptr,                                 // first run: no file
        "width = \"wide\"\nheight = \"720\"\n",  // not a size
        "width = \"1280\"\nheight = \"721\"\n",  // not one of the offered sizes
        "width = \"1280\"\nheight = \"720\"\ntexture_quality = \"9\"\n",
        "width = \"1280\"\nheight = \"720\"\neffects = \"3\"\n",
        "height = \"720\"\n",  // incomplete
        "\x01\x02 binary \xff\n",
    };
    for (const char *text : files) {
        SCOPED_TRACE(text ? text : "(none)");
        // Removing the whole config tree keeps the previous case's file or folder from leaking
        // into this case.
        std::filesystem::remove_all(tmp.path("config"));
        if (text) {
            std::filesystem::create_directories(tmp.path("config/orvelle"));
            // The temporary stream is flushed and closed at the end of this statement, so the file
            // is complete before SETUP_Recall opens it.
            std::ofstream(file()) << text;
        }
        // d stays untouched. Comparing c with it shows that Recall, on failure, left every field
        // as it was, even ones it may already have parsed.
        SHOWCFG_CHOICE c = SHOWCFG_Defaults(), d = SHOWCFG_Defaults();
        EXPECT_FALSE(SETUP_Recall(&c));
        EXPECT_EQ(std::memcmp(&c, &d, sizeof c), 0);
    }
}

// Settings that cannot be written are a warning with the file and the system's reason, once; the
// show's file-error callback (which ends the program) is not called, and nothing is left behind.
TEST_F(Remembered, SettingsThatCannotBeKeptAreAWarning)
{
    struct Case {
        const char *what;
        const char *plain;   // made a plain file
        const char *folder;  // made a folder
        // These are the system's strerror texts for ENOTDIR and EISDIR, and they are expected
        // right after the file's path and ": ".
        const char *reason;
    } cases[] = {
        {"the settings folder is a plain file", "config/orvelle", nullptr, "Not a directory"},
        {"the settings file is a folder", nullptr, "config/orvelle/demo.cfg", "Is a directory"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(tmp.path("config"));
        std::filesystem::create_directories(tmp.path("config"));
        if (c.plain)
            std::ofstream(tmp.path(c.plain)) << "user's file";
        if (c.folder)
            std::filesystem::create_directories(tmp.path(c.folder));
        FW_DlgStart();
        // Capturing only around SETUP_Remember lets the one-line check count just its output.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(SETUP_Remember(SHOWCFG_Defaults()));
        const std::string said = testing::internal::GetCapturedStderr();
        // Clearing the error callback keeps whatever was installed from reaching the next case or
        // test.
        errSetCallback(nullptr);
        EXPECT_NE(said.find(file() + ": " + c.reason), std::string::npos) << said;
        // The first newline being the last character means exactly one line was printed. An empty
        // capture would also satisfy this (npos on both sides), but then the preceding find check
        // fails.
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
        if (c.plain)
            EXPECT_EQ(ReadFile(tmp.path(c.plain)), "user's file");
        if (c.folder)
            EXPECT_TRUE(std::filesystem::is_empty(tmp.path(c.folder)));
    }
}

}  // namespace
