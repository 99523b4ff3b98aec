// Runs a child command for a test, with a hard time limit.
#pragma once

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

// The leak checker's own tracer sometimes crashes at a process's exit, with threads of the GL driver
// still parked; that is no finding about the command, so such a run is made again (a real leak would
// show on every run). stdout and stderr come back together.
inline Outcome run(const std::string &cmd, int seconds = 30)
{
    Outcome r = run_once(cmd, seconds);
    for (int again = 0; again < 2 && r.out.find("Tracer caught signal") != std::string::npos &&
                        r.out.find("LeakSanitizer has encountered a fatal error") != std::string::npos;
         again++) {
        std::fprintf(stderr, "note: the leak checker's tracer crashed at exit; running again: %s\n", cmd.c_str());
        r = run_once(cmd, seconds);
    }
    return r;
}
