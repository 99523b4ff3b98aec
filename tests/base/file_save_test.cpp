// Saves that are whole or nothing: every way a write can fail leaves the old file as it was, no
// temporary file behind, and the system's reason with the file's name.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "base/file_save.h"
#include "read_file.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

void Put(const std::string &name, const std::string &text)
{
    std::ofstream(name, std::ios::binary) << text;
}

std::set<std::string> Listing(const std::string &dir)
{
    std::set<std::string> names;
    for (const auto &e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

// The file size limit in force for one save: a disk that fills up after LIMIT bytes.
struct SizeLimit {
    rlimit saved{};
    sighandler_t handler;
    explicit SizeLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        handler = signal(SIGXFSZ, SIG_IGN);
        rlimit l = {limit, saved.rlim_max};
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~SizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, handler);
    }
};

struct SaveCase {
    const char *what;
    const char *name;  // in the scratch folder
    int step, err;     // an injected failure (0: none)
    rlim_t limit;      // RLIM_INFINITY: no size limit
    int reason;        // the error number the reason must name
};

TEST(FileSave, EveryFailureKeepsTheOldFileAndSaysWhy)
{
    const rlim_t none = RLIM_INFINITY;
    const SaveCase cases[] = {
        {"disk full while writing", "old.txt", SYS_SAVE_WRITE, ENOSPC, none, ENOSPC},
        {"file size limit reached", "old.txt", 0, 0, 100, EFBIG},
        {"the flush to disk fails", "old.txt", SYS_SAVE_SYNC, EIO, none, EIO},
        {"the close reports a delayed error", "old.txt", SYS_SAVE_CLOSE, EDQUOT, none, EDQUOT},
        {"the rename is refused", "old.txt", SYS_SAVE_RENAME, EROFS, none, EROFS},
        {"the folder refuses new files", "old.txt", SYS_SAVE_CREATE, EACCES, none, EACCES},
        {"the folder is a plain file", "plain/new.txt", 0, 0, none, ENOTDIR},
        {"the folder is missing", "missing/new.txt", 0, 0, none, ENOENT},
        {"the file is a folder", "folder", 0, 0, none, EISDIR},
    };
    const std::string big(4000, 'n');
    for (const SaveCase &c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir tmp("orv_save_");
        Put(tmp.path("old.txt"), "old contents\n");
        Put(tmp.path("plain"), "not a folder");
        fs::create_directory(tmp.path("folder"));
        const std::set<std::string> before = Listing(tmp.dir);
        SYS_FileSaveFault(c.step, c.err);
        int rc;
        {
            SizeLimit limit(c.limit);
            rc = SYS_FileSave(tmp.path(c.name).c_str(), big.data(), big.size());
        }
        SYS_FileSaveFault(0, 0);
        EXPECT_EQ(rc, -1);
        EXPECT_EQ(ReadFile(tmp.path("old.txt")), "old contents\n");
        EXPECT_EQ(ReadFile(tmp.path("plain")), "not a folder");
        EXPECT_TRUE(fs::is_empty(tmp.path("folder")));
        EXPECT_EQ(Listing(tmp.dir), before);
        const std::string why = SYS_FileSaveWhy();
        EXPECT_NE(why.find(c.name), std::string::npos) << why;
        EXPECT_NE(why.find(strerror(c.reason)), std::string::npos) << why;
    }
}

// A save replaces the file whole, keeps its permissions, and forgets an earlier failure's reason.
TEST(FileSave, ReplacesTheFileAndKeepsItsMode)
{
    ScratchDir tmp("orv_save_");
    const std::string name = tmp.path("kept.txt");
    Put(name, "old\n");
    chmod(name.c_str(), 0640);
    EXPECT_EQ(SYS_FileSave(tmp.path("missing/x").c_str(), "x", 1), -1);
    ASSERT_EQ(SYS_FileSave(name.c_str(), "new contents\n", 13), 0);
    EXPECT_STREQ(SYS_FileSaveWhy(), "");
    EXPECT_EQ(ReadFile(name), "new contents\n");
    struct stat st;
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Listing(tmp.dir), std::set<std::string>{"kept.txt"});
}

