/*
 * Tests the configuration layer: SYS_CfgSave writes a table of SYS_CFG_t rows (key, target, type,
 * optional fourth pointer, ended by a null row) as key = "value" lines, and SYS_CfgLoad reads such
 * lines back into every row whose key matches. Each test runs in a scratch directory the fixture
 * enters, with the base layer started for its lifetime. The tests pin the exact text written, how
 * loose or broken lines read, that a save either replaces the file or leaves it byte for byte with
 * no temporary file, and that numbers use '.' in any process locale.
 */
#include <gtest/gtest.h>
#include <locale.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "base/cfg.h"
#include "base/error.h"
#include "base/file.h"
#include "base_run.h"
#include "scratch_dir.h"
#include "base/mem.h"
#include "run_cmd.h"

namespace {

void Put(const std::string &name, const std::string &text)
{
    std::ofstream(name, std::ios::binary) << text;
}

// Names in the working directory, to see that no temporary file stays behind.
std::set<std::string> Listing()
{
    std::set<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator("."))
        names.insert(e.path().filename().string());
    return names;
}

// Members are destroyed in reverse order, so the base layer is shut down while the scratch
// directory is still the working directory.
struct CfgFile : ::testing::Test {
    ScratchDir tmp{ScratchDir::Enter};
    BaseRun run;
};

