/*
 * Checks how SYS_PathGet builds a path for each numbered kind from the program directory,
 * environment variables and an XDG user-dirs file: the name is appended and backslashes become
 * slashes. It also checks how SYS_MkDir creates nested directories. Env sets variables for one
 * case and puts the old values back when it goes out of scope; the scratch directory gives both
 * tests a private working directory.
 */
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>

#include "base/error.h"
#include "base/mem.h"
#include "base/path.h"
#include "base_run.h"
#include "scratch_dir.h"

static std::string ProgramDir()
{
    // Resolving /proc/self/exe with canonical gives the real executable path with symlinks
    // removed, matching what the code under test is expected to report.
    return std::filesystem::canonical("/proc/self/exe").parent_path().string();
}

// Sets the given variables (nullopt unsets) for the scope of one case.
struct Env {
    // For each variable, this holds the value it had before the constructor ran, or nullopt if it
    // was unset; the destructor writes these back.
    std::map<std::string, std::optional<std::string>> saved;
    explicit Env(const std::map<std::string, std::optional<std::string>> &vars)
    {
        for (const auto &[k, v] : vars) {
            const char *old = getenv(k.c_str());
            saved[k] = old ? std::optional<std::string>(old) : std::nullopt;
            if (v)
                setenv(k.c_str(), v->c_str(), 1);
            else
                unsetenv(k.c_str());
        }
    }
    ~Env()
    {
        for (const auto &[k, v] : saved) {
            if (v)
                setenv(k.c_str(), v->c_str(), 1);
            else
                unsetenv(k.c_str());
        }
    }
};

TEST(Path, Kinds)
{
    ScratchDir tmp{ScratchDir::Enter};
    BaseRun run;
    const std::string prog = ProgramDir();
    std::filesystem::create_directories(tmp.path("conf"));
    // The $HOME in this file must be expanded from HOME (/h). The file is read only in the case
    // that points XDG_CONFIG_HOME at "conf".
    std::ofstream(tmp.path("conf/user-dirs.dirs")) << "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
    const auto none = std::nullopt;
    // base unsets or fixes every variable the cases depend on, so the host environment cannot
    // change a result. Its XDG_CONFIG_HOME points at a directory that does not exist.
    const std::map<std::string, std::optional<std::string>> base = {{"HOME", "/h"},
                                                                    {"HOMEDRIVE", none},
                                                                    {"HOMEPATH", none},
                                                                    {"USERPROFILE", none},
                                                                    {"TEMP", none},
                                                                    {"TMPDIR", none},
                                                                    {"XDG_CONFIG_HOME", tmp.path("none")}};
    struct Case {
        std::map<std::string, std::optional<std::string>> env;
        int kind;
        const char *name;
        std::string expect;
    };
    // Observed kinds: 1 is the program directory; 2 is home, tried as HOME, then HOMEDRIVE, then
    // USERPROFILE, falling back to the program directory; 3 is config under XDG_CONFIG_HOME or
    // HOME/.config; 4 is the desktop; 5 is temp, tried as TEMP, then TMPDIR, then /tmp; 6 is a
    // share directory beside the program.
    const Case cases[] = {
        {{}, 1, "data.dat", prog + "/data.dat"},
        {{}, 1, "", prog + "/"},
        {{}, 1, "gfx\\logo.tga", prog + "/gfx/logo.tga"},
        {{}, 2, "x", "/h/x"},
        {{}, 2, "", "/h/"},
        {{{"HOME", "/"}, {"HOMEPATH", "/p"}}, 2, "x", prog + "/x"},  // a bare root ends the search
        {{{"HOME", none}, {"HOMEDRIVE", "/d"}}, 2, "x", "/d/x"},
        {{{"HOME", none}, {"USERPROFILE", "/u"}}, 2, "x", "/u/x"},
        {{{"HOME", none}}, 2, "x", prog + "/x"},
        {{{"XDG_CONFIG_HOME", none}}, 3, "demo.cfg", "/h/.config/orvelle/demo.cfg"},
        {{{"XDG_CONFIG_HOME", "/x"}}, 3, "demo.cfg", "/x/orvelle/demo.cfg"},
        {{{"XDG_CONFIG_HOME", "rel"}}, 3, "demo.cfg", "/h/.config/orvelle/demo.cfg"},  // only absolute counts
        {{}, 4, "x", "/h/Desktop/x"},
        {{{"XDG_CONFIG_HOME", tmp.path("conf")}}, 4, "x", "/h/Schreibtisch/x"},
        {{{"TEMP", "/t"}, {"TMPDIR", "/u"}}, 5, "x", "/t/x"},
        {{{"TMPDIR", "/u"}}, 5, "x", "/u/x"},
        {{}, 5, "x", "/tmp/x"},
        {{}, 5, nullptr, "/tmp/"},
        {{}, 6, "scene.dat", prog + "/../share/stardrift/scene.dat"},
    };
    for (const Case &c : cases) {
        // e2 is destroyed before e1, so the case's variables first return to the base values and
        // then to the host's original values.
        Env e1(base), e2(c.env);
        char *p = SYS_PathGet(c.kind, c.name);
        ASSERT_NE(p, nullptr) << c.kind;
        EXPECT_EQ(std::string(p), c.expect) << "kind " << c.kind << " name " << (c.name ? c.name : "(null)");
        EXPECT_EQ(errGetLastError(), 0);
        SYS_MemFree(&p);
    }
    Env e(base);
    // Under XDG_CONFIG_HOME the home base is used without its leading dot: ".other" becomes
    // "other".
    SYS_PathSetHomeBase(".other");
    char *p = SYS_PathGet(3, "a");
    EXPECT_EQ(std::string(p), tmp.path("none/other/a"));
    SYS_MemFree(&p);
    // The ".orvelle" base is restored so later cases see the default "orvelle" directory again.
    SYS_PathSetHomeBase(".orvelle");

    // Kind 0 gives null with no error; kind 7 gives null with SYS_ERR_ARG.
    EXPECT_EQ(SYS_PathGet(0, "x"), nullptr);
    EXPECT_EQ(errGetLastError(), 0);
    EXPECT_EQ(SYS_PathGet(7, "x"), nullptr);
    EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
}

TEST(Path, MkDir)
{
    ScratchDir tmp{ScratchDir::Enter};
    // Missing parents are created as well. A relative path resolves against the scratch directory
    // entered above.
    EXPECT_EQ(SYS_MkDir(tmp.path("a/b/c").c_str()), 0);
    EXPECT_TRUE(std::filesystem::is_directory(tmp.path("a/b/c")));
    EXPECT_EQ(SYS_MkDir(tmp.path("a/b/c").c_str()), 1);  // already there
    EXPECT_EQ(SYS_MkDir("rel/one"), 0);
    EXPECT_TRUE(std::filesystem::is_directory(tmp.path("rel/one")));
    std::ofstream(tmp.path("file")) << "x";
    // Return value 1 covers an existing directory, a parent that is a regular file, and empty or
    // null input.
    EXPECT_EQ(SYS_MkDir(tmp.path("file/sub/deeper").c_str()), 1);  // a parent that is a file
    EXPECT_EQ(SYS_MkDir("nosep"), 0);
    EXPECT_EQ(SYS_MkDir(""), 1);
    EXPECT_EQ(SYS_MkDir(nullptr), 1);
}
