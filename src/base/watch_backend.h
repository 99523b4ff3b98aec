// The system's side of the file watcher: folder watches and their events, translated to a few kinds.
#pragma once

enum {
    WATCH_EV_SAVED = 1,       // a name in the folder was closed after writing or moved into it
    WATCH_EV_CREATED = 2,     // a name was made (a link is complete when made; a file is not)
    WATCH_EV_GONE = 4,        // a name was deleted or moved away
    WATCH_EV_DIR_GONE = 8,    // the folder itself was deleted or moved
    WATCH_EV_UNWATCHED = 16,  // the system dropped the folder's watch
    WATCH_EV_OVERFLOW = 32,   // events were lost
};

// A handle for watches, -1 with errno set.
int WATCH_BackendOpen(void);
void WATCH_BackendClose(int fd);
// Watches folder DIR: a watch number, or -1 with errno set.
int WATCH_BackendAddDir(int fd, const char *dir);
void WATCH_BackendRemove(int fd, int wd);
// Calls FN for every event waiting now (NAME "" for the folder itself, WD -1 for an overflow); never
// waits. Returns the number of events, or -1 with errno set.
int WATCH_BackendRead(int fd, void (*fn)(void *ctx, int wd, int kind, const char *name), void *ctx);
