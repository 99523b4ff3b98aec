/*
 * Tests the debug log by starting BaseRun with command-line switches inside a scratch directory
 * and reading the log file after the run's scope closes. The log is read only once the scope ends,
 * because the run's end is where the closing line is written. The cases cover when a log is
 * created at all, its header and end line, truncation versus appending, time prefixes, console
 * echo, the choice of file name, level prefixes, the cut for long messages, switching the log on
 * at run time, and the position text added by the SYS_DBG macro.
 */
#include <gtest/gtest.h>
#include <string>

#include "base/error.h"
#include "base/log.h"
#include "base_run.h"
#include "scratch_dir.h"

// This is a regex, so the dots in the version are escaped. The two timestamp fields are eight and
// six digits.
static const char *HEADER_RE =
    "\n\n--- Orvelle application framework 0\\.85\n--- started : [0-9]{8} [0-9]{6}\n--- application : prog\n\n";

// The search resumes one past each match, so overlapping matches count. For example, "aa" occurs
// in "aaa" twice.
static int Count(const std::string &s, const std::string &what)
{
    int n = 0;
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1))
        n++;
    return n;
}

TEST(Log, OffWithoutSwitchesTouchesNoFile)
{
    ScratchDir tmp{ScratchDir::Enter};
    {
        // The inner scope closes the stream before the run starts.
        std::ofstream("debug.log") << "old";
    }
    {
        BaseRun run({"-debug-ts", "-debug-all"});
        SYS_DbgPrintf(1, "hello\n");
        SYS_DbgPrintfEx(2, "hello\n");
    }
    // Without -v, the other switches do not enable logging, and the old file is not even
    // truncated.
    EXPECT_EQ(ReadFile("debug.log"), "old");
}

TEST(Log, HeaderAndEnd)
{
    ScratchDir tmp{ScratchDir::Enter};
    {
        std::ofstream("debug.log") << "old run\n";
    }
    {
        BaseRun run({"-v"});
        SYS_DbgLog("line\n");
    }
    std::string log = ReadFile("debug.log");
    EXPECT_TRUE(Matches(log, std::string("^") + HEADER_RE + "line\n")) << log;
    EXPECT_NE(log.find("\n--- End of log.\n\n"), std::string::npos);
    // Without -debug-append, the file is truncated when the run starts.
    EXPECT_EQ(log.find("old run"), std::string::npos);
}

TEST(Log, TimePrefixSkipsTheLeadingEmptyLines)
{
    ScratchDir tmp{ScratchDir::Enter};
    {
        BaseRun run({"-v", "-debug-ts"});
        SYS_DbgPrintf(0, "plain\n");
        SYS_DbgPrintfEx(2, "module\n");
    }
    std::string log = ReadFile("debug.log");
    // The timestamp prefix goes on each header line but not on the two leading empty lines.
    const std::string T = "[0-9]{8} [0-9]{6} ";
    std::string head("^\n\n" + T + "--- Orvelle application framework 0\\.85\n" + T +
                     "--- started : [0-9]{8} [0-9]{6}\n" + T + "--- application : prog\n");
    EXPECT_TRUE(Matches(log, head)) << log;
    // The level-0 SYS_DbgPrintf line gets no timestamp, while the SYS_DbgPrintfEx line does.
    EXPECT_TRUE(Matches(log, "\nplain\n" + T + "module\n")) << log;
}

