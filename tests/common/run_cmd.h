// Runs a child command for a test, with a hard time limit.
#pragma once

#include "common/tracer_crash.h"

#include <sys/wait.h>

#include <cstdio>
#include <string>

struct Outcome {
    int code = -1;  // exit code, or -1 when it had to be killed
    std::string out;
};

// Once, stdout and stderr together.
inline Outcome run_once(const std::string &cmd, int seconds)
{
    Outcome r;
    std::string full = "timeout -s KILL " + std::to_string(seconds) + " " + cmd + " 2>&1";
    FILE *p = popen(full.c_str(), "r");
    if (!p)
        return r;
    char buf[512];
    while (fgets(buf, sizeof buf, p))
        r.out += buf;
    int status = pclose(p);
    if (WIFEXITED(status) && WEXITSTATUS(status) != 137)
        r.code = WEXITSTATUS(status);
    return r;
}

// stdout and stderr together; made again (twice at most) when the leak checker's tracer crashed.
inline Outcome run(const std::string &cmd, int seconds = 30)
{
    Outcome r = run_once(cmd, seconds);
    for (int again = 0; again < 2 && tracer_crashed(r.out); again++) {
        std::fprintf(stderr, "note: the leak checker's tracer crashed at exit; running again: %s\n", cmd.c_str());
        r = run_once(cmd, seconds);
    }
    return r;
}
