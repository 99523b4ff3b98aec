// Files written whole or not at all. A save writes the new contents to a temporary file beside the
// target and renames it over the target only when every write, the close and (for a file that replaces
// an old one) the flush to disk worked; on any failure the temporary file is removed, the old file
// stays as it was, and the system's reason is kept for the caller to show. Every writer of a user's
// file (settings, pictures, scenes, tools' output) goes through here; the log does not (it appends).
#pragma once

#include <cstddef>

struct SYS_FileSave_t;

// Starts a new version of PATH ('\' counts as '/'; a symbolic link's target is replaced and the link
// stays; the old file's permissions are kept). A file the user may not write is refused. A device,
// pipe or socket (/dev/null, /dev/stdout) is written in place, never replaced. Null, with the reason for
// SYS_FileSaveWhy, when the temporary file cannot be made.
SYS_FileSave_t *SYS_FileSaveBegin(const char *path);
// Appends SIZE bytes. 0, or -1 after a failed write (its reason kept): later writes do nothing and the
// end fails.
int SYS_FileSaveWrite(SYS_FileSave_t *s, const void *data, size_t size);
// Flushes to disk (when an old file is replaced), closes and renames into place, and releases s
// (null: -1). 0, or -1 with the temporary file removed and the reason kept.
int SYS_FileSaveEnd(SYS_FileSave_t *s);
// Drops the new version, the old file untouched, and releases s; null does nothing.
void SYS_FileSaveCancel(SYS_FileSave_t *s);
// DATA as the whole of PATH: begin, write, end. 0 or -1.
int SYS_FileSave(const char *path, const void *data, size_t size);
// True when PATH (or a link's target) is a device, pipe or socket: written in place, not replaced.
int SYS_FileSaveInPlace(const char *path);
// Puts the finished file TMP (written by another program beside PATH) in place of PATH, as the end of a
// save does; on failure (also for a PATH written in place) TMP is removed. 0 or -1.
int SYS_FileSaveRename(const char *tmp, const char *path);
// "PATH: REASON" of this thread's last save when it failed; "" when it worked or failed for a reason of the
// caller's (a save begun cleans it).
const char *SYS_FileSaveWhy(void);

// For tests: step STEP of every later save fails with the error number ERR, as a full disk or a
// refusing file system would make it; ERR 0 ends that.
enum {
    SYS_SAVE_CREATE = 1,  // making the temporary file
    SYS_SAVE_WRITE,       // a write
    SYS_SAVE_SYNC,        // the flush to disk
    SYS_SAVE_CLOSE,       // the close (where delayed write errors show)
    SYS_SAVE_RENAME,      // putting it in place
};
void SYS_FileSaveFault(int step, int err);
