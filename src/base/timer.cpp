/*
 * Provides a millisecond clock counted from the base taken by SYS_TimerReset, less an adjustment
 * that both SYS_TimerSetAdjust and paused time feed, read from a replaceable 32-bit source.
 */
#include "base/timer.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <sched.h>

#include "base/mem.h"

// A 32-bit millisecond counter like the system's: readings wrap, and the arithmetic below relies on it.
static uint32_t monotonic_ms(void)
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Keeps the low 32 bits, so it wraps about every 49.7 days.
    return (uint32_t)((uint64_t)ts.tv_sec * 1000u + (uint64_t)ts.tv_nsec / 1000000u);
}

static SYS_TimerSourceFn timer_now = monotonic_ms;
static uint32_t _base, _adjust, _delta;
static int32_t _current;
static int _paused;

void SYS_TimerSetSource(SYS_TimerSourceFn fn)
{
    timer_now = fn ? fn : monotonic_ms;
}

void SYS_TimerReset(void)
{
    _base = timer_now();
    _adjust = 0;
    _current = 0;
}

uint32_t SYS_TimerGet(void)
{
    uint32_t now = _paused ? _delta : timer_now();
    // Unsigned subtraction survives a wrap: base 4294967000 and a reading of 200 give 496.
    _current = (int32_t)(now - _base - _adjust);
    // A clock set back past its base restarts from zero.
    if (_current < 0) {
        SYS_TimerReset();
        return 0;
    }
    return (uint32_t)_current;
}

void SYS_TimerSetAdjust(int value)
{
    _adjust += (uint32_t)value;
}

void SYS_TimerPause(void)
{
    // While paused, readings stay at the pause instant; resuming adds the paused span to the
    // adjustment.
    _paused = !_paused;
    if (_paused)
        _delta = timer_now();
    else
        _adjust += timer_now() - _delta;
}

void SYS_TimeString(char *buf, unsigned size)
{
    time_t t = time(nullptr);
    struct tm lt;
    localtime_r(&t, &lt);
    snprintf(buf, size, "%d%02d%02d %02d%02d%02d", lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min,
             lt.tm_sec);
}

char *SYS_CurrentTime(void)
{
    char buf[32];
    SYS_TimeString(buf, sizeof buf);
    return SYS_StrDup(buf);
}

void SYS_Sleep(unsigned ms)
{
    if (ms == 0) {
        sched_yield();
        return;
    }
    timespec req = {(time_t)(ms / 1000), (long)(ms % 1000) * 1000000L}, rem;
    while (nanosleep(&req, &rem) == -1 && errno == EINTR)
        req = rem;
}
