/*
 * Times start-up steps on the monotonic clock: the first SHOW_Phase call seeds both static marks,
 * so it logs 0 ms twice; each later call logs the gap since the one before.
 */
#include "show/main/phases.h"

#include "show/fw/fw_base.h"

#include <cstdio>
#include <ctime>

static double now_ms(void)
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void SHOW_Phase(const char *what)
{
    static double first = -1, last;
    const double t = now_ms();
    if (first < 0)
        first = last = t;
    char line[160];
    std::snprintf(line, sizeof line, "[init] time of %s: %.0f ms (at %.0f ms)", what, t - last, t - first);
    LOG(line);
    last = t;
}
