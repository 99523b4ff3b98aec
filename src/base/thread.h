// Framework threads (stopped cooperatively) and the re-entrant framework mutex.
#pragma once
#include <atomic>
#include <pthread.h>
#include <sys/types.h>

struct SYS_Mutex;
typedef SYS_Mutex *SYS_Thread_Mutex_t;  // null is valid and locks nothing

typedef void (*SYS_Thread_proc)(void *arg);

enum { SYS_THREAD_CREATED = 0, SYS_THREAD_RUNNING = 1, SYS_THREAD_ENDED = 2, SYS_THREAD_STOPPING = 3 };

struct SYS_Thread_t {
    pthread_t id;
    std::atomic<int> exit;   // 1 once asked to stop
    std::atomic<int> state;  // SYS_THREAD_*
    SYS_Thread_proc proc;
    void *arg;
    char *name;
    std::atomic<pid_t> thread_id;  // set by the thread itself
    int priority;
    bool joinable;
};

int SYS_ThreadInit(void);
// Logs the threads still registered; waits for those inside a lookup, then closes the registry.
void SYS_ThreadDone(void);

SYS_Thread_Mutex_t SYS_MutexCreate(void);
void SYS_MutexDestroy(SYS_Thread_Mutex_t m);
int SYS_MutexLock(SYS_Thread_Mutex_t m);
int SYS_MutexUnlock(SYS_Thread_Mutex_t m);

// priority: 0 normal, 1 above normal, 2 highest, -1 below normal, anything else the default.
SYS_Thread_t *SYS_ThreadCreate(SYS_Thread_proc proc, void *arg, int priority, const char *name);
// The calling thread's record. A thread the framework did not start ends the process (status 1).
// A framework thread whose run has ended (SYS_ThreadDone) gets null: its record is gone.
SYS_Thread_t *SYS_ThreadSelf(void);
// With a record: 1 when that thread has been asked to stop. With null: ends the calling thread.
// A framework thread whose run has ended always gets 1 and its record is not read, so a thread
// left running at shutdown stops at its next poll.
int SYS_ThreadExit(SYS_Thread_t *t);
int SYS_ThreadKill(SYS_Thread_t *t);

// The system call that starts a thread; tests replace it to make a start fail.
typedef int (*SYS_ThreadStartFn)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
void SYS_ThreadSetStarter(SYS_ThreadStartFn fn);  // null restores pthread_create