// Written piece by piece: a cancelled save and one whose write failed leave the old file; the next
// save still works.
TEST(FileSave, CancelledOrFailedPiecesLeaveTheOldFile)
{
    ScratchDir tmp("orv_save_");
    const std::string name = tmp.path("f.txt");
    Put(name, "old\n");
    SYS_FileSave_t *s = SYS_FileSaveBegin(name.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SYS_FileSaveWrite(s, "half", 4), 0);
    SYS_FileSaveCancel(s);
    EXPECT_EQ(ReadFile(name), "old\n");

    s = SYS_FileSaveBegin(name.c_str());
    ASSERT_NE(s, nullptr);
    SYS_FileSaveFault(SYS_SAVE_WRITE, ENOSPC);
    EXPECT_EQ(SYS_FileSaveWrite(s, "part", 4), -1);
    SYS_FileSaveFault(0, 0);
    EXPECT_NE(std::string(SYS_FileSaveWhy()).find(strerror(ENOSPC)), std::string::npos) << SYS_FileSaveWhy();
    EXPECT_EQ(SYS_FileSaveWrite(s, "more", 4), -1);  // nothing after a failure
    EXPECT_EQ(SYS_FileSaveEnd(s), -1);
    EXPECT_EQ(ReadFile(name), "old\n");
    EXPECT_EQ(Listing(tmp.dir), std::set<std::string>{"f.txt"});

    EXPECT_EQ(SYS_FileSave(name.c_str(), "new\n", 4), 0);
    EXPECT_EQ(ReadFile(name), "new\n");
}

// A file another program finished beside the target is put in place, or removed when it cannot be.
TEST(FileSave, RenameOfAFinishedFile)
{
    ScratchDir tmp("orv_save_");
    Put(tmp.path("out.mp4"), "old video");
    fs::create_directory(tmp.path("folder"));
    Put(tmp.path("a.part"), "new video");
    ASSERT_EQ(SYS_FileSaveRename(tmp.path("a.part").c_str(), tmp.path("out.mp4").c_str()), 0);
    EXPECT_EQ(ReadFile(tmp.path("out.mp4")), "new video");
    Put(tmp.path("b.part"), "another");
    EXPECT_EQ(SYS_FileSaveRename(tmp.path("b.part").c_str(), tmp.path("folder").c_str()), -1);
    EXPECT_NE(std::string(SYS_FileSaveWhy()).find(strerror(EISDIR)), std::string::npos) << SYS_FileSaveWhy();
    EXPECT_EQ(Listing(tmp.dir), (std::set<std::string>{"folder", "out.mp4"}));
}

// A pipe (like /dev/stdout or /dev/null, a file that is not a file) is written in place, never replaced
// by a plain file, and a video finished beside it is not renamed over it.
TEST(FileSave, PipeIsWrittenInPlace)
{
    ScratchDir tmp("orv_save_");
    const std::string name = tmp.path("pipe");
    ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
    int reader = open(name.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(SYS_FileSave(name.c_str(), "through", 7), 0) << SYS_FileSaveWhy();
    char got[16] = {};
    EXPECT_EQ(read(reader, got, sizeof got), 7);
    EXPECT_STREQ(got, "through");
    Put(tmp.path("v.part"), "video");
    EXPECT_EQ(SYS_FileSaveRename(tmp.path("v.part").c_str(), name.c_str()), -1);
    close(reader);
    struct stat st;
    ASSERT_EQ(lstat(name.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(Listing(tmp.dir), std::set<std::string>{"pipe"});
}

// A read-only file is not replaced behind its owner's back. Root may write anything, so as root the
// save runs in a child that has become an ordinary user.
TEST(FileSave, ReadOnlyFileStays)
{
    ScratchDir tmp("orv_save_");
    const std::string name = tmp.path("ro.txt");
    Put(name, "read only\n");
    chmod(name.c_str(), 0444);
    chmod(tmp.dir.c_str(), 0777);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        bool refused = SYS_FileSave(name.c_str(), "x", 1) == -1 &&
                       std::string(SYS_FileSaveWhy()).find(strerror(EACCES)) != std::string::npos;
        _exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(name), "read only\n");
    EXPECT_EQ(Listing(tmp.dir), std::set<std::string>{"ro.txt"});
}

}  // namespace
