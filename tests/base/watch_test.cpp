// The file watcher against real folders: what a save is, what is one change, and the ways a watched
// file or folder goes away. The clock is the test's own, so nothing sleeps.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/watch.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// What one Poll or Settle collected: paths of change events, and the texts of every other kind of
// event.
struct Seen {
    std::vector<std::string> changed;   // paths
    std::vector<std::string> messages;  // texts
};

class Watch : public ::testing::Test {
protected:
    ScratchDir tmp;
    // The watcher's clock: the callback given to SYS_WatchOpen reads this field through its
    // context pointer, so adding to it is the only way time moves for the watcher.
    uint64_t now = 1000;
    SYS_Watch_t *w = nullptr;

    void SetUp() override
    {
        w = SYS_WatchOpen([](void *ctx) { return *static_cast<uint64_t *>(ctx); }, &now);
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override { SYS_WatchClose(&w); }

    std::string Path(const std::string &name) const { return tmp.path(name); }
    int Add(const std::string &name) { return SYS_WatchAdd(w, Path(name).c_str()); }
    static void Save(const std::string &path, const std::string &text) { std::ofstream(path) << text; }

    // Everything due at the current time.
    Seen Poll()
    {
        Seen s;
        SYS_WatchEvent_t ev;
        // The guard caps a watcher that keeps yielding events, so the test fails instead of
        // hanging; the event kind picks both the list and the field copied.
        for (int guard = 0; guard < 10000 && SYS_WatchPoll(w, &ev); guard++)
            (ev.kind == SYS_WATCH_CHANGED ? s.changed : s.messages)
                .push_back(ev.kind == SYS_WATCH_CHANGED ? ev.path : ev.message);
        return s;
    }
    // Polls now, then once the quiet time has passed.
    Seen Settle()
    {
        Seen a = Poll();
        // Changes held back in the first poll become due once the quiet time has passed.
        now += SYS_WATCH_DEBOUNCE_MS;
        Seen b = Poll();
        a.changed.insert(a.changed.end(), b.changed.begin(), b.changed.end());
        a.messages.insert(a.messages.end(), b.messages.begin(), b.messages.end());
        return a;
    }
};

bool Mentions(const Seen &s, const std::string &text)
{
    for (const std::string &m : s.messages)
        if (m.find(text) != std::string::npos)
            return true;
    return false;
}

TEST_F(Watch, WaysOfSavingAreOneChangeOfThatFileOnly)
{
    struct Case {
        const char *what;
        void (*save)(const std::string &path, const std::string &dir);
    };
    // Three ways an editor saves: write in place, write a temporary file and rename it over, or
    // replace the file with a symbolic link to a fresh one.
    const Case cases[] = {
        {"written and closed", [](const std::string &p, const std::string &) { Save(p, "a"); }},
        {"renamed into place",
         [](const std::string &p, const std::string &d) {
             Save(d + "/tmp.part", "b");
             fs::rename(d + "/tmp.part", p);
         }},
        {"a link put in place",
         [](const std::string &p, const std::string &d) {
             Save(d + "/elsewhere", "c");
             fs::remove(p);
             fs::create_symlink(d + "/elsewhere", p);
         }},
    };
    Save(Path("other.txt"), "x");
    ASSERT_EQ(Add("watched.txt"), 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.save(Path("watched.txt"), tmp.dir.string());
        Save(Path("other.txt"), "y");  // same folder, not watched
        Seen s = Settle();
        EXPECT_EQ(s.changed, std::vector<std::string>{Path("watched.txt")});
        EXPECT_TRUE(s.messages.empty()) << s.messages[0];
        // Well past the quiet time, a further poll must find nothing left from the same save.
        now += 1000;
        EXPECT_TRUE(Poll().changed.empty()) << "reported twice";
    }
}

TEST_F(Watch, SavesWithin100msAreOneChangeReportedWhenQuiet)
{
    ASSERT_EQ(Add("shader.frag"), 0);
    // A save on every pass; every 100th pass polls and advances 5 ms, 50 ms in all, and no poll
    // may report the file while saves keep coming.
    for (int i = 0; i < 1000; i++) {
        Save(Path("shader.frag"), std::to_string(i));
        if (i % 100 == 0) {
            EXPECT_TRUE(Poll().changed.empty()) << "taken while still being saved, save " << i;
            now += 5;
        }
    }
    EXPECT_TRUE(Poll().changed.empty());  // the last saves are seen now
    // One millisecond short of the quiet time nothing is due; at exactly SYS_WATCH_DEBOUNCE_MS the
    // 1000 saves come as one change, and only once.
    now += SYS_WATCH_DEBOUNCE_MS - 1;
    EXPECT_TRUE(Poll().changed.empty());
    now += 1;
    EXPECT_EQ(Poll().changed.size(), 1u);
    EXPECT_TRUE(Poll().changed.empty());
}

TEST_F(Watch, EndlessSavesAreStillTakenAfterTheLongestWait)
{
    ASSERT_EQ(Add("a.txt"), 0);
    size_t seen = 0;
    // Saved every 50 ms for twice SYS_WATCH_LONGEST_MS; at least one and at most two reports are
    // expected over that span, so the longest wait bounds how long saves can hold a change back.
    for (int t = 0; t < 2 * SYS_WATCH_LONGEST_MS; t += 50) {
        Save(Path("a.txt"), "x");
        seen += Poll().changed.size();
        now += 50;
    }
    EXPECT_GE(seen, 1u);
    EXPECT_LE(seen, 2u);
}

TEST_F(Watch, HalfWrittenFileIsNotTakenUntilClosed)
{
    ASSERT_EQ(Add("big.dat"), 0);
    // The file stays open for writing with half its bytes; even ten longest waits later no change
    // is due, and only after close does one arrive.
    const int fd = open(Path("big.dat").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "half", 4), 4);
    now += 10 * SYS_WATCH_LONGEST_MS;
    EXPECT_TRUE(Settle().changed.empty());
    ASSERT_EQ(write(fd, " and the rest", 13), 13);
    close(fd);
    EXPECT_EQ(Settle().changed.size(), 1u);
}

