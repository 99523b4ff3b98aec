// The known-switch table: nearest names, the unknown-switch walk over argv, and the usage layout.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/switch_check.h"

namespace {

// An entry with a null name starts a section titled by its text. A named entry with null text is
// an alias of the entry above it and is printed on the same usage line, with "-" prefixed, so
// "-help" shows as "--help". The second field is how many values follow the switch, and the third
// is the placeholder shown for them in the usage text.
const SYS_Switch_t TABLE[] = {
    {nullptr, 0, nullptr, "Play"},
    {"help", 0, nullptr, "this text"},
    {"-help", 0, nullptr, nullptr},
    {"?", 0, nullptr, nullptr},
    {"v", 0, nullptr, "log"},
    {"c", 0, nullptr, "log to the terminal too"},
    {"default", 0, nullptr, "default settings"},
    {"debug", 0, nullptr, "overlay"},
    {"debug-all", 0, nullptr, "every detail line"},
    {"seed", 1, "N", "fixed seed"},
    {nullptr, 0, nullptr, "Render"},
    {"snapshot", 2, "MS FILE.png", "one picture"},
    {"snapshots", 2, "LIST DIR", "a list of pictures, into a folder of their own"},
    {"frames", 2, "FPS DIR", "every frame"},
};
// N includes the section-heading entries; every function is given the whole array.
const int N = (int)(sizeof TABLE / sizeof TABLE[0]);

TEST(SwitchCheck, NearestNameIsALikelySlip)
{
    // Expected matches ignore case and one extra leading '-', and count two swapped neighbouring
    // letters as a single edit. A one-letter input never gets a suggestion, and three edits are
    // too far.
    const struct {
        const char *typed;
        const char *nearest;  // null: no suggestion
    } cases[] = {
        {"snapshto", "snapshot"},     // swapped neighbours count one
        {"-snapshot", "snapshot"},    // "--snapshot"
        {"SNAPSHOTSS", "snapshots"},  // without case
        {"defualt", "default"},
        {"frame", "frames"},
        {"debugall", "debug-all"},
        {"vv", "v"},
        {"hepl", "help"},
        {"x", nullptr},  // one letter is never a slip of another
        {"xyzzy", nullptr},
        {"seeeeed", nullptr},  // three edits
        {"", nullptr},
        {nullptr, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "(null)");
        const char *got = SYS_SwitchNearest(c.typed, TABLE, N);
        if (c.nearest)
            EXPECT_STREQ(got, c.nearest);
        else
            EXPECT_EQ(got, nullptr);
    }
    // A 200-character input gets no suggestion rather than a distant match.
    EXPECT_EQ(SYS_SwitchNearest(std::string(200, 'a').c_str(), TABLE, N), nullptr);
    EXPECT_EQ(SYS_SwitchNearest("seed", nullptr, 0), nullptr);
}

using Reports = std::vector<std::pair<std::string, std::string>>;

// Report callback. It records each unknown argument with its suggestion, or "" when there is none,
// so a whole run can be compared with the expected list in order.
void collect(const char *arg, const char *nearest, void *ctx)
{
    static_cast<Reports *>(ctx)->push_back({arg, nearest ? nearest : ""});
}

TEST(SwitchCheck, UnknownSwitchesAreReportedOnce)
{
    // Known switches consume as many following tokens as their value count, unless a token is
    // itself a known switch. Values that look like negative numbers or paths are therefore not
    // reported. An argument starting with '/' counts only if it names a switch. Each occurrence is
    // reported, so "-foo" appears twice, and null entries are skipped.
    const struct {
        std::vector<const char *> args;  // after the program name
        Reports want;
    } cases[] = {
        {{"-snapshto", "1000", "a.png"}, {{"-snapshto", "snapshot"}}},
        {{"--snapshot", "1000", "a.png"}, {{"--snapshot", "snapshot"}}},
        {{"-snapshot", "1000", "/tmp/a.png"}, {}},  // a path value
        {{"-snapshot", "-1", "a.png", "-v"}, {}},   // a negative value
        {{"-snapshot", "1000", "-v", "-c"}, {}},    // a known switch is never a value
        {{"-seed", "-x"}, {}},                      // what the store would hand the seed
        {{"-seed", "1", "-x"}, {{"-x", ""}}},
        {{"--help", "-?", "/?", "/V", "-DEFAULT"}, {}},
        {{"/tmp/file", "/notaswitch"}, {}},  // '/' names a path unless it names a switch
        {{"-", "-5", "-.5", "plain"}, {}},
        {{"-foo", "-defualt", "-foo"}, {{"-foo", ""}, {"-defualt", "default"}, {"-foo", ""}}},
        {{nullptr, "-x"}, {{"-x", ""}}},
    };
    for (const auto &c : cases) {
        std::vector<const char *> argv = {"demo"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.args.size() > 1 && c.args[1] ? std::string(c.args[0] ? c.args[0] : "") + " " + c.args[1] : "");
        Reports got;
        // The return value is the number of reports made.
        EXPECT_EQ(SYS_SwitchCheck((int)argv.size(), argv.data(), TABLE, N, collect, &got), (int)c.want.size());
        EXPECT_EQ(got, c.want);
    }
    // Index 0 is the program name and is never checked. A null callback is accepted.
    const char *argv[] = {"-x"};  // the program name is no switch
    EXPECT_EQ(SYS_SwitchCheck(1, argv, TABLE, N, nullptr, nullptr), 0);
}

TEST(SwitchCheck, GivenMatchesLikeTheStore)
{
    // Matching starts at index 1 and ignores case. "--HELP" is '-' plus the name "-help", and "/?"
    // is '/' plus "?".
    const char *argv[] = {"-help", "--HELP", "/?"};
    EXPECT_TRUE(SYS_SwitchGiven(3, argv, "-help"));
    EXPECT_TRUE(SYS_SwitchGiven(3, argv, "?"));
    EXPECT_FALSE(SYS_SwitchGiven(3, argv, "help"));  // argv[0] is the program
    EXPECT_FALSE(SYS_SwitchGiven(3, argv, nullptr));
    EXPECT_FALSE(SYS_SwitchGiven(3, nullptr, "help"));
}

TEST(SwitchCheck, UsageLayout)
{
    char *buf = nullptr;
    size_t size = 0;
    // open_memstream gathers the output into a heap buffer. buf and size are valid only after
    // fclose, and buf must then be released with free.
    FILE *out = open_memstream(&buf, &size);
    ASSERT_NE(out, nullptr);
    SYS_SwitchUsage(out, TABLE, N);
    std::fclose(out);
    std::string text(buf, size);
    std::free(buf);
    // Each heading is preceded by a blank line and followed by a colon. Names and placeholders are
    // indented two spaces, and the text starts at column 26: "  -snapshot MS FILE.png" is 23
    // characters, followed by 3 spaces.
    EXPECT_EQ(text, "\nPlay:\n"
                    "  -help, --help, -?       this text\n"
                    "  -v                      log\n"
                    "  -c                      log to the terminal too\n"
                    "  -default                default settings\n"
                    "  -debug                  overlay\n"
                    "  -debug-all              every detail line\n"
                    "  -seed N                 fixed seed\n"
                    "\nRender:\n"
                    "  -snapshot MS FILE.png   one picture\n"
                    "  -snapshots LIST DIR     a list of pictures, into a folder of their own\n"
                    "  -frames FPS DIR         every frame\n");

    // A long list of aliases wraps before 80 columns; its text goes to the next line.
    const SYS_Switch_t family[] = {
        {"debug-base", 0, nullptr, "detail lines of one module"},
        {"debug-info", 0, nullptr, nullptr},
        {"debug-cpu", 0, nullptr, nullptr},
        {"debug-dl", 0, nullptr, nullptr},
        {"debug-file", 0, nullptr, nullptr},
        {"debug-xml", 0, nullptr, nullptr},
        {"debug-z", 0, nullptr, nullptr},
        {"debug-tl", 0, nullptr, nullptr},
    };
    out = open_memstream(&buf, &size);
    ASSERT_NE(out, nullptr);
    SYS_SwitchUsage(out, family, 8);
    std::fclose(out);
    text.assign(buf, size);
    std::free(buf);
    // The array has no heading entry, so no heading is printed. Adding "-debug-z," after
    // "-debug-xml," would take the first line from 75 to 85 columns, so the list wraps there.
    // Because the names run past column 26, the description moves to its own line, indented to
    // that column.
    EXPECT_EQ(text, "  -debug-base, -debug-info, -debug-cpu, -debug-dl, -debug-file, -debug-xml,\n"
                    "  -debug-z, -debug-tl\n"
                    "                          detail lines of one module\n");
}

}  // namespace
