#include "show/scenes/points_pool.h"

#include "base/log.h"
#include "base/thread.h"

#include <sched.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

namespace {

// Slices per thread: small enough that a thread the system runs late leaves its share to the others.
enum { SLICES_PER_THREAD = 8 };

struct pool_t {
    std::mutex lock;
    std::condition_variable wake;  // a job is there, or stop
    std::condition_variable done;  // the last slice of a job is finished
    // The job, read and changed under `lock`.
    POINTS_JOB job = nullptr;
    void *ctx = nullptr;
    int count = 0, slices = 0, next = 0, finished = 0;
    bool stop = false;
    // Owned by the frame thread.
    SYS_Thread_t *threads[POINTS_MAXTHREADS] = {};
    int started = 0;  // worker threads running
    int wanted = 0;   // POINTS_SetWorkers value
};

// Never destroyed: workers may still wait on it while the process ends.
pool_t &pool(void)
{
    static pool_t *p = new pool_t;
    return *p;
}

int slice_begin(const pool_t &p, int s)
{
    return (int)((long long)p.count * s / p.slices);
}

// Takes and runs slices until none is left; called and returns with `hold` locked.
void run_slices(pool_t &p, std::unique_lock<std::mutex> &hold)
{
    while (p.next < p.slices) {
        const int s = p.next++;
        const POINTS_JOB job = p.job;
        void *ctx = p.ctx;
        const int b = slice_begin(p, s), e = slice_begin(p, s + 1);
        hold.unlock();
        job(ctx, b, e);
        hold.lock();
        if (++p.finished == p.slices)
            p.done.notify_one();
    }
}

void worker(void *arg)
{
    pool_t &p = *static_cast<pool_t *>(arg);
    std::unique_lock<std::mutex> hold(p.lock);
    for (;;) {
        p.wake.wait(hold, [&] { return p.stop || p.next < p.slices; });
        if (p.stop)
            return;
        run_slices(p, hold);
    }
}

int usable_processors(void)
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? (int)n : 1;
}

int threads_wanted(const pool_t &p)
{
    int n = p.wanted > 0 ? p.wanted : usable_processors();
    return n < 1 ? 1 : n > POINTS_MAXTHREADS ? POINTS_MAXTHREADS : n;
}

// Starts the missing workers; one that cannot be started leaves its share to the others.
void start_workers(pool_t &p)
{
    const int want = threads_wanted(p) - 1;
    while (p.started < want) {
        SYS_Thread_t *t = SYS_ThreadCreate(worker, &p, 0, "points");
        if (!t) {
            SYS_DbgPrintfEx(1, "[points] only %d worker threads could be started\n", p.started);
            p.wanted = p.started + 1;
            return;
        }
        p.threads[p.started++] = t;
    }
}

}  // namespace

void POINTS_SetWorkers(int N)
{
    pool_t &p = pool();
    if (N == p.wanted)
        return;
    POINTS_Stop();
    p.wanted = N < 0 ? 0 : N;
}

int POINTS_Workers(void)
{
    return threads_wanted(pool());
}

void POINTS_Parallel(int COUNT, POINTS_JOB JOB, void *CTX)
{
    if (COUNT <= 0 || !JOB)
        return;
    pool_t &p = pool();
    if (threads_wanted(p) > 1)
        start_workers(p);
    const int threads = p.started + 1;
    if (threads == 1 || COUNT == 1) {
        JOB(CTX, 0, COUNT);
        return;
    }
    std::unique_lock<std::mutex> hold(p.lock);
    p.job = JOB;
    p.ctx = CTX;
    p.count = COUNT;
    p.slices = COUNT < threads * SLICES_PER_THREAD ? COUNT : threads * SLICES_PER_THREAD;
    p.next = 0;
    p.finished = 0;
    p.wake.notify_all();
    run_slices(p, hold);
    // Only slices already taken are waited for: a worker that has not woken yet is not needed.
    p.done.wait(hold, [&] { return p.finished == p.slices; });
    p.job = nullptr;
    p.ctx = nullptr;
}

void POINTS_Stop(void)
{
    pool_t &p = pool();
    if (!p.started)
        return;
    {
        std::lock_guard<std::mutex> hold(p.lock);
        p.stop = true;
    }
    p.wake.notify_all();
    for (int i = 0; i < p.started; i++) {
        SYS_ThreadKill(p.threads[i]);  // joins
        p.threads[i] = nullptr;
    }
    p.started = 0;
    std::lock_guard<std::mutex> hold(p.lock);
    p.stop = false;
}
