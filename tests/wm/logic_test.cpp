// The window manager's logic over a fake backend: start-up checks, failure reports, mode
// bookkeeping. No display involved.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "base/dl.h"
#include "base/error.h"
#include "base/log.h"
#include "fake_backend.h"
#include "wm/wm.h"
#include "wm/wm_display.h"
#include "read_file.h"

namespace {

class WmLogic : public ::testing::Test {
protected:
    std::string path;
    void SetUp() override
    {
        fake = FakeBackend();
        path = ::testing::TempDir() + "wm_logic.log";
        remove(path.c_str());
        SYS_DbgLogFile(path.c_str());
        SYS_DbgSetFlag(SYS_DBG_ON);
    }
    void TearDown() override
    {
        wmDone();
        SYS_DbgSetFlag(0);
    }
    std::string log() { return ReadFile(path); }
};

// A line of the log with the tag that ends in text.
bool has_line(const std::string &log, const char *tag, const std::string &text)
{
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(tag, 0) == 0 && line.size() >= text.size() &&
            line.compare(line.size() - text.size(), text.size(), text) == 0)
            return true;
    return false;
}

const SYS_dl_Module_t *module_named(const char *name)
{
    for (const SYS_dl_Module_t *m = SYS_DlGetList(); m; m = m->next)
        if (!strcmp(m->name, name))
            return m;
    return nullptr;
}

// A library under the OpenGL name that lacks the GL entry points the window manager reads.
TEST_F(WmLogic, InitRefusesAGLLibraryWithoutEntryPoints)
{
    void *not_gl = dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(not_gl, nullptr);
    ASSERT_EQ(SYS_DlAddLib(not_gl, wmGLLibraryName), 0);  // what SYS_DlOpen finds first

    EXPECT_EQ(wmInit(), -1);
    EXPECT_EQ(errGetLastError(), WMERRORGLINIT);
    std::string l = log();
    EXPECT_TRUE(has_line(l, "[wm][gl][", "wmInit()] ... loaded.")) << l;
    EXPECT_TRUE(has_line(l, "[wm][", "wmInit()]  ! FATAL ERROR in OpenGL initialization.")) << l;
    EXPECT_EQ(l.find("FATAL ERROR in WGL initialization"), std::string::npos) << l;

    // the window manager gave its reference back: ours is the last one
    const SYS_dl_Module_t *m = module_named(wmGLLibraryName);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->refs, 1);
    SYS_DlClose(not_gl);
    EXPECT_EQ(module_named(wmGLLibraryName), nullptr);

    // the real library passes
    EXPECT_EQ(wmInit(), 0);
    EXPECT_EQ(wmDone(), 0);
    EXPECT_EQ(module_named(wmGLLibraryName), nullptr);
}

// Each step of making the GL context reports its own failure; all of them are 3001.
TEST_F(WmLogic, ContextFailuresNameTheirStep)
{
    const char *const kLines[] = {"error in choose pixel format.", "error in pixel format setting.",
                                  "error in GL context creating.", "error in context switching."};
    struct {
        int result;
        const char *line;  // null: no GL line
        int error;
    } cases[] = {{WMB_NO_FORMAT, kLines[0], WMERRORGLINIT},
                 {WMB_FORMAT_NOT_SET, kLines[1], WMERRORGLINIT},
                 {WMB_NO_CONTEXT, kLines[2], WMERRORGLINIT},
                 {WMB_NOT_CURRENT, kLines[3], WMERRORGLINIT},
                 {WMB_NO_WINDOW, nullptr, WMERRORWINDOWCREATING}};
    ASSERT_EQ(wmInit(), 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.result);
        remove(path.c_str());
        SYS_DbgLogFile(path.c_str());
        fake.create_result = c.result;
        wmHANDLE win = wmCreateWindow(0, 0, 64, 64);
        ASSERT_NE(win, nullptr);
        EXPECT_EQ(wmShowWindow(win), -1);
        EXPECT_EQ(errGetLastError(), c.error);
        EXPECT_EQ(win->handle, nullptr);  // nothing half-made stays
        std::string l = log();
        for (const char *line : kLines)
            EXPECT_EQ(has_line(l, "[wm][gl][", std::string("()] ") + line), line == c.line) << l;
        EXPECT_EQ(wmDestroyWindow(win), 0);
    }
}

// Only a real switch is put back, by every reset after it. Last in the file: a switch stays on
// record for the rest of the process.
TEST_F(WmLogic, ResetRestoresOnlyAfterARealSwitch)
{
    struct {
        const char *what;
        int w, h, freq;
        int result;
        bool full_screen;  // a window of that size at 0,0 covers the screen
        int restores;      // by two resets
    } steps[] = {{"the desktop mode", 1280, 720, 60, 0, true, 0},
                 {"a mode the display lacks", 1234, 567, 0, -1, false, 0},
                 {"another mode", 800, 600, 0, 0, true, 2}};
    ASSERT_EQ(wmInit(), 0);
    for (const auto &s : steps) {
        SCOPED_TRACE(s.what);
        fake.fullscreen_creates = fake.leave_fullscreen = 0;
        EXPECT_EQ(wmSetVideoMode(s.w, s.h, 32, s.freq), s.result);
        wmHANDLE win = wmCreateWindow(0, 0, s.w, s.h);
        ASSERT_EQ(wmShowWindow(win), 0);
        EXPECT_EQ(fake.fullscreen_creates, s.full_screen ? 1 : 0);
        wmResetVideoMode();
        wmResetVideoMode();
        EXPECT_EQ(fake.leave_fullscreen, s.restores);
        wmDestroyWindow(win);
    }
}

}  // namespace
