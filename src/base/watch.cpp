/*
 * Watches single files through their folders, debounces their saves and hands out one event per
 * poll. SYS_WatchAdd records a file and, once per folder, the folder it lies in; SYS_WatchPoll
 * reads the backend, whose callback on_event marks matching files pending, retries lost folders,
 * then gives the oldest queued message or else one file whose saves have settled. Messages wait in
 * a fixed ring of QUEUE entries; those that do not fit are counted and summed up later. Time comes
 * from the injectable clock, read once per poll into now.
 */
#include "base/watch.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/watch_backend.h"

namespace {

struct Dir {
    std::string path;
    int wd = -1;
    bool told = false;  // its failure has been reported; said again only after it was back
    uint64_t retry_at = 0;
};

struct File {
    std::string path;
    std::string name;  // the last component, as the folder's events name it
    // Index into dirs.
    int dir = 0;
    bool pending = false;
    uint64_t first = 0, last = 0;  // first and latest save not yet reported
};

enum { QUEUE = 16 };

uint64_t steady_ms(void *)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000u + (uint64_t)ts.tv_nsec / 1000000u;
}

}  // namespace

struct SYS_Watch_t {
    int fd = -1;
    SYS_WatchClock_t clock = steady_ms;
    void *ctx = nullptr;
    uint64_t now = 0;
    std::vector<Dir> dirs;
    std::vector<File> files;
    // Messages wait in a ring; the texts of the one given last stay until the next poll.
    char queue[QUEUE][SYS_WATCH_MESSAGE_MAX];
    int queue_id[QUEUE];
    int head = 0, count = 0, dropped = 0;
    char given[SYS_WATCH_MESSAGE_MAX];
};

static void tell(SYS_Watch_t *w, int id, const char *format, ...) __attribute__((format(printf, 3, 4)));
static void tell(SYS_Watch_t *w, int id, const char *format, ...)
{
    // A full ring drops the message; give_message reports the count once the ring has emptied.
    if (w->count == QUEUE) {
        w->dropped++;
        return;
    }
    // Slot after the last queued one: head 14 with 3 queued writes to (14 + 3) % 16 = 1.
    const int at = (w->head + w->count++) % QUEUE;
    va_list ap;
    va_start(ap, format);
    vsnprintf(w->queue[at], SYS_WATCH_MESSAGE_MAX, format, ap);
    va_end(ap);
    w->queue_id[at] = id;
    SYS_DbgPrintf(1, "[watch] %s\n", w->queue[at]);
}

static void mark(File &f, uint64_t now)
{
    // first is set only when a pending run begins, so the longest-wait bound counts from the first
    // save.
    if (!f.pending)
        f.first = now;
    f.pending = true;
    f.last = now;
}

static void mark_dir(SYS_Watch_t *w, int dir)
{
    for (File &f : w->files)
        if (f.dir == dir)
            mark(f, w->now);
}

static void watch_dir(SYS_Watch_t *w, int i)
{
    Dir &d = w->dirs[(size_t)i];
    d.wd = WATCH_BackendAddDir(w->fd, d.path.c_str());
    if (d.wd >= 0) {
        if (d.told) {
            // Back after a move or deletion: its files may be new.
            tell(w, -1, "folder %s is watched again", d.path.c_str());
            mark_dir(w, i);
        }
        d.told = false;
        return;
    }
    // A failed folder is tried again from SYS_WatchPoll once the retry time has passed; told keeps
    // the warning to one per loss.
    d.retry_at = w->now + SYS_WATCH_RETRY_MS;
    if (!d.told)
        tell(w, -1, "cannot watch folder %s: %s; its files keep their last good version", d.path.c_str(),
             strerror(errno));
    d.told = true;
}

static void dir_lost(SYS_Watch_t *w, Dir &d)
{
    // A folder already lost ignores further loss events.
    if (d.wd < 0)
        return;
    WATCH_BackendRemove(w->fd, d.wd);
    d.wd = -1;
    d.retry_at = w->now + SYS_WATCH_RETRY_MS;
    if (!d.told)
        tell(w, -1, "folder %s was moved or deleted; its files keep their last good version until it is back",
             d.path.c_str());
    d.told = true;
}

