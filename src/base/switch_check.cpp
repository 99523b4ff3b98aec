/*
 * Checks command-line arguments against one table of known switches, suggests a close known name
 * for each unknown one, and prints the table as usage text. SYS_SwitchCheck walks argv, recognises
 * switches through find, lets the switch just seen consume its values, and passes each leftover
 * '-' argument with SYS_SwitchNearest's suggestion to the report function. No state is kept
 * between calls.
 */
#include "base/switch_check.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

// Optimal string alignment distance without regard to case.
static int distance(const char *a, const char *b)
{
    // d[i][j] is the distance between the first i letters of a and the first j of b. Example:
    // "hlep" against "help" gives 1, since at i = j = 3 "hle" and "hel" end in swapped neighbours
    // and take d[1][1] + 1.
    const size_t n = std::strlen(a), m = std::strlen(b);
    std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1));
    for (size_t i = 0; i <= n; i++)
        d[i][0] = (int)i;
    for (size_t j = 0; j <= m; j++)
        d[0][j] = (int)j;
    auto same = [](char x, char y) { return std::tolower((unsigned char)x) == std::tolower((unsigned char)y); };
    for (size_t i = 1; i <= n; i++)
        for (size_t j = 1; j <= m; j++) {
            int v = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (same(a[i - 1], b[j - 1]) ? 0 : 1)});
            if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1]))
                v = std::min(v, d[i - 2][j - 2] + 1);
            d[i][j] = v;
        }
    return d[n][m];
}

// Longer input is no typo of a switch name, and the table stays cheap to search.
static const size_t NAME_MAX_LEN = 64;

const char *SYS_SwitchNearest(const char *name, const SYS_Switch_t *table, int n)
{
    if (!name || !table)
        return nullptr;
    const size_t len = std::strlen(name);
    if (len == 0 || len > NAME_MAX_LEN)
        return nullptr;
    // Allowed distance: "v" (length 1) gives min(1, 0) = 0, so only a case-only difference is
    // suggested; "hep" gives 1; "verbos" gives min(2, 5) = 2.
    const int limit = std::min(len <= 3 ? 1 : 2, (int)len - 1);
    const char *best = nullptr;
    // Starting one above the limit admits only distances within it, and the strict < below keeps
    // the first of equal names.
    int best_d = limit + 1;
    for (int i = 0; i < n; i++) {
        if (!table[i].name || std::strlen(table[i].name) > NAME_MAX_LEN)
            continue;
        int d = distance(name, table[i].name);
        if (d < best_d) {
            best_d = d;
            best = table[i].name;
        }
    }
    return best;
}

static const SYS_Switch_t *find(const char *arg, const SYS_Switch_t *table, int n)
{
    if (!arg || (arg[0] != '-' && arg[0] != '/'))
        return nullptr;
    for (int i = 0; i < n; i++)
        if (table[i].name && strcasecmp(arg + 1, table[i].name) == 0)
            return &table[i];
    return nullptr;
}

// "-", "-5", "-0.5": values, not switches.
static bool is_value(const char *arg)
{
    return arg[1] == '\0' || std::isdigit((unsigned char)arg[1]) ||
           (arg[1] == '.' && std::isdigit((unsigned char)arg[2]));
}

int SYS_SwitchCheck(int argc, const char *const *argv, const SYS_Switch_t *table, int n, SYS_SwitchReport_t report,
                    void *ctx)
{
    int unknown = 0, pending_values = 0;
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (!a)
            continue;
        // A known switch is checked before pending values, so one given where a value was expected
        // still counts as a switch and its own count replaces the old one: with "o" taking one
        // value, "-o -v" reads -v as a switch when it is known.
        if (const SYS_Switch_t *s = find(a, table, n)) {
            pending_values = s->values;
            continue;
        }
        if (pending_values > 0) {
            pending_values--;
            continue;
        }
        // Plain arguments and unmatched '/' arguments are taken as operands or paths.
        if (a[0] != '-' || is_value(a))
            continue;
        unknown++;
        // The suggestion is looked up without the first '-', so "--hlep" is compared as "-hlep"
        // and can meet the name "-help".
        if (report)
            report(a, SYS_SwitchNearest(a + 1, table, n), ctx);
    }
    return unknown;
}

int SYS_SwitchGiven(int argc, const char *const *argv, const char *name)
{
    if (!argv || !name)
        return 0;
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (a && (a[0] == '-' || a[0] == '/') && strcasecmp(a + 1, name) == 0)
            return 1;
    }
    return 0;
}

const char *SYS_SwitchProgram(const char *argv0)
{
    if (!argv0)
        return "";
    const char *slash = std::strrchr(argv0, '/');
    return slash ? slash + 1 : argv0;
}

int SYS_SwitchVersion(int argc, const char *const *argv, const char *version)
{
    if (!argv || argc < 1 || !SYS_SwitchGiven(argc, argv, "-version"))
        return 0;
    std::printf("%s %s\n", SYS_SwitchProgram(argv[0]), version);
    return 1;
}

// Switches up to this width share a line with their text; longer ones put it on the next line. A list of
// aliases wraps before LINE_WIDTH.
static const size_t TEXT_COLUMN = 26;
static const size_t LINE_WIDTH = 80;

static void flush_line(FILE *out, const std::string &left, const char *text)
{
    // The left part plus a two-space gap must fit in the text column: 24 characters are padded to
    // 26, while 25 push the text to its own line.
    if (left.size() + 2 <= TEXT_COLUMN)
        std::fprintf(out, "%-*s%s\n", (int)TEXT_COLUMN, left.c_str(), text);
    else
        std::fprintf(out, "%s\n%*s%s\n", left.c_str(), (int)TEXT_COLUMN, "", text);
}

void SYS_SwitchUsage(FILE *out, const SYS_Switch_t *table, int n)
{
    if (!out || !table)
        return;
    for (int i = 0; i < n; i++) {
        const SYS_Switch_t &s = table[i];
        if (!s.name) {
            std::fprintf(out, "\n%s:\n", s.text ? s.text : "");
            continue;
        }
        if (!s.text)
            continue;  // printed with the switch it belongs to
        std::string left = std::string("  -") + s.name;
        size_t line_start = 0;
        // Aliases are the named rows right after a switch whose text is null.
        for (int j = i + 1; j < n && table[j].name && !table[j].text; j++) {
            std::string next = std::string("-") + table[j].name;
            // Measures the current line from line_start; after a wrap it points just past the
            // newline, so the two-space indent counts too.
            if (left.size() - line_start + 2 + next.size() + 1 > LINE_WIDTH) {
                left += ",\n  ";
                line_start = left.size() - 2;
            } else {
                left += ", ";
            }
            left += next;
        }
        if (s.args)
            left += std::string(" ") + s.args;
        flush_line(out, left, s.text);
    }
}
