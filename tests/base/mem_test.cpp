/*
 * Tests the tracked allocator. SYS_MemGet hands out zeroed, 16-byte-aligned blocks that record a
 * size and a description, SYS_MemFree clears the caller's variable, and SYS_MemBlocks counts live
 * blocks, so most tests check that the count returns to its starting value. Double releases,
 * reallocation, leak reports, dumps, the allocation log and concurrent use are exercised through
 * BaseRun switches, with the resulting files read from a scratch directory.
 */
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "base/error.h"
#include "base/mem.h"
#include "base_run.h"
#include "scratch_dir.h"

TEST(Mem, BlocksAreZeroedAlignedAndNamed)
{
    BaseRun run;
    int before = SYS_MemBlocks();
    // The sizes run from a single byte to just past 4096.
    for (size_t size : {1u, 3u, 16u, 100u, 4097u}) {
        unsigned char *p = (unsigned char *)SYS_MemGet(size, "zeroed");
        ASSERT_NE(p, nullptr);
        EXPECT_EQ((uintptr_t)p % 16, 0u);
        EXPECT_EQ(SYS_MemSize(p), (int)size);
        for (size_t i = 0; i < size; i++)
            ASSERT_EQ(p[i], 0);
        SYS_MemFree(&p);
        EXPECT_EQ(p, nullptr);
    }
    // A size of 0, a size wrapped from -5 and INT32_MAX + 1 are all refused with null and no block
    // is left behind.
    EXPECT_EQ(SYS_MemGet(0, "none"), nullptr);
    EXPECT_EQ(SYS_MemGet((size_t)-5, "negative"), nullptr);
    EXPECT_EQ(SYS_MemGet((size_t)INT32_MAX + 1, "too big"), nullptr);
    EXPECT_EQ(SYS_MemBlocks(), before);
    EXPECT_EQ(SYS_MemSize(nullptr), -1);
    EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
}

TEST(Mem, DoubleReleaseIsReportedAndChangesNothing)
{
    ScratchDir tmp{ScratchDir::Enter};
    {
        BaseRun run({"-v"});
        int before = SYS_MemBlocks();
        char *a = (char *)SYS_MemGet(10, "twice");
        // b keeps the address after a has been released and cleared.
        char *b = a;
        SYS_MemFree(&a);
        SYS_MemFree(&b);
        EXPECT_NE(b, nullptr);  // a release that fails leaves the variable alone
        char *none = nullptr;
        // Releasing through a null variable, or passing no variable at all, leaves the count
        // unchanged.
        SYS_MemFree(&none);
        _SYS_MemFree(nullptr, __FILE__, __LINE__);
        EXPECT_EQ(SYS_MemBlocks(), before);
    }
    std::string log = ReadFile("debug.log");
    // The report gives the position of the failing SYS_MemFree in this file and the description
    // recorded when the block was allocated.
    std::string msg("\n!!! Already released or corrupted memory area: 0x[0-9a-f]+\n!!!  - data: 0x00000000\n"
                    "!!!  - SYS_MemFree position: \\[[^]]*mem_test\\.cpp:[0-9]+\\]\n"
                    "!!!  - SYS_MemGet info: '\\[[^]]*:[0-9]+\\] twice'\n\n");
    EXPECT_TRUE(Matches(log, msg)) << log;
}

TEST(Mem, DoubleReleaseEndsTheProgramWithDebugDfree)
{
    // The environment switch sends the message-box text to stderr, where EXPECT_EXIT matches it.
    setenv("ORVELLE_MSGBOX", "stderr", 1);
    // With -debug-dfree, the second release ends the child process with code 1 instead of only
    // logging.
    EXPECT_EXIT(
        {
            BaseRun run({"-debug-dfree"});
            char *a = (char *)SYS_MemGet(10, "twice");
            char *b = a;
            SYS_MemFree(&a);
            SYS_MemFree(&b);
        },
        testing::ExitedWithCode(1), "error\\.\\.\\.: Memory handler already released, or corrupted\\.");
}