static bool is_link(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

static void on_event(void *ctx, int wd, int kind, const char *name)
{
    SYS_Watch_t *w = static_cast<SYS_Watch_t *>(ctx);
    if (kind & WATCH_EV_OVERFLOW) {
        tell(w, -1, "too many changes at once: every watched file is read again");
        for (File &f : w->files)
            mark(f, w->now);
        return;
    }
    for (size_t i = 0; i < w->dirs.size(); i++) {
        Dir &d = w->dirs[i];
        // A lost folder's wd is -1 and matches no event.
        if (d.wd != wd || wd < 0)
            continue;
        if (kind & (WATCH_EV_DIR_GONE | WATCH_EV_UNWATCHED)) {
            dir_lost(w, d);
            return;
        }
        for (File &f : w->files) {
            if (f.dir != (int)i || f.name != name)
                continue;
            // A new plain file is taken when it is closed; a new link is whole at once. A file gone is
            // looked at once things are quiet: an editor may be putting a new one in its place.
            if ((kind & (WATCH_EV_SAVED | WATCH_EV_GONE)) || ((kind & WATCH_EV_CREATED) && is_link(f.path)))
                mark(f, w->now);
        }
        return;
    }
}

static int split_dir(SYS_Watch_t *w, const std::string &path, std::string *name)
{
    const size_t slash = path.find_last_of('/');
    // "b.cfg" gives folder ".", "/b.cfg" gives "/", and "/tmp/a/b.cfg" gives "/tmp/a" with name
    // "b.cfg".
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    *name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (size_t i = 0; i < w->dirs.size(); i++)
        if (w->dirs[i].path == dir)
            return (int)i;
    // A new folder is watched at once; on failure it waits for the retry in SYS_WatchPoll.
    w->dirs.push_back(Dir{dir});
    watch_dir(w, (int)w->dirs.size() - 1);
    return (int)w->dirs.size() - 1;
}

SYS_Watch_t *SYS_WatchOpen(SYS_WatchClock_t clock, void *ctx)
{
    SYS_Watch_t *w = new (std::nothrow) SYS_Watch_t;
    if (!w)
        return nullptr;
    w->fd = WATCH_BackendOpen();
    if (w->fd < 0) {
        SYS_DbgPrintf(1, "[watch] no file watcher: %s\n", strerror(errno));
        delete w;
        return nullptr;
    }
    if (clock) {
        w->clock = clock;
        w->ctx = ctx;
    }
    w->now = w->clock(w->ctx);
    return w;
}

int SYS_WatchAdd(SYS_Watch_t *w, const char *path)
{
    if (!w || !path || !*path)
        return -1;
    try {
        File f;
        f.path = path;
        f.dir = split_dir(w, f.path, &f.name);
        w->files.push_back(std::move(f));
    } catch (const std::bad_alloc &) {
        return -1;
    }
    // The index is the file's id in the events.
    return (int)w->files.size() - 1;
}

int SYS_WatchCount(const SYS_Watch_t *w)
{
    return w ? (int)w->files.size() : 0;
}

static bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

static int give_message(SYS_Watch_t *w, SYS_WatchEvent_t *ev)
{
    // The summary of dropped messages is queued only when the ring is empty, so it follows every
    // message kept.
    if (w->count == 0 && w->dropped) {
        tell(w, -1, "%d more watch messages left out", w->dropped);
        w->dropped = 0;
    }
    if (w->count == 0)
        return 0;
    // The text is copied out of its slot, which a later tell may reuse, so the event's text stays
    // valid until the next poll.
    std::memcpy(w->given, w->queue[w->head], SYS_WATCH_MESSAGE_MAX);
    const int id = w->queue_id[w->head];
    w->head = (w->head + 1) % QUEUE;
    w->count--;
    *ev = SYS_WatchEvent_t{SYS_WATCH_MESSAGE, id, id >= 0 ? w->files[(size_t)id].path.c_str() : "", w->given};
    return 1;
}

static int give_change(SYS_Watch_t *w, SYS_WatchEvent_t *ev)
{
    for (size_t i = 0; i < w->files.size(); i++) {
        File &f = w->files[i];
        // A pending file waits until SYS_WATCH_DEBOUNCE_MS pass without a save, or until
        // SYS_WATCH_LONGEST_MS have passed since its first unreported save even if saves continue.
        if (!f.pending || (w->now - f.last < SYS_WATCH_DEBOUNCE_MS && w->now - f.first < SYS_WATCH_LONGEST_MS))
            continue;
        f.pending = false;
        // A file absent when its turn comes is reported as a message, not a change, and is no
        // longer pending.
        if (!exists(f.path)) {
            tell(w, (int)i, "%s is gone (%s); its last good version stays", f.path.c_str(), strerror(errno));
            return give_message(w, ev);
        }
        *ev = SYS_WatchEvent_t{SYS_WATCH_CHANGED, (int)i, f.path.c_str(), ""};
        return 1;
    }
    return 0;
}

int SYS_WatchPoll(SYS_Watch_t *w, SYS_WatchEvent_t *ev)
{
    if (!w || !ev)
        return 0;
    w->now = w->clock(w->ctx);
    if (WATCH_BackendRead(w->fd, on_event, w) < 0)
        tell(w, -1, "reading the file watcher failed: %s", strerror(errno));
    // Retries folders whose retry time has come before messages are handed out, so a folder that
    // is back is announced in this poll.
    for (size_t i = 0; i < w->dirs.size(); i++)
        if (w->dirs[i].wd < 0 && w->now >= w->dirs[i].retry_at)
            watch_dir(w, (int)i);
    // Messages go first; a change is given only on a poll that has none, at most one per poll,
    // earliest added file first.
    if (give_message(w, ev))
        return 1;
    return give_change(w, ev);
}

void SYS_WatchClose(SYS_Watch_t **w)
{
    if (!w || !*w)
        return;
    WATCH_BackendClose((*w)->fd);
    delete *w;
    *w = nullptr;
}
