// The worker pool of the point generation: splits an index range over framework threads and the
// calling thread. Every index is handed to the job exactly once, so a job that writes point i from
// index i alone gives the same list whatever the number of threads.
#pragma once

#include <type_traits>

// Runs the indices BEGIN .. END-1 of one call; called on several threads at once.
typedef void (*POINTS_JOB)(void *CTX, int BEGIN, int END);

// Threads that share a job, the caller included: 1 runs every job on the caller alone, 0 (the
// default) one per processor the process may use, at most POINTS_MAXTHREADS. Changing it ends the
// running workers; new ones start with the next job.
enum { POINTS_MAXTHREADS = 16 };
void POINTS_SetWorkers(int N);
// The number of threads the next job is split over.
int POINTS_Workers(void);

// Runs JOB over 0 .. COUNT-1 and returns when every index is done. For the frame thread only: not
// re-entrant, and a job must not start another. Without worker threads (none wanted or none could
// be started) the caller runs the whole range.
void POINTS_Parallel(int COUNT, POINTS_JOB JOB, void *CTX);

// Ends and joins the worker threads (before the framework's threads are shut down).
void POINTS_Stop(void);

// POINTS_Parallel with a callable F(begin, end).
template <class F>
inline void POINTS_For(int COUNT, F &&f)
{
    using FN = std::remove_reference_t<F>;
    POINTS_Parallel(
        COUNT, [](void *c, int b, int e) { (*static_cast<FN *>(c))(b, e); },
        const_cast<void *>(static_cast<const void *>(&f)));
}