TEST(Mem, Realloc)
{
    BaseRun run;
    int before = SYS_MemBlocks();
    unsigned char *p = (unsigned char *)SYS_MemGet(100, "grow");
    for (int i = 0; i < 100; i++)
        p[i] = (unsigned char)(i + 1);

    // Shrinking keeps the first 10 bytes.
    ASSERT_NE(SYS_MemRealloc(&p, 10, "shrink"), nullptr);
    EXPECT_EQ(SYS_MemSize(p), 10);
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(p[i], i + 1);

    // Growing keeps the old bytes and zeroes the 990 new ones.
    ASSERT_NE(SYS_MemRealloc(&p, 1000, "grow"), nullptr);
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(p[i], i + 1);
    for (int i = 10; i < 1000; i++)
        ASSERT_EQ(p[i], 0);

    unsigned char *keep = p;
    // A failed size returns null but leaves the variable on the old block, which stays live.
    EXPECT_EQ(SYS_MemRealloc(&p, (size_t)-1, "fails"), nullptr);
    EXPECT_EQ(p, keep);

    // Size 0 releases the block and clears the variable.
    EXPECT_EQ(SYS_MemRealloc(&p, 0, "release"), nullptr);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(_SYS_MemRealloc(nullptr, 10, __FILE__, __LINE__, "no variable"), nullptr);

    char *fresh = nullptr;
    // Starting from null behaves like a fresh SYS_MemGet.
    ASSERT_NE(SYS_MemRealloc(&fresh, 5, "from null"), nullptr);
    EXPECT_EQ(SYS_MemSize(fresh), 5);
    SYS_MemFree(&fresh);

    // A block that is no longer live is neither read nor replaced.
    char *a = (char *)SYS_MemGet(10, "gone"), *b = a;
    SYS_MemFree(&a);
    EXPECT_EQ(SYS_MemRealloc(&b, 20, "stale"), nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(SYS_MemBlocks(), before);
}

TEST(Mem, ReportListsNewestFirstAndSums)
{
    ScratchDir tmp{ScratchDir::Enter};
    // The init and done pair is expected to leave no live blocks, which the ASSERT checks before
    // the empty report.
    SYS_BaseInit(nullptr, 0, nullptr, nullptr);
    SYS_BaseDone();
    ASSERT_EQ(SYS_MemBlocks(), 0);
    SYS_MemInfo("empty.txt");
    EXPECT_TRUE(Matches(ReadFile("empty.txt"),
                        std::string("\n--- Orvelle memory manager\n--- started : [0-9]{8} [0-9]{6}\n\n"
                                    "No memory allocated\\.\n\n\nTotal: 0 bytes\n---\n"),
                        true));

    void *a = SYS_MemGet(10, "older");
    void *b = SYS_MemGet(20, "a description far longer than the field");
    // With no name, the report goes to debug.memleaks.
    SYS_MemInfo(nullptr);
    std::string r = ReadFile("debug.memleaks");
    // The 20-byte block is listed before the 10-byte one, because the newest block comes first.
    std::string full("\n--- Orvelle memory manager\n--- started : [0-9]{8} [0-9]{6}\n\nUnreleased memory:\n\n"
                     "(\\[[^\n]*) -> 20 bytes\n\\[[^\n]*\\] older -> 10 bytes\n\n\nTotal: 30 bytes\n---\n");
    std::string first;
    ASSERT_TRUE(Matches(r, full, true, &first)) << r;
    // The captured entry is 31 characters, shorter than the 39-character description alone, so the
    // entry is cut to a fixed width.
    EXPECT_EQ(first.size(), 31u);
    SYS_MemFree(&a);
    SYS_MemFree(&b);

    EXPECT_EQ(chmod(tmp.dir.c_str(), 0500), 0);
    // The check is skipped for root, which ignores directory permissions, and when "x" could be
    // created anyway.
    if (access("x", W_OK) != 0 && !Exists("x") && getuid() != 0) {
        SYS_MemInfo("x");
        EXPECT_EQ(errGetLastError(), SYS_ERR_CREATE);
    }
    // Write access is restored so the scratch directory can be removed.
    chmod(tmp.dir.c_str(), 0700);
    SYS_MemInfo("no/such/dir/report");
    EXPECT_EQ(errGetLastError(), SYS_ERR_CREATE);
}

TEST(Mem, LeakReportAtShutdown)
{
    ScratchDir tmp{ScratchDir::Enter};
    {
        BaseRun run({"-debug-memleak"});
        SYS_MemGet(7, "leaky");
    }
    EXPECT_NE(ReadFile("debug.memleaks").find("] leaky -> 7 bytes\n"), std::string::npos);
    // After shutdown, the leaked block is no longer counted as live.
    EXPECT_EQ(SYS_MemBlocks(), 0);
    {
        // -mf names the report file in place of debug.memleaks.
        BaseRun run({"-debug-memleak", "-mf", "leaks.txt"});
        SYS_MemGet(8, "leaky too");
    }
    EXPECT_NE(ReadFile("leaks.txt").find("] leaky too -> 8 bytes\n"), std::string::npos);
}

TEST(Mem, AllocationLogDoesNotReenter)
{
    ScratchDir tmp{ScratchDir::Enter};
    {
        BaseRun run({"-v", "-debug-ts", "-debug-memalloc"});
        void *p = SYS_MemGet(5, "logged");
        SYS_MemFree(&p);
    }
    // Exactly one allocated line with the block's description is expected, in the module format
    // used by SYS_DBG.
    EXPECT_TRUE(Matches(ReadFile("debug.log"), "\\[mem\\]\\[[^\n]*\\]  - allocated: 0x[0-9a-f]+ 'logged'\n"));
}

TEST(Mem, DumpNameStaysInTheWorkingDirectory)
{
    ScratchDir tmp{ScratchDir::Enter};
    BaseRun run;
    // The file name and description contain "..". The dump must still land in the working
    // directory, as exactly one .memdump file holding the four bytes.
    char *p = (char *)_SYS_MemGet(4, "../x", 1, "a/../b");
    memcpy(p, "abcd", 4);
    SYS_MemDump(p);
    int dumps = 0;
    for (auto &e : std::filesystem::directory_iterator(tmp.dir)) {
        dumps++;
        EXPECT_EQ(ReadFile(e.path().string()), "abcd");
        EXPECT_EQ(e.path().extension(), ".memdump");
    }
    EXPECT_EQ(dumps, 1);
    SYS_MemFree(&p);
}

TEST(Mem, ConcurrentAllocationKeepsTheList)
{
    BaseRun run;
    int before = SYS_MemBlocks();
    std::vector<std::thread> ts;
    // Four threads each make 2000 allocations and free every third one at once, 667 per thread.
    // The remaining 1333 are freed at the end, so the count must return to its starting value.
    for (int t = 0; t < 4; t++)
        ts.emplace_back([] {
            std::vector<void *> held;
            for (int i = 0; i < 2000; i++) {
                held.push_back(SYS_MemGet(16 + i % 64, "thread"));
                if (i % 3 == 0) {
                    SYS_MemFree(&held.back());
                    held.pop_back();
                }
            }
            for (void *&p : held)
                SYS_MemFree(&p);
        });
    for (auto &t : ts)
        t.join();
    EXPECT_EQ(SYS_MemBlocks(), before);
}

TEST(Mem, StrDup)
{
    BaseRun run;
    char *s = SYS_StrDup("hello");
    EXPECT_STREQ(s, "hello");
    // The size includes the terminating null: five characters plus one.
    EXPECT_EQ(SYS_MemSize(s), 6);
    SYS_MemFree(&s);
    EXPECT_EQ(SYS_StrDup(nullptr), nullptr);
}
