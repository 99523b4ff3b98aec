/*
 * Exercises the thread layer: creation, stopping a thread that polls SYS_ThreadExit by calling
 * SYS_ThreadKill, freeing threads that ended on their own, start failures injected with
 * SYS_ThreadSetStarter, priorities observed as nice values, and the report of threads still
 * registered at shutdown. It also tests the reentrant mutex. The logging tests read debug.log from
 * a scratch directory after the BaseRun scope has closed, so lines written at shutdown are
 * included. Atomics pass counts from the threads back to the test.
 */
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "base/error.h"
#include "base/mem.h"
#include "base/thread.h"
#include "base/timer.h"
#include "base_run.h"
#include "scratch_dir.h"

static std::atomic<int> runs;

static void Returns(void *)
{
    runs++;
}

// Loops until SYS_ThreadExit(self) reports that a stop was requested, then makes the closing
// SYS_ThreadExit(nullptr) call.
static void Polls(void *)
{
    SYS_Thread_t *self = SYS_ThreadSelf();
    while (!SYS_ThreadExit(self))
        runs++;
    SYS_ThreadExit(nullptr);
}

static std::atomic<int> seen_nice;
static void ReadsNice(void *)
{
    errno = 0;
    // errno is cleared first because -1 is a valid nice value. gettid reads this thread's own nice
    // value, not the process's.
    seen_nice = getpriority(PRIO_PROCESS, (id_t)gettid());
}

static void WaitEnded(SYS_Thread_t *t)
{
    // Waits up to 500 × 10 ms, 5 s in all, for the thread to mark itself ended.
    for (int i = 0; i < 500 && t->state != SYS_THREAD_ENDED; i++)
        SYS_Sleep(10);
}

TEST(Thread, KillStopsAPollingThread)
{
    ScratchDir tmp{ScratchDir::Enter};
    {
        BaseRun run({"-v"});
        runs = 0;
        SYS_Thread_t *t = SYS_ThreadCreate(Polls, nullptr, 0, "poller");
        ASSERT_NE(t, nullptr);
        // Waits for the first poll so the kill reaches a thread that is already running its loop.
        while (runs == 0)
            SYS_Sleep(5);
        EXPECT_EQ(SYS_ThreadKill(t), 0);
    }
    std::string log = ReadFile("debug.log");
    EXPECT_NE(log.find("create thread: \"poller\"\n"), std::string::npos);
    EXPECT_NE(log.find("thread created: \"poller\" (priority: 0)\n"), std::string::npos);
    EXPECT_NE(log.find("[SYS_ThreadKill] terminate thread: \"poller\"\n"), std::string::npos);
    EXPECT_NE(log.find("[SYS_ThreadExit] thread: 'poller' state: 2\n"), std::string::npos);
    EXPECT_EQ(log.find("Unterminated"), std::string::npos);
}

TEST(Thread, KillOfAThreadThatEndedByItself)
{
    BaseRun run;
    int blocks = SYS_MemBlocks();
    SYS_Thread_t *t = SYS_ThreadCreate(Returns, nullptr, 0, "short");
    ASSERT_NE(t, nullptr);
    WaitEnded(t);
    EXPECT_EQ(t->state, SYS_THREAD_ENDED);  // not overwritten by the creator
    EXPECT_EQ(SYS_ThreadKill(t), 0);
    // Killing a thread that has already ended still frees its record, so the block count returns
    // to its start value.
    EXPECT_EQ(SYS_MemBlocks(), blocks);
    EXPECT_EQ(SYS_ThreadKill(nullptr), -1);
    EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
}

// Has the pthread_create signature and always returns EAGAIN, so every start through it fails.
static int FailingStart(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *)
{
    return EAGAIN;
}

TEST(Thread, FailedStartIsReportedAndLeavesNothing)
{
    ScratchDir tmp{ScratchDir::Enter};
    {
        BaseRun run({"-v"});
        int blocks = SYS_MemBlocks();
        SYS_ThreadSetStarter(FailingStart);
        SYS_Thread_t *t = SYS_ThreadCreate(Returns, nullptr, 0, "never");
        // The default starter is restored so later creations really start threads.
        SYS_ThreadSetStarter(nullptr);
        EXPECT_EQ(t, nullptr);
        // The EAGAIN from the starter appears as SYS_ERR_NOMEM, and nothing allocated for the
        // thread remains.
        EXPECT_EQ(errGetLastError(), SYS_ERR_NOMEM);
        EXPECT_EQ(SYS_MemBlocks(), blocks);
    }
    EXPECT_EQ(ReadFile("debug.log").find("Unterminated"), std::string::npos);
}

