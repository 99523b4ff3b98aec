#include "base/thread.h"

#include <cerrno>
#include <new>
#include <cstdlib>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include "base/error.h"
#include "base/list.h"
#include "base/log.h"
#include "base/mem.h"
#include "base/timer.h"

struct SYS_Mutex {
    pthread_mutex_t m;
};

static SYS_List_t *thread_list;
static SYS_Thread_Mutex_t thread_lock;
static SYS_ThreadStartFn thread_start = pthread_create;

SYS_Thread_Mutex_t SYS_MutexCreate(void)
{
    // Always re-entrant: framework code takes the same lock again on one thread (log inside log).
    SYS_Mutex *m = (SYS_Mutex *)SYS_MemGet(sizeof(SYS_Mutex), "SYS_MutexCreate: CS");
    if (!m)
        return nullptr;
    pthread_mutexattr_t a;
    pthread_mutexattr_init(&a);
    pthread_mutexattr_settype(&a, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m->m, &a);
    pthread_mutexattr_destroy(&a);
    return m;
}

void SYS_MutexDestroy(SYS_Thread_Mutex_t m)
{
    if (!m)
        return;
    pthread_mutex_destroy(&m->m);
    SYS_MemFree(&m);
}

int SYS_MutexLock(SYS_Thread_Mutex_t m)
{
    if (m)
        pthread_mutex_lock(&m->m);
    return 0;
}

int SYS_MutexUnlock(SYS_Thread_Mutex_t m)
{
    if (m)
        pthread_mutex_unlock(&m->m);
    return 0;
}

int SYS_ThreadInit(void)
{
    if (!thread_lock)
        thread_lock = SYS_MutexCreate();
    return 0;
}

void SYS_ThreadDone(void)
{
    SYS_MutexLock(thread_lock);
    for (SYS_List_t *n = thread_list; n; n = n->next)
        SYS_DBG(2, "thread", "!!! Unterminated thread: \"%s\"\n", ((SYS_Thread_t *)n->data)->name);
    SYS_MutexUnlock(thread_lock);
    SYS_Thread_Mutex_t m = thread_lock;
    thread_lock = nullptr;
    SYS_MutexDestroy(m);
    // The records of unterminated threads stay with their threads; only the list goes.
    SYS_ListRemove(thread_list);
    thread_list = nullptr;
    errClear();
}

void SYS_ThreadSetStarter(SYS_ThreadStartFn fn)
{
    thread_start = fn ? fn : pthread_create;
}

// Nice offsets for the priorities. Raising needs privileges; without them the thread keeps the default.
static void apply_priority(int priority)
{
    int offset;
    switch (priority) {
    case 0: offset = 0; break;
    case 1: offset = -2; break;
    case 2: offset = -5; break;
    case -1: offset = 2; break;
    default: return;
    }
    errno = 0;
    int base = getpriority(PRIO_PROCESS, 0);
    if (base == -1 && errno)
        return;
    setpriority(PRIO_PROCESS, (id_t)gettid(), base + offset);  // EPERM/EACCES leave it as it was
}

static void *thread_entry(void *p)
{
    SYS_Thread_t *t = (SYS_Thread_t *)p;
    t->thread_id = gettid();
    apply_priority(t->priority);
    t->proc(t->arg);
    t->state = SYS_THREAD_ENDED;
    return nullptr;
}

static void list_remove(SYS_Thread_t *t)
{
    SYS_MutexLock(thread_lock);
    thread_list = SYS_ListDelItem(thread_list, t);
    SYS_MutexUnlock(thread_lock);
}

static void free_record(SYS_Thread_t *t)
{
    SYS_MemFree(&t->name);
    t->~SYS_Thread_t();
    SYS_MemFree(&t);
}

SYS_Thread_t *SYS_ThreadCreate(SYS_Thread_proc proc, void *arg, int priority, const char *name)
{
    errClear();
    if (!proc) {
        errSetLastError(SYS_ERR_ARG);
        return nullptr;
    }
    void *mem = SYS_MemGet(sizeof(SYS_Thread_t), "SYS_ThreadCreate: new entry");
    char *copy = SYS_StrDup(name ? name : "");
    if (!mem || !copy) {
        SYS_MemFree(&mem);
        SYS_MemFree(&copy);
        errSetLastError(SYS_ERR_NOMEM);
        return nullptr;
    }
    SYS_Thread_t *t = new (mem) SYS_Thread_t{};
    t->proc = proc;
    t->arg = arg;
    t->name = copy;
    t->priority = priority;
    // Running before the start: a thread that ends at once must not have its "ended" overwritten.
    t->state = SYS_THREAD_RUNNING;
    SYS_MutexLock(thread_lock);
    SYS_List_t *head = SYS_ListAddFirst(thread_list, t);
    if (head)
        thread_list = head;
    SYS_MutexUnlock(thread_lock);
    if (!head) {
        free_record(t);
        errSetLastError(SYS_ERR_NOMEM);
        return nullptr;
    }
    SYS_DBG(2, "thread", "create thread: \"%s\"\n", t->name);
    if (thread_start(&t->id, nullptr, thread_entry, t) != 0) {
        SYS_DBG(3, "thread", "cannot start thread: \"%s\"\n", t->name);
        list_remove(t);
        free_record(t);
        errSetLastError(SYS_ERR_NOMEM);
        return nullptr;
    }
    t->joinable = true;
    SYS_DBG(2, "thread", "thread created: \"%s\" (priority: %d)\n", t->name, priority);
    return t;
}

SYS_Thread_t *SYS_ThreadSelf(void)
{
    pid_t me = gettid();
    SYS_Thread_t *found = nullptr;
    SYS_MutexLock(thread_lock);
    SYS_Sleep(25);
    for (SYS_List_t *n = thread_list; n && !found; n = n->next)
        if (((SYS_Thread_t *)n->data)->thread_id == me)
            found = (SYS_Thread_t *)n->data;
    SYS_MutexUnlock(thread_lock);
    if (!found) {
        SYS_DbgPrintf(1, "[thread] (%s:%d) !!! list is NULL\n", __FILE__, __LINE__);
        exit(1);
    }
    return found;
}

int SYS_ThreadExit(SYS_Thread_t *t)
{
    SYS_Thread_t *self = SYS_ThreadSelf();
    errClear();
    if (t)
        return (t->exit || t->state == SYS_THREAD_STOPPING) ? 1 : 0;
    self->exit = 0;
    self->state = SYS_THREAD_ENDED;
    SYS_DBG(2, "thread", "[SYS_ThreadExit] thread: '%s' state: %d\n", self->name, self->state.load());
    pthread_exit(nullptr);
}

int SYS_ThreadKill(SYS_Thread_t *t)
{
    errClear();
    if (!t) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    SYS_DBG(2, "thread", "[SYS_ThreadKill] terminate thread: \"%s\"\n", t->name);
    int s = t->state;
    while (s != SYS_THREAD_ENDED && !t->state.compare_exchange_weak(s, SYS_THREAD_STOPPING)) {
    }
    t->exit = 1;
    if (t->joinable) {
        pthread_join(t->id, nullptr);
        t->joinable = false;
    }
    // Joined: the thread has ended whatever its last state write said.
    t->state = SYS_THREAD_ENDED;
    SYS_DBG(2, "thread", "[SYS_ThreadKill] thread: '%s' state: %d\n", t->name, t->state.load());
    list_remove(t);
    free_record(t);
    return 0;
}