TEST(Log, ConsoleEchoesToStandardOutput)
{
    ScratchDir tmp{ScratchDir::Enter};
    testing::internal::CaptureStdout();
    {
        BaseRun run({"-c", "-v"});
        SYS_DbgLog("both\n");
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("--- Orvelle application framework 0.85\n"), std::string::npos);
    EXPECT_NE(out.find("both\n"), std::string::npos);
    EXPECT_NE(ReadFile("debug.log").find("both\n"), std::string::npos);

    testing::internal::CaptureStdout();
    {
        BaseRun run({"-v"});
        SYS_DbgLog("file only\n");
    }
    // Without -c, nothing reaches standard output.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(Log, LogFileNameFromSwitch)
{
    ScratchDir tmp{ScratchDir::Enter};
    {
        BaseRun run({"-v", "-debug-log", "trace.txt"});
        EXPECT_EQ(SYS_DbgGetFlag(), SYS_DBG_ON);
    }
    EXPECT_TRUE(Exists("trace.txt"));
    EXPECT_FALSE(Exists("debug.log"));
    {
        BaseRun run({"-v", "-debug-log"});  // no value: the default name
    }
    EXPECT_TRUE(Exists("debug.log"));
}

TEST(Log, AppendKeepsBothRuns)
{
    ScratchDir tmp{ScratchDir::Enter};
    // Both runs use the same directory, so the second run appends its own header after the first
    // run's text.
    for (int i = 0; i < 2; i++) {
        BaseRun run({"-v", "-debug-append"});
        SYS_DbgLog("run\n");
    }
    std::string log = ReadFile("debug.log");
    EXPECT_EQ(Count(log, "\n\n--- Orvelle application framework 0.85\n"), 2) << log;
    EXPECT_EQ(Count(log, "run\n"), 2);
}

struct LevelCase {
    bool all;
    int level;
    const char *expect;  // null: nothing written
};

TEST(Log, LevelsAndPrefixes)
{
    // Level 0 appears only with -debug-all. Level 1 gets "[wrn]", level 2 is plain, and level 3
    // gets "[err]" in both modes.
    const LevelCase cases[] = {
        {false, 0, nullptr},    {true, 0, "<text>\n"},       {false, 1, "[wrn]<text>\n"},
        {false, 2, "<text>\n"}, {false, 3, "[err]<text>\n"}, {true, 3, "[err]<text>\n"},
    };
    for (const LevelCase &c : cases) {
        ScratchDir tmp{ScratchDir::Enter};
        {
            BaseRun run(c.all ? std::vector<std::string>{"-v", "-debug-all"} : std::vector<std::string>{"-v"});
            // The markers bracket the message, so the text between them is exactly what the single
            // call wrote.
            SYS_DbgLog("@@");
            SYS_DbgPrintfEx(c.level, "<%s>\n", "text");
            SYS_DbgLog("@@");
        }
        std::string log = ReadFile("debug.log");
        size_t a = log.find("@@"), b = log.rfind("@@");
        // Equal positions would mean only one marker was found, and the substring would be
        // meaningless.
        ASSERT_NE(a, b);
        EXPECT_EQ(log.substr(a + 2, b - a - 2), c.expect ? c.expect : "") << "level " << c.level;
    }
}

TEST(Log, LongMessagesAreCut)
{
    ScratchDir tmp{ScratchDir::Enter};
    std::string big(5000, 'x');
    {
        BaseRun run({"-v"});
        SYS_DbgLog("@@\n");
        SYS_DbgPrintf(0, "%s", big.c_str());
        SYS_DbgLog("\n@@\n");
        SYS_DbgPrintfEx(3, "%s", big.c_str());
        SYS_DbgLog("\n@@\n");
    }
    std::string log = ReadFile("debug.log");
    size_t a = log.find("@@\n") + 3;
    size_t b = log.find("\n@@\n", a);
    // 4095 of the 5000 characters are kept.
    EXPECT_EQ(b - a, 4095u);
    size_t c = b + 4;
    size_t d = log.find("\n@@\n", c);
    EXPECT_EQ(d - c, 4095u);
    // The "[err]" prefix counts toward the same 4095, so only 4090 x's remain in this message.
    EXPECT_EQ(log.substr(c, 5), "[err]");
}

TEST(Log, SetFlagAndLogFile)
{
    ScratchDir tmp{ScratchDir::Enter};
    BaseRun run;
    EXPECT_EQ(SYS_DbgLogFile(nullptr), -1);
    EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
    // Naming a file does not turn logging on; it only sets the target.
    ASSERT_EQ(SYS_DbgLogFile("late.log"), 0);
    SYS_DbgLog("before\n");
    SYS_DbgSetFlag(SYS_DBG_ON);
    SYS_DbgLog("after\n");
    SYS_DbgSetFlag(0);
    // Only text written while the flag was on appears, and no header is added when the log is
    // enabled this way.
    EXPECT_EQ(ReadFile("late.log"), "after\n");
}

TEST(Log, ModuleMacroFillsThePosition)
{
    ScratchDir tmp{ScratchDir::Enter};
    {
        BaseRun run({"-v"});
        SYS_DBG(2, "base", "value %d\n", 42);
        SYS_DBG(2, "base", "no args\n");
    }
    std::string log = ReadFile("debug.log");
    // The prefix has the form [module][path:line:function()]. The regex allows any directory part
    // before the file name.
    EXPECT_TRUE(Matches(log, "\\[base\\]\\[[^]:]*log_test\\.cpp:[0-9]+:TestBody\\(\\)\\] value 42\n")) << log;
    EXPECT_NE(log.find("()] no args\n"), std::string::npos);
}
