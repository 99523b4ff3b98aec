/*
 * Checks the framework timer against a clock the test owns: the Clock fixture installs FakeNow as
 * the timer's source, so each step of a table case moves fake_now and the readings must follow
 * exactly. Reset, adjust, pause and get run in the order each case lists them. The ClockReal tests
 * use the real clock and the local time instead.
 */
#include <ctime>
#include <gtest/gtest.h>

#include "base/mem.h"
#include "base/timer.h"
#include "base_run.h"

// Read only through FakeNow; each case sets its start and each 'w' step adds to it.
static uint32_t fake_now;
static uint32_t FakeNow()
{
    return fake_now;
}

struct Clock : testing::Test {
    void SetUp() override { SYS_TimerSetSource(FakeNow); }
    // The fake source is removed so it does not outlive the fixture.
    void TearDown() override { SYS_TimerSetSource(nullptr); }
};

TEST_F(Clock, Arithmetic)
{
    struct Step {
        char op;  // 'r' reset, 'w' wait, 'a' adjust, 'p' pause toggle, 'g' get
        int value;
    };
    struct Case {
        const char *name;
        uint32_t start;
        std::vector<Step> steps;
    };
    // Adjust subtracts from the reading: in 'forward', 2000 waited and -1000 adjusted read 3000. A
    // reading below zero, or 2^31 and above as in the last case, starts over from 0.
    const Case cases[] = {
        {"plain reading", 1000, {{'r', 0}, {'w', 500}, {'g', 500}}},
        {"set back beyond 0 restarts", 1000, {{'r', 0}, {'a', 1000}, {'g', 0}, {'w', 100}, {'g', 100}}},
        {"forward", 0, {{'r', 0}, {'w', 2000}, {'a', -1000}, {'g', 3000}}},
        {"pause holds",
         0,
         {{'r', 0}, {'w', 1000}, {'p', 0}, {'w', 2000}, {'g', 1000}, {'p', 0}, {'g', 1000}, {'w', 10}, {'g', 1010}}},
        {"counter wraps", 0xFFFFFF00u, {{'r', 0}, {'w', 0x200}, {'g', 0x200}}},
        {"adjust while paused",
         0,
         {{'r', 0}, {'w', 5000}, {'p', 0}, {'a', -7500}, {'g', 12500}, {'p', 0}, {'g', 12500}}},
        {"reading past 2^31 counts as negative",
         0,
         {{'r', 0}, {'w', INT32_MAX}, {'w', 1}, {'g', 0}, {'w', 5}, {'g', 5}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fake_now = c.start;
        for (const Step &s : c.steps) {
            switch (s.op) {
            case 'r': SYS_TimerReset(); break;
            // The cast makes the addition wrap modulo 2^32, so 0xFFFFFF00 + 0x200 passes zero yet
            // reads 0x200.
            case 'w': fake_now += (uint32_t)s.value; break;
            case 'a': SYS_TimerSetAdjust(s.value); break;
            case 'p': SYS_TimerPause(); break;
            case 'g': EXPECT_EQ(SYS_TimerGet(), (uint32_t)s.value); break;
            }
        }
    }
}

TEST(ClockReal, FollowsTheMonotonicClock)
{
    SYS_TimerReset();
    SYS_Sleep(100);
    uint32_t t = SYS_TimerGet();
    // 5 ms of slack below the 100 ms slept; the upper bound only allows for a slow machine.
    EXPECT_GE(t, 95u);
    EXPECT_LT(t, 5000u);
    SYS_Sleep(0);
}

TEST(ClockReal, CurrentTimeString)
{
    char *s = nullptr;
    char expect[32];
    // The second may tick between strftime and SYS_CurrentTime, so up to three tries are made,
    // each freeing the previous result first.
    for (int tries = 0; tries < 3; tries++) {
        time_t t = time(nullptr);
        struct tm lt;
        localtime_r(&t, &lt);
        strftime(expect, sizeof expect, "%Y%m%d %H%M%S", &lt);
        SYS_MemFree(&s);
        s = SYS_CurrentTime();
        if (!strcmp(s, expect))
            break;
    }
    EXPECT_STREQ(s, expect);
    // Eight digits of date, a space, six of time.
    EXPECT_TRUE(Matches(s, "[0-9]{8} [0-9]{6}", true));
    SYS_MemFree(&s);
}
