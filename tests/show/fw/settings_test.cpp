// The settings step and the show window's event callback, without a display.
#include <gtest/gtest.h>

#include <string>

#include "dbg_log.h"
#include "show/fw/settings.h"
#include "show/fw/window.h"

namespace {

// Each test sets picked and dialog_result before SHOWCFG calls fake_dialog.
SHOWCFG_CHOICE picked;
int dialog_result;
// Stands in as CFG.SHOWCFG_DIALOG. It checks the choice it is handed, replaces all of it with
// picked, and returns the preset result.
int fake_dialog(SHOWCFG_CHOICE *choice)
{
    EXPECT_EQ(choice->w, 800);  // the dialog starts from the widgets' initial states
    EXPECT_TRUE(choice->windowed);
    *choice = picked;
    return dialog_result;
}

class ShowCfg : public ::testing::Test {
protected:
    DbgLogCapture dbg{"showcfg.log"};
    // Resetting on both ends means every test starts and ends in the reset state, whatever it
    // installed.
    void SetUp() override { SHOWCFG_Reset(); }
    void TearDown() override { SHOWCFG_Reset(); }
    std::string log() { return dbg.text(); }
};

TEST_F(ShowCfg, DefaultsGiveTheWindowedSize)
{
    ASSERT_EQ(SHOWCFG(), 0);
    EXPECT_EQ(CFG.CFG_W, 1024);
    EXPECT_EQ(CFG.CFG_H, 576);
    EXPECT_EQ(CFG.CFG_FS, 0);
    // 169 goes with 1024 x 576, which is 16:9 (1024 / 576 = 16 / 9).
    EXPECT_EQ(CFG.CFG_RATIO, 169);
    EXPECT_EQ(CFG.CFG_VSYNC, 1);
    EXPECT_EQ(CFG.CFG_NOSOUND, 0);
    EXPECT_EQ(CFG.CFG_TQ, 0);
    EXPECT_EQ(CFG.CFG_EFFECTS, 0);
    EXPECT_EQ(log(), "[cfg] width: 1024\n[cfg] height: 576\n[cfg] windowed: true\n[cfg] vsync on\n[cfg] sound on\n"
                     "[cfg] texture quality high\n[cfg] effects auto\n");
}

// With full screen chosen, CFG_FS becomes -1 and CFG_RATIO 0 at the picked size. With windowed
// ticked, the picked 1920 x 1080 is replaced by the windowed default 1024 x 576 with ratio 169.
TEST_F(ShowCfg, DialogChoices)
{
    const struct {
        SHOWCFG_CHOICE choice;
        int w, h, fs, ratio;
        const char *lines;
    } cases[] = {
        {{1920, 1080, 0, 0, 1, 2, 2},
         1920,
         1080,
         -1,
         0,
         "[cfg] width: 1920\n[cfg] height: 1080\n[cfg] windowed: false\n[cfg] vsync off\n[cfg] nosound\n"
         "[cfg] texture quality low\n[cfg] effects fast\n"},
        // a full-screen size chosen, then "windowed" ticked
        {{1920, 1080, 1, 1, 0, 1, 0},
         1024,
         576,
         0,
         169,
         "[cfg] width: 1024\n[cfg] height: 576\n[cfg] windowed: true\n[cfg] vsync on\n[cfg] sound on\n"
         "[cfg] texture quality medium\n[cfg] effects auto\n"},
    };
    CFG.SHOWCFG_DIALOG = fake_dialog;
    dialog_result = 0;
    for (const auto &c : cases) {
        // There are several cases in one test, so SetUp is called by hand to reset the
        // configuration between them.
        SetUp();
        // Restarting the capture means each comparison sees only this case's log lines.
        dbg.restart();
        // The dialog is installed again after each reset, so every case goes through fake_dialog.
        CFG.SHOWCFG_DIALOG = fake_dialog;
        picked = c.choice;
        ASSERT_EQ(SHOWCFG(), 0);
        EXPECT_EQ(CFG.CFG_W, c.w);
        EXPECT_EQ(CFG.CFG_H, c.h);
        EXPECT_EQ(CFG.CFG_FS, c.fs);
        EXPECT_EQ(CFG.CFG_RATIO, c.ratio);
        EXPECT_EQ(log(), c.lines);
    }
}

TEST_F(ShowCfg, RefusedDialogIsNotCompleted)
{
    CFG.SHOWCFG_DIALOG = fake_dialog;
    picked = SHOWCFG_Defaults();
    // A nonzero result from the dialog makes SHOWCFG return nonzero.
    dialog_result = 1;
    EXPECT_NE(SHOWCFG(), 0);
}

// WINDOW_CALLBACK returns 0 for every event. An Escape press or release and a window close set
// WM_QUIT to -1, while Q only records the key. WM_KEY holds the key, or 0 for a close or a mouse
// event.
TEST(WindowCallback, QuitKeysAndClose)
{
    const struct {
        wm_event_t e;
        int quit, key;
    } cases[] = {
        {{WMKEYEVENT, nullptr, {}, {WMKEYPRESSED, WM_ESC, 0}, {}, {}}, -1, WM_ESC},
        {{WMKEYEVENT, nullptr, {}, {WMKEYRELEASED, WM_ESC, 0}, {}, {}}, -1, WM_ESC},
        {{WMKEYEVENT, nullptr, {}, {WMKEYPRESSED, WM_Q, 0}, {}, {}}, 0, WM_Q},
        {{WMCONFEVENT, nullptr, {}, {}, {WMCLOSE, 0, 0, 0, 0}, {}}, -1, 0},
        {{WMMOUSEEVENT, nullptr, {0, 1, 1, 0, 0, 0, 0, 12, 34, 0, 0}, {}, {}, {}}, 0, 0},
    };
    for (const auto &c : cases) {
        // Resetting per case means WM_QUIT and WM_KEY come only from this case's event.
        SHOW_WindowReset();
        wm_event_t e = c.e;
        EXPECT_EQ(WINDOW_CALLBACK(&e), 0);
        EXPECT_EQ(WIN.WM_QUIT, c.quit);
        EXPECT_EQ(WIN.WM_KEY, c.key);
    }
    // Nothing resets the window state after the loop, so this is the position carried by the last
    // (mouse) case, x 12 and y 34.
    EXPECT_EQ(WIN.WMMOUSEX, 12);
    EXPECT_EQ(WIN.WMMOUSEY, 34);
}

}  // namespace
