#include "base/file_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "base/log.h"

struct SYS_FileSave_t {
    std::string target, tmp;  // tmp empty: written in place
    int fd = -1;
    int err = 0;             // the first failure's error number
    bool replacing = false;  // an old file is there to be kept whole
};

static thread_local std::string last_why;
static std::atomic<int> fault_step, fault_err;

void SYS_FileSaveFault(int step, int err)
{
    fault_err = err;
    fault_step = err ? step : 0;
}

// True, with errno set, when STEP is to fail instead of being done.
static bool injected(int step)
{
    if (fault_step != step)
        return false;
    errno = fault_err;
    return true;
}

static void fail(const std::string &target, int err)
{
    last_why = target + ": " + strerror(err);
    SYS_DBG(0, "file", "cannot save %s\n", last_why.c_str());
}

const char *SYS_FileSaveWhy(void)
{
    return last_why.c_str();
}

// The file a save replaces: the name with '/' separators, or the target of a symbolic link, so a linked
// file stays linked.
static std::string save_target(const char *path)
{
    std::string name(path);
    for (char &c : name)
        if (c == '\\')
            c = '/';
    struct stat st;
    if (lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char *real = realpath(name.c_str(), nullptr)) {
            name = real;
            free(real);
        }
    }
    return name;
}

// A new file beside target, open for writing; -1 with errno set.
static int create_temp(const std::string &target, std::string *tmp)
{
    static std::atomic<unsigned> serial;
    for (int tries = 0; tries < 100; tries++) {
        *tmp = target + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
        int fd = injected(SYS_SAVE_CREATE) ? -1 : open(tmp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// A plain file that stays read-only for this user is not overwritten behind its back.
static int writable(const std::string &target)
{
    struct stat st;
    if (stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return access(target.c_str(), W_OK) == 0 ? 0 : errno;
}

int SYS_FileSaveInPlace(const char *path)
{
    struct stat st;
    if (!path || stat(save_target(path).c_str(), &st) != 0)
        return 0;
    return !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

SYS_FileSave_t *SYS_FileSaveBegin(const char *path)
{
    last_why.clear();
    if (!path || !*path) {
        fail(path ? path : "(no name)", EINVAL);
        return nullptr;
    }
    auto *s = new (std::nothrow) SYS_FileSave_t;
    if (!s) {
        fail(path, ENOMEM);
        return nullptr;
    }
    s->target = save_target(path);
    int e = writable(s->target);
    if (e)
        s->fd = -1;
    else if (SYS_FileSaveInPlace(path))
        s->fd = injected(SYS_SAVE_CREATE) ? -1 : open(s->target.c_str(), O_WRONLY | O_CLOEXEC);
    else
        s->fd = create_temp(s->target, &s->tmp);
    if (s->fd < 0) {
        fail(s->target, e ? e : errno);
        delete s;
        return nullptr;
    }
    struct stat old;
    s->replacing = stat(s->target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    if (s->replacing)
        (void)fchmod(s->fd, old.st_mode & 07777);
    return s;
}

int SYS_FileSaveWrite(SYS_FileSave_t *s, const void *data, size_t size)
{
    if (!s || s->err)
        return -1;
    const char *p = static_cast<const char *>(data);
    while (size) {
        ssize_t n = injected(SYS_SAVE_WRITE) ? -1 : write(s->fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            s->err = n < 0 ? errno : ENOSPC;
            fail(s->target, s->err);  // known at once, should the writer cancel
            return -1;
        }
        p += n;
        size -= size_t(n);
    }
    return 0;
}

static void release(SYS_FileSave_t *s)
{
    if (s->fd >= 0)
        close(s->fd);
    if (!s->tmp.empty())
        unlink(s->tmp.c_str());
    delete s;
}

void SYS_FileSaveCancel(SYS_FileSave_t *s)
{
    if (s)
        release(s);
}

static int put_in_place(const std::string &tmp, const std::string &target)
{
    return !injected(SYS_SAVE_RENAME) && rename(tmp.c_str(), target.c_str()) == 0 ? 0 : errno;
}

int SYS_FileSaveEnd(SYS_FileSave_t *s)
{
    if (!s)
        return -1;
    // An old file is replaced only by contents that are on the disk, so that a crash cannot leave an
    // empty file in its place. A new file needs no flush (thousands of frames would wait for the disk).
    if (!s->err && s->replacing && (injected(SYS_SAVE_SYNC) || fsync(s->fd) != 0))
        s->err = errno;
    // The descriptor is gone whatever close says.
    bool closed = close(s->fd) == 0 && !injected(SYS_SAVE_CLOSE);
    s->fd = -1;
    if (!closed && !s->err)
        s->err = errno;
    if (!s->err && !s->tmp.empty())
        s->err = put_in_place(s->tmp, s->target);
    if (!s->err) {
        delete s;
        return 0;
    }
    fail(s->target, s->err);
    release(s);
    return -1;
}

int SYS_FileSave(const char *path, const void *data, size_t size)
{
    SYS_FileSave_t *s = SYS_FileSaveBegin(path);
    if (!s)
        return -1;
    (void)SYS_FileSaveWrite(s, data, size);  // a failed write makes the end fail with its reason
    return SYS_FileSaveEnd(s);
}

int SYS_FileSaveRename(const char *tmp, const char *path)
{
    last_why.clear();
    if (!tmp || !path) {
        fail(path ? path : "(no name)", EINVAL);
        return -1;
    }
    const std::string target = save_target(path);
    int e = SYS_FileSaveInPlace(path) ? EEXIST : writable(target);
    if (!e)
        e = put_in_place(tmp, target);
    if (!e)
        return 0;
    unlink(tmp);
    fail(target, e);
    return -1;
}
