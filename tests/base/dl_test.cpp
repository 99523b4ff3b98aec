/*
 * Tests the dynamic library layer: SYS_DlOpen looks a name up as a module under the program's
 * Modules directory and then through the system loader, returns the same handle for repeated
 * opens, and SYS_DlClose releases a library only once every open is matched. The tests also cover
 * error codes for bad names and handles, and the base entry and function table that GetProc
 * resolves names through.
 */
#include <cstring>
#include <gtest/gtest.h>

#include "base/dl.h"
#include "base/error.h"
#include "base/mem.h"
#include "base_run.h"
#include "scratch_dir.h"

typedef int (*touch_t)(int);

TEST(Dl, ModuleFromTheProgramDirectory)
{
    ScratchDir tmp{ScratchDir::Enter};  // the working directory does not matter
    {
        // -debug-dl sends the layer's log to debug.log in the working directory, read after this
        // block ends and the base layer has stopped.
        BaseRun run({"-v", "-debug-dl"});
        dlLib h = SYS_DlOpen("test");
        ASSERT_NE(h, nullptr) << errGetLastError();
        EXPECT_EQ(SYS_DlOpen("test"), h);  // loaded once
        touch_t touch = (touch_t)SYS_DlGetProc(h, "module_touch");
        ASSERT_NE(touch, nullptr);
        EXPECT_EQ(touch(4242), 1);  // dllInit ran once and found errSetLastError through GetProc
        EXPECT_EQ(errGetLastError(), 4242);

        EXPECT_EQ(SYS_DlClose(h), 0);  // still held by the second open
        EXPECT_EQ(touch(1), 1);
        errClear();
        EXPECT_EQ(SYS_DlClose(h), 0);
        EXPECT_EQ(SYS_DlGetList(), nullptr);
    }
    std::string log = ReadFile("debug.log");
    EXPECT_NE(log.find("Load lib: "), std::string::npos);
    // The module was found by full path under Modules, with a platform suffix added to the bare
    // name test.
    EXPECT_NE(log.find("/Modules/test-linux64.so\n"), std::string::npos);
    EXPECT_NE(log.find("preloaded module: test\n"), std::string::npos);
    EXPECT_NE(log.find("release: test\n"), std::string::npos);
}

TEST(Dl, SystemLibraryAfterTheModuleCandidate)
{
    BaseRun run;
    dlLib h = SYS_DlOpen("libm.so.6");
    ASSERT_NE(h, nullptr);
    EXPECT_NE(SYS_DlGetProc(h, "cos"), nullptr);
    EXPECT_EQ(SYS_DlGetProc(h, "no_such_symbol_here"), nullptr);
    // A symbol that is not found returns null without leaving a last error.
    EXPECT_EQ(errGetLastError(), 0);
    EXPECT_EQ(SYS_DlClose(h), 0);
}

TEST(Dl, Errors)
{
    ScratchDir tmp{ScratchDir::Enter};
    BaseRun run;
    std::ofstream(tmp.path("bad.so")) << "not a shared object";
    struct Case {
        std::string name;
        int code;
    };
    // An explicit path to a file that exists but is no shared object gives SYS_ERR_DL_LOAD;
    // missing paths and names give SYS_ERR_DL_MISSING.
    const Case cases[] = {
        {"no_such_library_xyz", SYS_ERR_DL_MISSING},
        {tmp.path("missing.so"), SYS_ERR_DL_MISSING},
        {tmp.path("bad.so"), SYS_ERR_DL_LOAD},
        {"bad.so", SYS_ERR_DL_MISSING},  // a bare name never comes from the working directory
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SYS_DlOpen(c.name.c_str()), nullptr) << c.name;
        EXPECT_EQ(errGetLastError(), c.code) << c.name;
    }
    EXPECT_EQ(SYS_DlOpen(nullptr), nullptr);
    EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
    EXPECT_EQ(SYS_DlGetProc(nullptr, "x"), nullptr);
    EXPECT_EQ(errGetLastError(), SYS_ERR_DL_HANDLE);
    dlLib h = SYS_DlOpen("libm.so.6");
    EXPECT_EQ(SYS_DlGetProc(h, nullptr), nullptr);
    EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
    SYS_DlClose(h);
    EXPECT_EQ(SYS_DlClose(nullptr), -1);
    EXPECT_EQ(errGetLastError(), SYS_ERR_DL_HANDLE);
    EXPECT_EQ(SYS_DlAddLib(nullptr, "x"), -1);
    EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
}

TEST(Dl, BaseHandleAndFunctionTable)
{
    static int marker;
    // With a handle, SYS_BaseInit puts an entry named Base holding that very pointer at the head
    // of the library list; SYS_BaseDone empties the list.
    SYS_BaseInit(&marker, 0, nullptr, nullptr);
    ASSERT_NE(SYS_DlGetList(), nullptr);
    EXPECT_STREQ(SYS_DlGetList()->name, "Base");
    EXPECT_EQ(SYS_DlGetList()->hnd, &marker);
    SYS_BaseDone();
    EXPECT_EQ(SYS_DlGetList(), nullptr);

    EXPECT_EQ(GetProc("errGetLastError"), reinterpret_cast<void *>(&errGetLastError));
    EXPECT_EQ(GetProc("_SYS_MemGet"), reinterpret_cast<void *>(&_SYS_MemGet));
    EXPECT_EQ(GetProc("SYS_NoSuchFunction"), nullptr);
    EXPECT_EQ(GetProc(nullptr), nullptr);
    int rows = 0;
    // The table ends at the row with a null name; its count and both end names are pinned, so any
    // change to it shows here.
    while (SYS_BaseFunctionList[rows].name)
        rows++;
    EXPECT_EQ(rows, 98);
    EXPECT_STREQ(SYS_BaseFunctionList[0].name, "SYS_DbgSetFlag");
    EXPECT_STREQ(SYS_BaseFunctionList[97].name, "SYS_XMLParse");
}
