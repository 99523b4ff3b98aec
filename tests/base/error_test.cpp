/*
 * Tests the last-error store: reading a code clears it, errPassOn returns it without clearing, and
 * errSetLastErrorEx calls the registered callback only when a parameter is given. It also checks
 * use before the base layer starts and from several threads at once.
 */
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "base/error.h"
#include "base_run.h"

static std::vector<std::pair<int, std::string>> calls;
static void record(int code, const char *param)
{
    calls.emplace_back(code, param);
}

TEST(LastError, ReadingConsumesTheCode)
{
    BaseRun run;
    errSetLastError(SYS_ERR_ARG);
    EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
    EXPECT_EQ(errGetLastError(), 0);
    errSetLastError(SYS_ERR_NOMEM);
    errClear();
    EXPECT_EQ(errGetLastError(), 0);
    errSetLastError(12);
    EXPECT_EQ(errPassOn(), 12);
    EXPECT_EQ(errGetLastError(), 12);
}

TEST(LastError, CallbackOnlyWithParameter)
{
    BaseRun run;
    calls.clear();
    errSetCallback(record);
    errSetLastErrorEx(SYS_ERR_NOTFOUND, nullptr);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(errGetLastError(), SYS_ERR_NOTFOUND);
    errSetLastErrorEx(SYS_ERR_NOTFOUND, "music.ogg");
    ASSERT_EQ(calls.size(), 1u);
    // SYS_ERR_NOTFOUND reaches the callback as code 1, with the parameter text.
    EXPECT_EQ(calls[0], std::make_pair(1, std::string("music.ogg")));
    errSetCallback(nullptr);
    errSetLastErrorEx(SYS_ERR_NOTFOUND, "again");
    EXPECT_EQ(calls.size(), 1u);
    errClear();
}

// The callback runs without the error lock, so it may use the last error itself.
static void reenter(int, const char *)
{
    errSetLastError(99);
}

TEST(LastError, CallbackMayTouchTheLastError)
{
    BaseRun run;
    errSetCallback(reenter);
    errSetLastErrorEx(SYS_ERR_NOTFOUND, "x");
    errSetCallback(nullptr);
    EXPECT_EQ(errGetLastError(), 99);
}

TEST(LastError, WorksBeforeStartAndFromThreads)
{
    errSetLastError(7);  // no lock exists yet
    EXPECT_EQ(errGetLastError(), 7);
    BaseRun run;
    std::vector<std::thread> ts;
    for (int i = 0; i < 4; i++)
        ts.emplace_back([] {
            for (int k = 0; k < 1000; k++)
                errSetLastError(errGetLastError() + 1);
        });
    for (auto &t : ts)
        t.join();
    errClear();
}