// Restores an environment variable at the end of the scope.
struct EnvKeep {
    std::string name, value;
    bool had;
    // The value is copied at once, because a later setenv or unsetenv may invalidate the pointer
    // getenv returned; had keeps an absent variable apart from an empty one, so each is restored
    // as it was.
    explicit EnvKeep(const char *n) : name(n), had(getenv(n) != nullptr) { value = had ? getenv(n) : ""; }
    ~EnvKeep()
    {
        if (had)
            setenv(name.c_str(), value.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

// Puts the process back into the "C" locale at the end of the scope.
struct LocaleKeep {
    ~LocaleKeep() { setlocale(LC_ALL, "C"); }
};

int handler_calls;
std::string handler_value;
// Target of the SYS_CFGT_FUNC rows: counts its calls and keeps the last value text, which the
// tests reset and read through the two globals above.
int Handler(const char *value)
{
    handler_calls++;
    handler_value = value;
    return 0;
}

}  // namespace

TEST_F(CfgFile, RoundTripOfEveryKind)
{
    int yes = 1, no = 0, neg = -42, lo = INT_MIN, hi = INT_MAX, off = 0, on = 1, hidden = 7, shown = 8;
    float half = 0.5f, minus = -2.25f, big = 1e6f, zero = 0.0f;
    // The string has a double space and two non-ASCII bytes that must be written and read back
    // unchanged; empty is a zero-length string, unlike the null none.
    char text[] = "hello  world \xc3\x84", empty[] = "";
    char *str = text, *none = nullptr, *blank = empty;
    // Lines follow table order; a null string, a row whose fourth pointer points to zero and a
    // function row produce no line, while a null fourth pointer does not hold a row back.
    const SYS_CFG_t out[] = {
        {"yes", &yes, SYS_CFGT_BOOL, nullptr},
        {"no", &no, SYS_CFGT_BOOL, nullptr},
        {"str", &str, SYS_CFGT_STRING, nullptr},
        {"none", &none, SYS_CFGT_STRING, nullptr},
        {"blank", &blank, SYS_CFGT_STRING, nullptr},
        {"neg", &neg, SYS_CFGT_INT, nullptr},
        {"lo", &lo, SYS_CFGT_INT, nullptr},
        {"hi", &hi, SYS_CFGT_INT, nullptr},
        {"half", &half, SYS_CFGT_FLOAT, nullptr},
        {"minus", &minus, SYS_CFGT_FLOAT, nullptr},
        {"big", &big, SYS_CFGT_FLOAT, nullptr},
        {"zero", &zero, SYS_CFGT_FLOAT, nullptr},
        {"hidden", &hidden, SYS_CFGT_INT, &off},
        {"shown", &shown, SYS_CFGT_INT, &on},
        {"fn", (void *)&Handler, SYS_CFGT_FUNC, nullptr},
        {nullptr, nullptr, 0, nullptr},
    };
    ASSERT_EQ(SYS_CfgSave("my.cfg", out), 0) << errGetLastError();
    // Floats come out with six decimals, the form printf's %f gives: 0.5f is 0.500000 and 1e6f is
    // 1000000.000000; booleans become true and false; none, hidden and fn have no line.
    EXPECT_EQ(ReadFile("my.cfg"), "yes = \"true\"\n"
                                  "no = \"false\"\n"
                                  "str = \"hello  world \xc3\x84\"\n"
                                  "blank = \"\"\n"
                                  "neg = \"-42\"\n"
                                  "lo = \"-2147483648\"\n"
                                  "hi = \"2147483647\"\n"
                                  "half = \"0.500000\"\n"
                                  "minus = \"-2.250000\"\n"
                                  "big = \"1000000.000000\"\n"
                                  "zero = \"0.000000\"\n"
                                  "shown = \"8\"\n");

    // Targets start at -1 or null so a row the file does not mention is seen untouched: hid must
    // stay -1 because hidden was never written.
    int b[2] = {-1, -1}, n[4] = {}, hid = -1;
    float f[4] = {-1, -1, -1, -1};
    char *s[3] = {};
    handler_calls = 0;
    const SYS_CFG_t in[] = {
        {"yes", &b[0], SYS_CFGT_BOOL, nullptr},
        {"no", &b[1], SYS_CFGT_BOOL, nullptr},
        {"str", &s[0], SYS_CFGT_STRING, nullptr},
        {"none", &s[1], SYS_CFGT_STRING, nullptr},
        {"blank", &s[2], SYS_CFGT_STRING, nullptr},
        {"neg", &n[0], SYS_CFGT_INT, nullptr},
        {"lo", &n[1], SYS_CFGT_INT, nullptr},
        {"hi", &n[2], SYS_CFGT_INT, nullptr},
        {"half", &f[0], SYS_CFGT_FLOAT, nullptr},
        {"minus", &f[1], SYS_CFGT_FLOAT, nullptr},
        {"big", &f[2], SYS_CFGT_FLOAT, nullptr},
        {"zero", &f[3], SYS_CFGT_FLOAT, nullptr},
        {"hidden", &hid, SYS_CFGT_INT, nullptr},
        {"shown", &n[3], SYS_CFGT_INT, nullptr},
        {"fn", (void *)&Handler, SYS_CFGT_FUNC, nullptr},
        {nullptr, nullptr, 0, nullptr},
    };
    // Only what the file holds changes the targets; fn has no line, so Handler is not called.
    ASSERT_EQ(SYS_CfgLoad("my.cfg", in), 0);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[1], 0);
    EXPECT_STREQ(s[0], text);
    EXPECT_EQ(s[1], nullptr);
    EXPECT_STREQ(s[2], "");
    EXPECT_EQ(n[0], -42);
    EXPECT_EQ(n[1], INT_MIN);
    EXPECT_EQ(n[2], INT_MAX);
    EXPECT_EQ(n[3], 8);
    EXPECT_EQ(hid, -1);
    EXPECT_EQ(f[0], 0.5f);
    EXPECT_EQ(f[1], -2.25f);
    EXPECT_EQ(f[2], 1e6f);
    EXPECT_EQ(f[3], 0.0f);
    EXPECT_EQ(handler_calls, 0);
    for (char *&p : s)
        SYS_MemFree(&p);
}

TEST_F(CfgFile, LineRules)
{
    struct Case {
        std::string text;
        int flag;          // -1: untouched
        float gamma;       // -1: untouched
        const char *name;  // null: untouched
        int n;             // -1: untouched
    };
    const std::string long_value = "name = \"" + std::string(3000, 'x') + "\"\n";
    // Booleans are 1 only for the exact, case-sensitive texts yes, true and 1; any other text
    // gives 0. Numbers take their leading digits: 2.5x reads 2.5, 12abc reads 12, text without
    // digits reads 0, and 99999999999 is capped at INT_MAX. A matched key with a malformed value
    // (no quotes, no closing quote, no '=', a '#' inside the quotes) gets an empty string; after a
    // second '=' only the first quoted value counts; keys are case-sensitive and a repeated key
    // keeps its last value.
    const Case cases[] = {
        {"  fullscreen = \"yes\" # and a comment\n", 1, -1, nullptr, -1},
        {"  fullscreen = \"Yes\"\n", 0, -1, nullptr, -1},
        {"fullscreen=\"true\"\n", 1, -1, nullptr, -1},
        {"fullscreen = \"1\"\n", 1, -1, nullptr, -1},
        {"fullscreen = \"TRUE\"\n", 0, -1, nullptr, -1},
        {"gamma=\"1.5\"\n", -1, 1.5f, nullptr, -1},
        {"gamma = \"2.5x\"\n", -1, 2.5f, nullptr, -1},
        {"gamma = \"abc\"\n", -1, 0.0f, nullptr, -1},
        {"name = \"a#b\"\n", -1, -1, "", -1},
        {"name = \"x y\"\n", -1, -1, "x y", -1},
        {"\tname\t=\t\"x\ty\"\n", -1, -1, "x y", -1},
        {"name = unquoted\n", -1, -1, "", -1},
        {"name = \"open\n", -1, -1, "", -1},
        {"name \"x\"\n", -1, -1, "", -1},
        {"name = \"a\" = \"b\"\n", -1, -1, "a", -1},
        {"Name = \"x\"\n", -1, -1, nullptr, -1},
        {long_value, -1, -1, "", -1},  // the reader splits the line: no closing quote in the first part
        {"n = \"-12\"\n", -1, -1, nullptr, -12},
        {"n = \"12abc\"\n", -1, -1, nullptr, 12},
        {"n = \"99999999999\"\n", -1, -1, nullptr, INT_MAX},
        {"n = \"x\"\n", -1, -1, nullptr, 0},
        {"n = \"5\"\r\n", -1, -1, nullptr, 5},
        {"# only a comment\n\n   \n", -1, -1, nullptr, -1},
        {"n = \"1\"\nn = \"2\"\n", -1, -1, nullptr, 2},
    };
    // Tabs may stand where spaces do around key, '=' and value, and a tab inside the quotes reads
    // back as a space; a CRLF ending reads like LF; comment and blank lines change nothing.
    for (const Case &c : cases) {
        Put("c.cfg", c.text);
        int flag = -1, n = -1, n2 = -1;
        float gamma = -1;
        char *name = nullptr;
        const SYS_CFG_t rows[] = {
            {"fullscreen", &flag, SYS_CFGT_BOOL, nullptr},
            {"gamma", &gamma, SYS_CFGT_FLOAT, nullptr},
            {"name", &name, SYS_CFGT_STRING, nullptr},
            {"n", &n, SYS_CFGT_INT, nullptr},
            {"n", &n2, SYS_CFGT_INT, nullptr},
            {nullptr, nullptr, 0, nullptr},
        };
        ASSERT_EQ(SYS_CfgLoad("c.cfg", rows), 0) << c.text;
        EXPECT_EQ(flag, c.flag) << c.text;
        EXPECT_EQ(gamma, c.gamma) << c.text;
        EXPECT_STREQ(name, c.name) << c.text;
        EXPECT_EQ(n, c.n) << c.text;
        EXPECT_EQ(n2, c.n) << c.text;  // every row of the name is set
        SYS_MemFree(&name);
    }
}

TEST_F(CfgFile, HandlerAndMissingFile)
{
    Put("h.cfg", "fn = \"value one\"\nnull = \"x\"\n");
    handler_calls = 0;
    const SYS_CFG_t rows[] = {
        {"fn", (void *)&Handler, SYS_CFGT_FUNC, nullptr},
        {"null", nullptr, SYS_CFGT_FUNC, nullptr},
        {nullptr, nullptr, 0, nullptr},
    };
    // The function row with a null target is skipped without a call; the other is called once with
    // the text between the quotes, its inner space kept.
    ASSERT_EQ(SYS_CfgLoad("h.cfg", rows), 0);
    EXPECT_EQ(handler_calls, 1);
    EXPECT_EQ(handler_value, "value one");

    int kept = 5;
    const SYS_CFG_t one[] = {{"n", &kept, SYS_CFGT_INT, nullptr}, {nullptr, nullptr, 0, nullptr}};
    // A file that does not exist fails the load before any row is touched, so kept keeps its
    // value.
    EXPECT_EQ(SYS_CfgLoad("missing.cfg", one), -1);
    EXPECT_EQ(errGetLastError(), SYS_ERR_NOBACKEND);
    EXPECT_EQ(kept, 5);
}

// A row that would not read back as written refuses the whole save: nothing of the old file is lost.
TEST_F(CfgFile, RowsThatWouldNotReadBackAreRefused)
{
    struct Case {
        const char *name;
        std::string value;
    };
    const Case cases[] = {
        {"s", "say \"hi\""},
        {"s", "a#b"},
        {"s", "a=b"},
        {"s", "two\nlines"},
        {"s", "cr\r"},
        {"s", "tab\there"},
        {"s", std::string(3000, 'x')},
        {"", "x"},
        {"a b", "x"},
        {"a=b", "x"},
        {"a#b", "x"},
        {"a\tb", "x"},
    };
    const std::string old = "old = \"1\"\n";
    for (const Case &c : cases) {
        Put("s.cfg", old);
        int good = 3;
        char *value = const_cast<char *>(c.value.c_str());
        // The valid good row comes first, so each refusal shows that all rows are checked before
        // anything is written rather than failing partway through the file.
        const SYS_CFG_t rows[] = {
            {"good", &good, SYS_CFGT_INT, nullptr},
            {c.name, &value, SYS_CFGT_STRING, nullptr},
            {nullptr, nullptr, 0, nullptr},
        };
        EXPECT_EQ(SYS_CfgSave("s.cfg", rows), -1) << c.name << " " << c.value.substr(0, 20);
        EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
        EXPECT_EQ(ReadFile("s.cfg"), old);
        EXPECT_EQ(Listing(), std::set<std::string>{"s.cfg"});
    }
}

// Failures of the file system, each of which also stops root: the old file stays byte for byte and no
// temporary file is left.
TEST_F(CfgFile, FailedSaveKeepsTheOldFile)
{
    const std::string old = "old = \"1\"\n";
    Put("old.cfg", old);
    Put("plain", "not a folder");
    std::filesystem::create_directory("folder");
    struct Case {
        const char *what;
        const char *name;
        rlim_t size_limit;  // RLIM_INFINITY: none
    };
    const Case cases[] = {
        {"parent is a file", "plain/my.cfg", RLIM_INFINITY},
        {"name is a folder", "folder", RLIM_INFINITY},
        {"disk full", "old.cfg", 8},
    };
    // 1000 bytes is well over the 8-byte size limit of the disk-full case, so that write fails
    // partway.
    std::string big(1000, 'v');
    char *value = big.data();
    const SYS_CFG_t rows[] = {{"v", &value, SYS_CFGT_STRING, nullptr}, {nullptr, nullptr, 0, nullptr}};
    for (const Case &c : cases) {
        const std::set<std::string> before = Listing();
        rlimit saved;
        getrlimit(RLIMIT_FSIZE, &saved);
        // SIGXFSZ is ignored so that passing the size limit makes the write fail with an error
        // instead of ending the process; only the soft limit is lowered, so the saved one can be
        // put back.
        sighandler_t old_handler = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = {c.size_limit, saved.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
        int rc = SYS_CfgSave(c.name, rows);
        int code = errGetLastError();
        // The limit and handler are restored before any check, so nothing the test does afterwards
        // meets the 8-byte limit; all three failures report SYS_ERR_CREATE whatever the system's
        // reason.
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, old_handler);
        EXPECT_EQ(rc, -1) << c.what;
        EXPECT_EQ(code, SYS_ERR_CREATE) << c.what;
        EXPECT_EQ(ReadFile("old.cfg"), old) << c.what;
        EXPECT_EQ(ReadFile("plain"), "not a folder") << c.what;
        EXPECT_TRUE(std::filesystem::is_directory("folder")) << c.what;
        EXPECT_TRUE(std::filesystem::is_empty("folder")) << c.what;
        EXPECT_EQ(Listing(), before) << c.what;
    }
}

// Replacing the file keeps what the user set up around it: its permissions and a link to it.
TEST_F(CfgFile, SaveKeepsModeAndLink)
{
    Put("real.cfg", "old = \"1\"\n");
    chmod("real.cfg", 0600);
    // Saving through link.cfg must write real.cfg: the link stays a link and the target keeps mode
    // 0600, of which only the permission bits are compared.
    std::filesystem::create_symlink("real.cfg", "link.cfg");
    int v = 9;
    const SYS_CFG_t rows[] = {{"v", &v, SYS_CFGT_INT, nullptr}, {nullptr, nullptr, 0, nullptr}};
    ASSERT_EQ(SYS_CfgSave("link.cfg", rows), 0);
    EXPECT_TRUE(std::filesystem::is_symlink("link.cfg"));
    EXPECT_EQ(ReadFile("real.cfg"), "v = \"9\"\n");
    struct stat st;
    ASSERT_EQ(stat("real.cfg", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

namespace {

// Tried through setlocale: glibc's newlocale leaks the search path it takes from LOCPATH.
bool CommaDecimal(const char *name)
{
    // The name is copied, since the string setlocale returns may be overwritten by the next call;
    // the old locale is put back whether or not name exists, and a null return skips localeconv.
    const std::string old = setlocale(LC_ALL, nullptr);
    bool comma = setlocale(LC_ALL, name) && !strcmp(localeconv()->decimal_point, ",");
    setlocale(LC_ALL, old.c_str());
    return comma;
}

// A locale whose decimal point is a comma: an installed one, else one built from the system's locale sources
// into dir and found through LOCPATH. Empty when neither can be had.
std::string CommaLocale(const std::string &dir)
{
    for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
        if (CommaDecimal(name))
            return name;
    std::filesystem::create_directories(dir);
    // localedef compiles the de_DE source with UTF-8 into dir; if that fails, the check below
    // returns false and the result is empty.
    run("localedef -i de_DE -f UTF-8 " + dir + "/de_DE.UTF-8", 120);
    setenv("LOCPATH", dir.c_str(), 1);
    return CommaDecimal("de_DE.UTF-8") ? "de_DE.UTF-8" : "";
}

}  // namespace

// Numbers are written and read with '.', and the process locale is the same afterwards, whichever it was.
TEST_F(CfgFile, LocaleIsLeftAlone)
{
    // LANG, LC_ALL and LOCPATH (the last set by CommaLocale) are restored at scope end, and the
    // locale goes back to "C".
    EnvKeep lang("LANG"), all("LC_ALL"), path("LOCPATH");
    LocaleKeep keep;
    const std::string comma = CommaLocale(tmp.path("locales"));
    if (comma.empty())
        GTEST_SKIP() << "no comma-decimal locale, and no locale sources to build one (Debian package locales)";
    struct Case {
        const char *process;  // the locale the process runs in
        const char *env;      // LANG and LC_ALL of the environment
    };
    // The first case runs the process in the comma locale; the second keeps it in "C" while the
    // environment names the comma locale, so a save or load that took its locale from the
    // environment would show.
    const Case cases[] = {{comma.c_str(), comma.c_str()}, {"C", comma.c_str()}};
    for (const Case &c : cases) {
        setenv("LANG", c.env, 1);
        setenv("LC_ALL", c.env, 1);
        ASSERT_NE(setlocale(LC_ALL, c.process), nullptr);
        float out = 0.5f, in = -1;
        const SYS_CFG_t save[] = {{"g", &out, SYS_CFGT_FLOAT, nullptr}, {nullptr, nullptr, 0, nullptr}};
        const SYS_CFG_t load[] = {{"g", &in, SYS_CFGT_FLOAT, nullptr}, {nullptr, nullptr, 0, nullptr}};
        EXPECT_EQ(SYS_CfgSave("l.cfg", save), 0);
        EXPECT_EQ(ReadFile("l.cfg"), "g = \"0.500000\"\n") << c.process;
        Put("l.cfg", "g = \"1.5\"\n");
        EXPECT_EQ(SYS_CfgLoad("l.cfg", load), 0);
        EXPECT_EQ(in, 1.5f) << c.process;
        EXPECT_STREQ(setlocale(LC_ALL, nullptr), c.process);
        EXPECT_STREQ(localeconv()->decimal_point, strcmp(c.process, "C") ? "," : ".");
    }
}