TEST(Thread, Priorities)
{
    BaseRun run;
    errno = 0;
    int base = getpriority(PRIO_PROCESS, 0);
    struct Case {
        int priority, offset;
    };
    // Raising may be refused to an unprivileged user; the thread then runs at the default.
    const Case cases[] = {{5, 0}, {0, 0}, {-1, 2}, {1, -2}, {2, -5}};
    for (const Case &c : cases) {
        seen_nice = -100;
        SYS_Thread_t *t = SYS_ThreadCreate(ReadsNice, nullptr, c.priority, "nice");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(SYS_ThreadKill(t), 0);
        if (c.offset < 0 && seen_nice == base)
            continue;
        EXPECT_EQ(seen_nice, base + c.offset) << "priority " << c.priority;
    }
}

TEST(Thread, UnterminatedThreadsAreReported)
{
    ScratchDir tmp{ScratchDir::Enter};
    {
        BaseRun run({"-v"});
        SYS_Thread_t *t = SYS_ThreadCreate(Returns, nullptr, 0, "left behind");
        // The thread ended but was never killed, so it is still registered when BaseRun shuts down
        // and is reported.
        WaitEnded(t);
    }
    EXPECT_NE(ReadFile("debug.log").find("!!! Unterminated thread: \"left behind\"\n"), std::string::npos);
}

TEST(Thread, SelfFromAForeignThreadEndsTheProcess)
{
    // The test's own thread was not created by SYS_ThreadCreate; SYS_ThreadSelf called from it
    // must end the process with code 1.
    EXPECT_EXIT(
        {
            BaseRun run;
            SYS_ThreadSelf();
        },
        testing::ExitedWithCode(1), "");
}

// hold parks the poller between polls, and told_to_stop records that the poller saw the stop
// request.
static std::atomic<bool> hold, told_to_stop;
static std::atomic<int> polls;

// Polls until told to stop; parks after each poll while hold is set, so the next poll comes when
// the test wants it.
static void PollsUntilTold(void *)
{
    SYS_Thread_t *self = SYS_ThreadSelf();
    while (!SYS_ThreadExit(self)) {
        polls++;
        while (hold)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    told_to_stop = true;
    SYS_ThreadExit(nullptr);
}

// A thread the show forgot to stop polls after the framework has gone: it is told to stop,
// whether the framework stays down or is started again, and the process goes on.
TEST(Thread, PollAfterShutdownTellsTheThreadToStop)
{
    struct Case {
        const char *what;
        bool start_again;
    } cases[] = {{"framework down", false}, {"framework started again", true}};
    for (const Case &c : cases) {
        // The poller is held until after SYS_BaseDone, so its next poll happens with the framework
        // down or restarted. The child then waits up to 10 s for the stop and exits 0 only if it
        // was seen.
        EXPECT_EXIT(
            {
                hold = true;
                polls = 0;
                SYS_BaseInit(nullptr, 0, nullptr, nullptr);
                SYS_ThreadCreate(PollsUntilTold, nullptr, 0, "forgotten");
                while (polls == 0)
                    SYS_Sleep(5);
                SYS_BaseDone();
                if (c.start_again)
                    SYS_BaseInit(nullptr, 0, nullptr, nullptr);
                hold = false;
                for (int i = 0; i < 1000 && !told_to_stop; i++)
                    SYS_Sleep(10);
                if (c.start_again)
                    SYS_BaseDone();
                std::exit(told_to_stop ? 0 : 2);
            },
            testing::ExitedWithCode(0), "")
            << c.what;
    }
}

TEST(Mutex, ReentrantAndNullSafe)
{
    BaseRun run;
    // Null mutexes are accepted: lock and unlock return 0, and destroy does nothing.
    EXPECT_EQ(SYS_MutexLock(nullptr), 0);
    EXPECT_EQ(SYS_MutexUnlock(nullptr), 0);
    SYS_MutexDestroy(nullptr);
    SYS_Thread_Mutex_t m = SYS_MutexCreate();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(SYS_MutexLock(m), 0);
    EXPECT_EQ(SYS_MutexLock(m), 0);  // the same thread again
    SYS_MutexUnlock(m);
    SYS_MutexUnlock(m);

    std::atomic<int> counter{0};
    int plain = 0;
    auto work = [&] {
        for (int i = 0; i < 10000; i++) {
            SYS_MutexLock(m);
            // plain is only increased under the lock, so it reaches 2 × 10000 = 20000 only if the
            // mutex keeps the two threads out of each other's way.
            plain++;
            SYS_MutexUnlock(m);
            counter++;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(plain, 20000);
    SYS_MutexDestroy(m);
}
