/*
 * Tests that init and exit procedures registered in numbered slots run in slot order, and checks
 * the lines this writes to debug.log. Init runs from the lowest slot up, and a later registration
 * in a slot replaces the earlier one. Exit runs from the highest slot down and ends the process
 * with the given code, so it is run in a death test whose child writes debug.log into the same
 * working directory. The A, B and C procedures share the order vector, which SetUp clears together
 * with the registered procedures so each test's expected sequence starts empty.
 */
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "base_run.h"
#include "scratch_dir.h"
#include "base/mem.h"
#include "show/fw/fw_base.h"
#include "show/fw/fw_wm.h"

// Each of A, B and C appends its own letter, so the vector records every call in order, repeats
// included.
static std::vector<std::string> order;
static void A()
{
    order.push_back("A");
}
static void B()
{
    order.push_back("B");
}
static void C()
{
    order.push_back("C");
}

struct ShowTables : testing::Test {
    ScratchDir tmp{ScratchDir::Enter};
    void SetUp() override
    {
        order.clear();
        SYS_ClearProcs();
    }
};

TEST_F(ShowTables, InitRunsInSlotOrderAndLogs)
{
    {
        // The inner block ends before debug.log is read, so BaseRun's destructor has run by then.
        BaseRun run({"-v"});
        SYS_REGISTERINITPROC("third", 7, C);
        SYS_REGISTERINITPROC("first", 0, A);
        SYS_REGISTERINITPROC("replaced", 1, C);
        // Slot 1 gets C, then B; the expected order has B second, so C's registration is gone.
        SYS_REGISTERINITPROC("second", 1, B);  // the later registration wins
        // The 40-character name is logged as its first 32 characters. Slot 9 is the highest used,
        // so A runs a second time, last.
        SYS_REGISTERINITPROC("1234567890123456789012345678901234567890", 9, A);
        SYS_SYSINIT();
    }
    // Slots 0, 1, 7 and 9 hold A, B, C and A, giving this sequence.
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "C", "A"}));
    std::string log = ReadFile("debug.log");
    const char *expect = "[init] --- subsystems\n"
                         "[init] -------------------------\n[init] call : first\n"
                         "[init] -------------------------\n[init] call : second\n"
                         "[init] -------------------------\n[init] call : third\n"
                         "[init] -------------------------\n[init] call : 12345678901234567890123456789012\n"
                         "[init] --- end\n";
    EXPECT_NE(log.find(expect), std::string::npos) << log;
}

static void ExitRun()
{
    BaseRun *run = new BaseRun({"-c"});  // SYS_SYSEXIT ends the framework itself
    (void)run;
    SYS_REGISTEREXITPROC("low", 0, A);
    // Slot 31 ("high") is expected in the log before slot 0 ("low").
    SYS_REGISTEREXITPROC("high", 31, B);
    SYS_SYSEXIT(3);
}

TEST_F(ShowTables, ExitRunsDownwardAndEndsWithTheCode)
{
    // The expected exit code 3 is the value ExitRun passes to SYS_SYSEXIT.
    EXPECT_EXIT(ExitRun(), testing::ExitedWithCode(3), "");
    // The child's log went to its copy of the working directory: the same file.
    std::string log = ReadFile("debug.log");
    EXPECT_NE(log.find("[exit] --- subsystems\n[exit] call : high\n[exit] call : low\n[exit]\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("--- End of log."), std::string::npos);
}

TEST_F(ShowTables, MessageBoxIsFatalAndFallsBackToStandardError)
{
    // This is set before EXPECT_EXIT, so the child process inherits it; the child is then expected
    // to print "Error!: " and the message on standard error and exit with code 1.
    setenv("ORVELLE_MSGBOX", "stderr", 1);
    EXPECT_EXIT(
        {
            BaseRun *run = new BaseRun({"-v"});
            (void)run;
            MSGBOX("WM initialization error.");
        },
        testing::ExitedWithCode(1), "Error!: WM initialization error\\.");
    // The message is followed directly by the exit subsystems header, so MSGBOX goes on into the
    // exit procedures.
    EXPECT_NE(ReadFile("debug.log").find("WM initialization error.\n[exit] --- subsystems\n"), std::string::npos);
}

// The processor's description comes from a thread of its own: after the wait it is the framework's
// record, clock speed included.
static void CpuRun()
{
    const char *argv[] = {"prog"};
    BASEINIT(1, argv);
    BASE_CpuWait();
    const SYS_CPU_t *c = SYS_GetCPU();
    const SYS_CPU_t &cpu = BASE_Get().CPU;
    // The check passes when SYS_GetCPU returns null. Otherwise the framework's record must match
    // it byte for byte, and Speed must be positive whenever TSC is set.
    const bool ok = !c || (std::memcmp(&cpu, c, sizeof cpu) == 0 && (!c->TSC || cpu.Speed > 0));
    // The child's exit code (0 or 2) is the only way the result gets back to the parent.
    std::exit(ok ? 0 : 2);
}

TEST(ShowBase, CpuDescriptionIsCompleteAfterTheWait)
{
    // With the threadsafe style, gtest re-executes the test binary for the death test instead of
    // forking the current process. The description is built by another thread, and that thread
    // must run in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CpuRun(), testing::ExitedWithCode(0), "");
}
