// Runs a child command for a test, with a hard time limit.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

struct Outcome {
    int code = -1;  // exit code, or -1 when it had to be killed
    std::string out;
};

// stdout and stderr come back together.
inline Outcome run(const std::string &cmd, int seconds = 30)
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
