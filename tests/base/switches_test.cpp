/*
 * Checks SYS_CfgGet against argument lists supplied through BaseRun. A switch matches when written
 * with a single '-' or '/' and its name in any case. Type 0 reports presence, 1 returns the value
 * string, 2 an integer from its leading digits, and 3 a float truncated toward zero. A missing
 * value returns -1 and sets SYS_ERR_ARG. Also covered are SYS_CfgAdd after startup, a null name,
 * and starting with no arguments at all.
 */
#include <gtest/gtest.h>
#include <string>

#include "base/error.h"
#include "base/switches.h"
#include "base_run.h"

struct SwitchCase {
    std::vector<std::string> args;
    const char *name;
    int type;
    intptr_t expect;  // for type 1: 1 when the value is "value"
    int error;
};

TEST(Switches, Lookup)
{
    // "12abc" reads as 12 from its leading digits. "-2.9" truncates to -2. "1e30" saturates at
    // 2147483647. A doubled "-n" gives the first match, whose value is the next "-n".
    const SwitchCase cases[] = {
        {{}, "v", 0, 0, 0},
        {{"-v"}, "v", 0, 1, 0},
        {{"/V"}, "v", 0, 1, 0},
        {{"-Debug-All"}, "debug-all", 0, 1, 0},
        {{"/debug-all"}, "DEBUG-ALL", 0, 1, 0},
        {{"--debug-all"}, "debug-all", 0, 0, 0},
        {{"debug-all"}, "debug-all", 0, 0, 0},
        {{"-n", "12"}, "n", 2, 12, 0},
        {{"-n", "12abc"}, "n", 2, 12, 0},
        {{"-n", "abc"}, "n", 2, 0, 0},
        {{"-n", "2.9"}, "n", 3, 2, 0},
        {{"-n", "-2.9"}, "n", 3, -2, 0},
        {{"-n", "1e30"}, "n", 3, 2147483647, 0},
        {{"-n"}, "n", 1, -1, SYS_ERR_ARG},
        {{"-n"}, "n", 2, -1, SYS_ERR_ARG},
        {{"-n"}, "n", 3, -1, SYS_ERR_ARG},
        {{"-n", "1"}, "n", 7, 0, 0},        // unknown type: the match is skipped
        {{"-n", "-n", "5"}, "n", 2, 0, 0},  // the first match wins: its value "-n" reads as 0
        {{"-x", "-n", "5"}, "n", 2, 5, 0},
        {{"-n", "value"}, "n", 1, 1, 0},
    };
    for (const SwitchCase &c : cases) {
        BaseRun run(c.args);
        SCOPED_TRACE(std::string(c.name) + " type " + std::to_string(c.type) + " args " +
                     (c.args.empty() ? "" : c.args[0]));
        intptr_t v = SYS_CfgGet(c.name, c.type);
        int err = errGetLastError();
        if (c.type == 1 && c.expect == 1)
            EXPECT_STREQ((const char *)v, "value");
        else
            EXPECT_EQ(v, c.expect);
        EXPECT_EQ(err, c.error);
    }
}

TEST(Switches, NullNameAndAdd)
{
    BaseRun run;
    EXPECT_EQ(SYS_CfgGet(nullptr, 0), -1);
    EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
    EXPECT_EQ(SYS_CfgGet("later", 0), 0);
    // The switch is added with its '-' prefix, just as it would appear on the command line.
    SYS_CfgAdd("-later");
    EXPECT_EQ(SYS_CfgGet("later", 0), 1);
    EXPECT_STREQ(SYS_CfgArgv(0), "prog");
}

TEST(Switches, PointerValueSurvivesPointerWidth)
{
    BaseRun run({"-debug-log", "trace.txt"});
    // The string comes back through an intptr_t and is cast back to a pointer, which only works
    // because intptr_t is wide enough to hold a whole pointer.
    intptr_t v = SYS_CfgGet("debug-log", SYS_CFG_STRING);
    ASSERT_NE(v, 0);
    EXPECT_STREQ((const char *)v, "trace.txt");
    EXPECT_STREQ(SYS_CfgGetStr("debug-log"), "trace.txt");
}

TEST(Switches, WithoutArgumentsEverySwitchIsAbsent)
{
    // A null argument array with a count of 0 makes every lookup report absent and argc 0.
    SYS_BaseInit(nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(SYS_CfgGet("v", 0), 0);
    EXPECT_EQ(SYS_CfgArgc(), 0);
    SYS_BaseDone();
}
