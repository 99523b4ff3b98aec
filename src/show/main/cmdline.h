// The show's command line before anything starts: every switch it knows in one table, from which the
// usage text and the warning for an unknown switch are made.
#pragma once

struct SYS_Switch_t;

// "-help", "--help", "-h", "-?": the usage on standard output; "--version": the program and framework
// versions. Every unknown switch: one warning line on standard error. Reads nothing but argv (no
// window, no pack). Returns 0 when the program is to end here with that status, -1 when the show runs.
int SHOW_CommandLine(int argc, const char *const *argv);

// The table of known switches; *count receives its length.
const SYS_Switch_t *SHOW_Switches(int *count);
