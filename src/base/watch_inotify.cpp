// The file watcher's backend on Linux inotify: folders are watched, names filtered by the caller.
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/watch_backend.h"

int WATCH_BackendOpen(void)
{
    // Non-blocking, so WATCH_BackendRead gets EAGAIN instead of waiting; close-on-exec keeps the
    // handle out of programs this process starts.
    return inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

void WATCH_BackendClose(int fd)
{
    if (fd >= 0)
        close(fd);
}

int WATCH_BackendAddDir(int fd, const char *dir)
{
    // IN_MODIFY is left out on purpose: a file being written is never taken.
    const uint32_t mask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF |
                          IN_MOVE_SELF | IN_ONLYDIR;
    // IN_ONLYDIR makes the call fail for a path that is not a folder.
    return inotify_add_watch(fd, dir, mask);
}

void WATCH_BackendRemove(int fd, int wd)
{
    if (fd >= 0 && wd >= 0)
        inotify_rm_watch(fd, wd);
}

// One mask can carry several bits, so the kinds are ORed together: IN_MOVED_TO alone gives
// WATCH_EV_SAVED, and IN_IGNORED gives WATCH_EV_UNWATCHED.
static int kind_of(uint32_t mask)
{
    int kind = 0;
    if (mask & (IN_CLOSE_WRITE | IN_MOVED_TO))
        kind |= WATCH_EV_SAVED;
    if (mask & IN_CREATE)
        kind |= WATCH_EV_CREATED;
    if (mask & (IN_DELETE | IN_MOVED_FROM))
        kind |= WATCH_EV_GONE;
    if (mask & (IN_DELETE_SELF | IN_MOVE_SELF))
        kind |= WATCH_EV_DIR_GONE;
    if (mask & IN_IGNORED)
        kind |= WATCH_EV_UNWATCHED;
    if (mask & IN_Q_OVERFLOW)
        kind |= WATCH_EV_OVERFLOW;
    return kind;
}

int WATCH_BackendRead(int fd, void (*fn)(void *ctx, int wd, int kind, const char *name), void *ctx)
{
    alignas(struct inotify_event) char buf[8192];
    int count = 0;
    // Reads until the queue is empty (EAGAIN), so one call drains every waiting event; EINTR just
    // retries the read.
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return count;
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            return count;
        // Each record is the fixed header followed by len name bytes; the walk stops once less
        // than a header is left.
        for (ssize_t at = 0; at + (ssize_t)sizeof(struct inotify_event) <= n;) {
            const struct inotify_event *e = reinterpret_cast<const struct inotify_event *>(buf + at);
            const char *name = e->len ? e->name : "";
            // An overflow event is passed on with watch number -1, as the backend header promises.
            fn(ctx, e->mask & IN_Q_OVERFLOW ? -1 : e->wd, kind_of(e->mask), name);
            count++;
            at += (ssize_t)(sizeof(struct inotify_event) + e->len);
        }
    }
}
