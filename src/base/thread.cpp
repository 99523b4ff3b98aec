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

// Each framework run (SYS_ThreadInit to SYS_ThreadDone) has its own number; 0 while none runs.
// A thread left running when its run ended may still poll: memory shutdown has released its
// record, so it must touch neither the record nor the list and is simply told to stop.
static std::atomic<unsigned> current_run;
static unsigned last_run;
static std::atomic<int> registry_users;  // threads inside the registry right now
static thread_local unsigned own_run;    // the run a framework thread was started in; 0 for others

// Enters the registry; false for a framework thread whose run has ended.
static bool registry_enter(void)
{
    registry_users++;
    if (own_run && own_run != current_run) {
        registry_users--;
        return false;
    }
    return true;
}

static void registry_leave(void)
{
    registry_users--;
}

// What a new system thread needs before it may look at its record.
struct thread_start_t {
    SYS_Thread_t *t;
    unsigned run;
};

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
    if (!current_run)
        current_run = ++last_run;
    return 0;
}

void SYS_ThreadDone(void)
{
    // Close the registry, then wait for the threads already inside to leave it.
    current_run = 0;
    while (registry_users)
        SYS_Sleep(1);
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
    thread_start_t start = *(thread_start_t *)p;
    delete (thread_start_t *)p;
    own_run = start.run;
    if (!registry_enter())
        return nullptr;  // the run ended before the thread began
    SYS_Thread_t *t = start.t;
    t->thread_id = gettid();
    int priority = t->priority;
    SYS_Thread_proc proc = t->proc;
    void *arg = t->arg;
    registry_leave();
    apply_priority(priority);
    proc(arg);
    if (registry_enter()) {
        t->state = SYS_THREAD_ENDED;
        registry_leave();
    }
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
    thread_start_t *start = new (std::nothrow) thread_start_t{t, current_run};
    if (!start || thread_start(&t->id, nullptr, thread_entry, start) != 0) {
        delete start;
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

// The calling thread's record; called inside the registry. Ends the process for a thread the
// framework did not start.
static SYS_Thread_t *self_lookup(void)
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

SYS_Thread_t *SYS_ThreadSelf(void)
{
    if (!registry_enter())
        return nullptr;
    SYS_Thread_t *self = self_lookup();
    registry_leave();
    return self;
}

int SYS_ThreadExit(SYS_Thread_t *t)
{
    if (!registry_enter()) {
        // Not even the last error: its lock may be going away with the run.
        if (t)
            return 1;
        pthread_exit(nullptr);
    }
    SYS_Thread_t *self = self_lookup();
    errClear();
    if (t) {
        int stop = (t->exit || t->state == SYS_THREAD_STOPPING) ? 1 : 0;
        registry_leave();
        return stop;
    }
    self->exit = 0;
    self->state = SYS_THREAD_ENDED;
    SYS_DBG(2, "thread", "[SYS_ThreadExit] thread: '%s' state: %d\n", self->name, self->state.load());
    registry_leave();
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
    while (s != SYS_THREAD_ENDED && !t->state.compare_exchange_weak(s, SYS_THREAD_STOPPING)) {}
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
