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

namespace {

class WmLogic : public ::testing::Test {
 protected:
  std::string path;
  void SetUp() override {
    fake = FakeBackend();
    path = ::testing::TempDir() + "wm_logic.log";
    remove(path.c_str());
    SYS_DbgLogFile(path.c_str());
    SYS_DbgSetFlag(SYS_DBG_ON);
  }
  void TearDown() override { SYS_DbgSetFlag(0); }
  std::string log() {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
};

const SYS_dl_Module_t *module_named(const char *name) {
  for (const SYS_dl_Module_t *m = SYS_DlGetList(); m; m = m->next)
    if (!strcmp(m->name, name)) return m;
  return nullptr;
}

// A library under the OpenGL name that lacks the GL entry points the window manager reads.
TEST_F(WmLogic, InitRefusesAGLLibraryWithoutEntryPoints) {
  void *not_gl = dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(not_gl, nullptr);
  ASSERT_EQ(SYS_DlAddLib(not_gl, wmGLLibraryName), 0);  // what SYS_DlOpen finds first

  EXPECT_EQ(wmInit(), -1);
  EXPECT_EQ(errGetLastError(), WMERRORGLINIT);
  std::string l = log();
  EXPECT_NE(l.find("] ... loaded.\n"), std::string::npos) << l;
  EXPECT_NE(l.find("wmInit()]  ! FATAL ERROR in OpenGL initialization.\n"), std::string::npos) << l;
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

}  // namespace
