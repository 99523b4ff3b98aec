// The demo's command line as a user meets it: help and version end at once, an unknown switch is named
// and the run goes on, and the table of known switches holds every switch the sources read.
#include <gtest/gtest.h>

#include "run_cmd.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/switch_check.h"
#include "show/main/cmdline.h"
#include "read_file.h"

namespace fs = std::filesystem;

namespace {

// Without any display, so whatever opens a window fails loudly.
const std::string NO_DISPLAY = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ";

// Standard output alone.
Outcome stdout_of(const std::string &args)
{
    return run("sh -c '" + NO_DISPLAY + DEMO_PATH + " " + args + " 2>/dev/null'");
}

std::set<std::string> known()
{
    int n = 0;
    const SYS_Switch_t *t = SHOW_Switches(&n);
    std::set<std::string> names;
    for (int i = 0; i < n; i++)
        if (t[i].name)
            names.insert(t[i].name);
    return names;
}

TEST(CommandLine, HelpEndsAtOnceWithTheUsage)
{
    const std::string log = ::testing::TempDir() + "cmdline_help.log";
    for (const char *sw : {"-help", "--help", "-h", "-?", "/?", "-HELP", "-default -h -snapshot 1 x.png"}) {
        SCOPED_TRACE(sw);
        fs::remove(log);
        // The log switch would start the framework: it must not get that far.
        Outcome r = stdout_of(std::string(sw) + " -v -debug-log " + log);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out.rfind("Usage: " DEMO_PATH " [switches]\n", 0), 0u) << r.out;
        EXPECT_FALSE(fs::exists(log));
        for (const std::string &name : known())
            EXPECT_NE(r.out.find(" -" + name), std::string::npos) << name;
        for (const char *group : {"\nShow:\n", "\nOffline (", "\nDebug:\n", "\nFramework:\n"})
            EXPECT_NE(r.out.find(group), std::string::npos) << group;
    }
}

TEST(CommandLine, VersionNamesProgramAndFramework)
{
    for (const char *sw : {"--version", "-version"}) {
        Outcome r = stdout_of(sw);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out, "demo 1.0\nOrvelle application framework 0.85\n");
    }
}

// The warning comes first, then the run goes on to where it needs a display.
TEST(CommandLine, UnknownSwitchIsNamedAndTheRunGoesOn)
{
    const struct {
        const char *args;
        const char *warning;  // null: no warning line
    } cases[] = {
        {"-snapshto 1000 a.png", ": unknown switch -snapshto ignored (did you mean -snapshot?)\n"},
        {"--default", ": unknown switch --default ignored (did you mean -default?)\n"},
        {"-frobnicate", ": unknown switch -frobnicate ignored (-help lists the switches)\n"},
        {"-default -seed -3 -snapshot 10 /tmp/a.png -WIDTH 640", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        Outcome r = run(NO_DISPLAY + DEMO_PATH + " " + c.args);
        EXPECT_EQ(r.code, 1);
        const std::string window = DEMO_PATH ": cannot open a window: ";
        if (c.warning)
            EXPECT_EQ(r.out.rfind(DEMO_PATH + std::string(c.warning) + window, 0), 0u) << r.out;
        else
            EXPECT_EQ(r.out.rfind(window, 0), 0u) << r.out;
        EXPECT_EQ(r.out.find("unknown switch", r.out.find(window)), std::string::npos) << "one line only";
    }
}

// The quoted names that follow each PREFIX in TEXT.
std::vector<std::string> quoted_after(const std::string &text, const std::string &prefix)
{
    std::vector<std::string> names;
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
        size_t from = at + prefix.size(), to = text.find('"', from);
        if (to != std::string::npos)
            names.push_back(text.substr(from, to - from));
    }
    return names;
}

// A switch read somewhere in the sources but missing from the table would be called unknown.
TEST(CommandLine, EverySwitchTheSourcesReadIsKnown)
{
    // Calls that take a switch name, and the rows of the base's processor-feature table.
    const char *prefixes[] = {"SYS_CfgGet(\"",   "SYS_CfgGetStr(\"", "tlSwitch(\"",   "SHOW_IntSwitch(\"",
                              "SHOW_PathArg(\"", "has(\"",           "has_switch(\"", "{\"disable-"};
    const std::set<std::string> names = known();
    int found = 0;
    for (const auto &e : fs::recursive_directory_iterator(fs::path(SOURCE_DIR) / "src")) {
        if (e.path().extension() != ".cpp")
            continue;
        const std::string text = ReadFile(e.path());
        for (const char *prefix : prefixes)
            for (std::string name : quoted_after(text, prefix)) {
                if (std::string(prefix) == "{\"disable-")
                    name = "disable-" + name;
                found++;
                EXPECT_TRUE(names.count(name)) << name << " read in " << e.path();
            }
    }
    EXPECT_GT(found, 40) << "the prefixes no longer find the switch reads";
}

}  // namespace
