// A program's known switches in one table: its usage text, the warning for a switch it does not know and
// the nearest known name all come from it. Matching follows the switch store: '-' or '/', without case.
#pragma once
#include <cstdio>

struct SYS_Switch_t {
    const char *name;  // without the leading '-': "v", "-help" for "--help", "?"; null in a heading row
    int values;        // arguments the switch takes after it
    const char *args;  // its values as the usage shows them ("MS FILE.png"), or null
    const char *text;  // the usage line; null: an alias shown on the line of the switch above it.
                       // In a heading row: the heading.
};

// The known name nearest to NAME (given without its '-'), when it is close enough to be a slip of
// the keyboard: edit distance (a swap of neighbours counts one) at most 1 for names of up to three
// letters, at most 2 for longer ones, and less than NAME's length. The first of equals in table
// order; null when none is close or NAME is null.
const char *SYS_SwitchNearest(const char *name, const SYS_Switch_t *table, int n);

// Called once per unknown switch: ARG as given, NEAREST as above (may be null).
typedef void (*SYS_SwitchReport_t)(const char *arg, const char *nearest, void *ctx);

// Walks argv[1 .. argc-1] and reports every argument that starts with '-' and names no switch of the
// table. An argument within the values of the known switch before it is a value unless it names a
// known switch; "-" alone and negative numbers are values. An argument starting with '/' counts only
// when it names a known switch: otherwise it is taken for a path. Returns the number reported.
int SYS_SwitchCheck(int argc, const char *const *argv, const SYS_Switch_t *table, int n, SYS_SwitchReport_t report,
                    void *ctx);

// 1 when one of argv[1 .. argc-1] is the switch NAME, matched as the switch store matches it.
int SYS_SwitchGiven(int argc, const char *const *argv, const char *name);

// The name the program was started by: ARGV0 without its folder ("" for null).
const char *SYS_SwitchProgram(const char *argv0);

// When one of argv[1 .. argc-1] is "--version" (matched as SYS_SwitchGiven matches): prints "NAME VERSION",
// NAME from argv[0], on standard output and gives 1; else 0.
int SYS_SwitchVersion(int argc, const char *const *argv, const char *version);

// Writes the table as usage lines: a heading row as a blank line and "HEADING:", a switch as
// "  -name ARGS" with its aliases joined by ", ", then its text in a column of its own.
void SYS_SwitchUsage(FILE *out, const SYS_Switch_t *table, int n);
