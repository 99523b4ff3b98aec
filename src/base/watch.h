// File watching for creator tools: a set of files, each reported once after it was saved (closed after
// writing, renamed or linked into place), never while it is being written. Polled once a frame; never
// waits. Saves of one file within SYS_WATCH_DEBOUNCE_MS of each other are one change.
#pragma once

#include <cstdint>

struct SYS_Watch_t;

enum {
    SYS_WATCH_DEBOUNCE_MS = 100,  // a file is reported once it has been quiet this long
    SYS_WATCH_LONGEST_MS = 1000,  // ... or at the latest this long after its first save, saved on and on
    SYS_WATCH_RETRY_MS = 1000,    // a folder that could not be watched is tried again this often
    SYS_WATCH_MESSAGE_MAX = 600,  // longest message, with its line end cut
};

enum SYS_WatchKind {
    SYS_WATCH_CHANGED = 1,  // the file was saved: read it again
    SYS_WATCH_MESSAGE = 2,  // something the user should know (a file gone, a folder moved, too many changes)
};

struct SYS_WatchEvent_t {
    int kind;             // SYS_WatchKind
    int id;               // the file's id from SYS_WatchAdd; -1 for a message about no one file
    const char *path;     // the file's path as added; "" with id -1
    const char *message;  // SYS_WATCH_MESSAGE: the text; "" otherwise
};

// Milliseconds of a steady clock; tests give their own so that no test needs to sleep.
typedef uint64_t (*SYS_WatchClock_t)(void *ctx);

// A new, empty watcher; a null CLOCK is the system's monotonic clock. Null (and a log line) when the
// system gives no watcher.
SYS_Watch_t *SYS_WatchOpen(SYS_WatchClock_t clock, void *ctx);
// Watches PATH through its folder, the file's name filtered. The file need not exist yet. Returns the
// file's id (0, 1, ... in the order of the calls), or -1 without memory. A folder that cannot be
// watched (missing, not a folder, a link loop) gives a message at the next poll and is tried again.
int SYS_WatchAdd(SYS_Watch_t *w, const char *path);
// Number of files added.
int SYS_WatchCount(const SYS_Watch_t *w);
// Takes what the system has reported since the last call, without waiting, and gives one event that
// is due: 1 with *ev filled (its texts valid until the next call), or 0 when none is. Call it until it
// gives 0. Allocates nothing.
int SYS_WatchPoll(SYS_Watch_t *w, SYS_WatchEvent_t *ev);
// Releases the watcher and sets *w to null; a null *w is allowed.
void SYS_WatchClose(SYS_Watch_t **w);