TEST_F(Watch, DeletedFileIsAMessageAndComesBackAsAChange)
{
    Save(Path("music.msd"), "x");
    ASSERT_EQ(Add("music.msd"), 0);
    // Removal gives a message naming the path, not a change; writing the file again is a change.
    fs::remove(Path("music.msd"));
    Seen s = Settle();
    EXPECT_TRUE(s.changed.empty());
    EXPECT_TRUE(Mentions(s, Path("music.msd") + " is gone"));
    Save(Path("music.msd"), "y");
    EXPECT_EQ(Settle().changed.size(), 1u);
}

TEST_F(Watch, EditorThatMovesTheOldFileAsideIsOneChangeWithoutMessage)
{
    Save(Path("a.ife"), "old");
    ASSERT_EQ(Add("a.ife"), 0);
    // The old file goes aside under a new name and a new one is written under the watched name,
    // all before the first poll.
    fs::rename(Path("a.ife"), Path("a.ife~"));
    Save(Path("a.ife"), "new");
    Seen s = Settle();
    EXPECT_EQ(s.changed.size(), 1u);
    EXPECT_TRUE(s.messages.empty());
}

TEST_F(Watch, RenamedFolderIsAMessageAndWatchedAgainWhenBack)
{
    fs::create_directory(Path("content"));
    Save(Path("content/a.frag"), "1");
    ASSERT_EQ(Add("content/a.frag"), 0);
    // The file's folder is renamed away: a message, and a save under the new folder name is not
    // followed.
    fs::rename(Path("content"), Path("moved"));
    Seen s = Settle();
    EXPECT_TRUE(Mentions(s, "folder " + Path("content") + " was moved or deleted"));
    Save(Path("moved/a.frag"), "2");  // follows the old folder no more
    EXPECT_TRUE(Settle().changed.empty());

    // Renamed back, the folder is found on the next retry: a message, one change for the file
    // found again, then saves are seen as before.
    fs::rename(Path("moved"), Path("content"));
    now += SYS_WATCH_RETRY_MS;
    s = Settle();
    EXPECT_TRUE(Mentions(s, "watched again"));
    EXPECT_EQ(s.changed.size(), 1u);
    Save(Path("content/a.frag"), "3");
    EXPECT_EQ(Settle().changed.size(), 1u);
}

TEST_F(Watch, FoldersThatCannotBeWatchedAreMessagesOnce)
{
    // Three folders that can't be watched: one that doesn't exist, a link to itself, and a plain
    // file in a folder's place; adding a file in each is still accepted.
    fs::create_directory_symlink(Path("loop"), Path("loop"));
    Save(Path("plain"), "");
    const char *cases[] = {"missing/a.frag", "loop/a.frag", "plain/a.frag"};
    for (const char *c : cases)
        EXPECT_GE(Add(c), 0) << c;
    Seen s = Settle();
    for (const char *c : cases) {
        // The folder is the path up to its last slash, as the message names it.
        const std::string dir = Path(c).substr(0, Path(c).rfind('/'));
        EXPECT_TRUE(Mentions(s, "cannot watch folder " + dir)) << c;
    }
    // Three retry periods later, no message repeats.
    now += 3 * SYS_WATCH_RETRY_MS;
    s = Settle();
    EXPECT_TRUE(s.messages.empty()) << "told again: " << s.messages[0];
}

TEST_F(Watch, FileThatIsALinkLoopIsReportedWithoutHanging)
{
    // Added before it exists; the link made afterwards points to itself.
    ASSERT_EQ(Add("self"), 0);
    fs::create_symlink(Path("self"), Path("self"));
    Seen s = Settle();
    // The link is there but leads nowhere: the reader of the file tells why; the watcher gives it as gone.
    EXPECT_EQ(s.changed.size() + s.messages.size(), 1u);
}

TEST_F(Watch, LostEventsMakeEveryWatchedFileChangeOnce)
{
    const char *names[] = {"a", "b", "c"};
    for (const char *n : names) {
        Save(Path(n), "");
        Add(n);
    }
    Add("never-saved");
    // The system's event queue limit; the loop below opens and closes files limit + 1 times so the
    // queue overflows.
    long limit = 16384;
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> limit;
    // Alternate names: the system merges an event that repeats the one before it.
    for (long i = 0; i <= limit; i++)
        close(open(Path(names[i % 2]).c_str(), O_WRONLY));
    // The overflow is a message; then each existing watched file, c included though untouched, is
    // a change, and never-saved is reported gone.
    Seen s = Settle();
    EXPECT_TRUE(Mentions(s, "too many changes"));
    EXPECT_EQ(s.changed.size(), 3u) << "each existing file once";
    EXPECT_TRUE(Mentions(s, "never-saved is gone"));
}

}  // namespace
