// Plain files, mapped directories, wildcard listing and the layer's search order.
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "base/mem.h"
#include "base/base.h"
#include "file_fixture.h"
#include "pack_builder.h"
#include "read_file.h"

namespace {

using Plain = FileTest;

TEST_F(Plain, WriteThenReadBack)
{
    SYS_FILE_P f = SYS_FileOpen("out.txt", SYS_FILE_WRITE);
    ASSERT_NE(f, nullptr);
    // SYS_FilePutStr formats like printf and writes the \r\n as given; SYS_FileWrite writes
    // exactly its 12 bytes.
    EXPECT_EQ(SYS_FilePutStr(f, "%s %d\r\n", "first", 1), 0);
    EXPECT_EQ(SYS_FileWrite(f, "second\n\nlast", 12), 0);
    SYS_FileClose(f);

    // In text mode each line comes back without its \r\n or \n, an empty line as "", and the last
    // line even without a final newline.
    f = SYS_FileOpen("out.txt", SYS_FILE_TEXT);
    ASSERT_NE(f, nullptr);
    char line[64];
    const char *want[] = {"first 1", "second", "", "last"};
    for (const char *w : want) {
        ASSERT_NE(SYS_FileGetStr(f, line, sizeof line), nullptr) << w;
        EXPECT_STREQ(line, w);
    }
    EXPECT_EQ(SYS_FileGetStr(f, line, sizeof line), nullptr);
    SYS_FileClose(f);
    // 21 bytes: "first 1\r\n" is 9 and the write 12, so nothing was added on writing.
    EXPECT_EQ(SYS_FileSize("out.txt"), 21);
}

TEST_F(Plain, LongLineComesInPieces)
{
    put("long.txt", "abcdefgh\r\nxy\n");
    SYS_FILE_P f = SYS_FileOpen("long.txt", 0);
    ASSERT_NE(f, nullptr);
    char line[5];
    // A size of 1 leaves room only for the terminator, so the call fails with code 10 and reads
    // nothing: the next call still starts at 'a'.
    EXPECT_EQ(SYS_FileGetStr(f, line, 1), nullptr) << "no room for a character";
    EXPECT_EQ(errGetLastError(), 10);
    // With a 5-byte buffer each call returns at most 4 characters; the \r\n left after efgh gives
    // an empty line, even though the file was opened without SYS_FILE_TEXT.
    const char *want[] = {"abcd", "efgh", "", "xy"};
    for (const char *w : want) {
        ASSERT_NE(SYS_FileGetStr(f, line, sizeof line), nullptr) << w;
        EXPECT_STREQ(line, w);
    }
    SYS_FileClose(f);
}

TEST_F(Plain, EofOnlyAfterAReadHitsTheEnd)
{
    put("four", "1234");
    SYS_FILE_P f = SYS_FileOpen("four", 0);
    ASSERT_NE(f, nullptr);
    char buf[8];
    EXPECT_EQ(SYS_FileRead(f, buf, 4), 4);
    EXPECT_EQ(SYS_FileTell(f), 4);
    // Reading exactly up to the end does not set EOF; only the next read, which returns 0, does.
    EXPECT_EQ(SYS_FileEOF(f), 0);
    EXPECT_EQ(SYS_FileRead(f, buf, 4), 0);
    EXPECT_NE(SYS_FileEOF(f), 0);
    EXPECT_EQ(SYS_FileSeek(f, 1), 0);
    // After seeking to offset 1, a request for 8 returns the 3 bytes left.
    EXPECT_EQ(SYS_FileRead(f, buf, 8), 3);
    SYS_FileClose(f);
}

TEST_F(Plain, BackslashNamesOpen)
{
    put("gfx/logo.txt", "logo");
    EXPECT_EQ(slurp("gfx\\logo.txt"), "logo");
    EXPECT_EQ(SYS_FileExist("gfx\\logo.txt"), 0);
    EXPECT_EQ(SYS_FileSize("gfx\\logo.txt"), 4);
    SYS_FILE_P f = SYS_FileOpen("gfx\\new.txt", SYS_FILE_WRITE);
    ASSERT_NE(f, nullptr);
    SYS_FileClose(f);
    // The backslash also acted as a directory separator when creating the file.
    EXPECT_TRUE(std::filesystem::exists("gfx/new.txt"));
}

TEST_F(Plain, AppendKeepsContent)
{
    put("log.txt", "a");
    SYS_FILE_P f = SYS_FileOpen("log.txt", SYS_FILE_APPEND);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(SYS_FileWrite(f, "b", 1), 0);
    SYS_FileClose(f);
    EXPECT_EQ(slurp("log.txt"), "ab");
}

TEST_F(Plain, FailedOpensReportCodeAndName)
{
    std::filesystem::create_directory("adir");
    struct Case {
        const char *name;
        int type;
        int code;
    } cases[] = {
        {"missing.txt", 0, 11},                // no backend has it
        {"adir", 0, 2},                        // exists, but cannot be opened as a file
        {"nodir/new.txt", SYS_FILE_WRITE, 9},  // cannot be created
    };
    for (const Case &c : cases) {
        reported.clear();
        // Each failed open calls the error callback once with the same code as the last error and
        // the name exactly as passed, and leaves no handle open.
        EXPECT_EQ(SYS_FileOpen(c.name, c.type), nullptr) << c.name;
        EXPECT_EQ(errGetLastError(), c.code) << c.name;
        EXPECT_EQ(SYS_FileOpenCount(), 0) << c.name;
        ASSERT_EQ(reported.size(), 1u) << c.name;
        EXPECT_EQ(reported[0].code, c.code);
        EXPECT_EQ(reported[0].name, c.name);
    }
    // SYS_FileExist and SYS_FileSize fail with -1 and their own code, not the one SYS_FileOpen
    // gives for the same missing file.
    EXPECT_EQ(SYS_FileExist("missing.txt"), -1);
    EXPECT_EQ(errGetLastError(), 1);
    EXPECT_EQ(SYS_FileSize("missing.txt"), -1);
    EXPECT_EQ(errGetLastError(), 1);
}

TEST_F(Plain, NullHandleIsRefusedEverywhere)
{
    char buf[4];
    EXPECT_EQ(SYS_FileSeek(nullptr, 0), -1);
    EXPECT_EQ(errGetLastError(), 10);
    EXPECT_EQ(SYS_FileRead(nullptr, buf, 4), -1);
    EXPECT_EQ(errGetLastError(), 10);
    EXPECT_EQ(SYS_FileGetStr(nullptr, buf, 4), nullptr);
    EXPECT_EQ(errGetLastError(), 10);
    EXPECT_EQ(SYS_FilePutStr(nullptr, "x"), -1);
    EXPECT_EQ(errGetLastError(), 10);
    EXPECT_EQ(SYS_FileWrite(nullptr, buf, 4), -1);
    EXPECT_EQ(errGetLastError(), 10);
    // SYS_FileEOF answers 0, not -1, for a null handle, but still sets the code; closing a null
    // handle leaves no code at all.
    EXPECT_EQ(SYS_FileEOF(nullptr), 0);
    EXPECT_EQ(errGetLastError(), 10);
    EXPECT_EQ(SYS_FileTell(nullptr), -1);
    EXPECT_EQ(errGetLastError(), 10);
    EXPECT_EQ(SYS_FileHandleSize(nullptr), -1);
    EXPECT_EQ(errGetLastError(), 10);
    SYS_FileClose(nullptr);
    EXPECT_EQ(errGetLastError(), 0);
}

using Glob = FileTest;

// Copies the names out, frees the list and checks the pointer is nulled; the names are sorted
// because the listing order is not relied on.
std::vector<std::string> globbed(const char *pattern, int *rc = nullptr)
{
    SYS_Glob_t *g = nullptr;
    int r = SYS_Glob(pattern, &g);
    if (rc)
        *rc = r;
    std::vector<std::string> names;
    if (g) {
        for (int i = 0; i < g->nr; i++)
            names.push_back(g->list[i]);
        EXPECT_EQ(SYS_GlobFree(&g), 0);
        EXPECT_EQ(g, nullptr);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(Glob, Patterns)
{
    put("a.txt", "");
    put("b.txt", "");
    put("noext", "");
    put(".hidden", "");
    put("d/x.tga", "");
    put("d/y.txt", "");
    using V = std::vector<std::string>;
    struct Case {
        const char *pattern;
        V want;
    } cases[] = {
        {"*.txt", {"a.txt", "b.txt"}},
        {"*.*", {".hidden", "a.txt", "b.txt", "d", "noext"}},
        {"*", {".hidden", "a.txt", "b.txt", "d", "noext"}},
        {"d/*", {"d/x.tga", "d/y.txt"}},
        {"d\\*.tga", {"d/x.tga"}},
        {"*.none", {}},
        {"nodir/*", {}},
    };
    // *.* matches names without a dot too, such as noext and d, and * includes .hidden; matches
    // below a directory keep their prefix with '/', even for d\\*.tga; no match and a missing
    // directory both succeed with an empty list.
    for (const Case &c : cases) {
        int rc = -1;
        EXPECT_EQ(globbed(c.pattern, &rc), c.want) << c.pattern;
        EXPECT_EQ(rc, 0) << c.pattern;
    }
}

TEST_F(Glob, BadArguments)
{
    // g starts non-null so the test can see that a failing SYS_Glob sets it back to null.
    SYS_Glob_t *g = reinterpret_cast<SYS_Glob_t *>(8);
    EXPECT_EQ(SYS_Glob("", &g), -1);
    EXPECT_EQ(errGetLastError(), 10);
    EXPECT_EQ(g, nullptr);
    EXPECT_EQ(SYS_Glob(nullptr, &g), -1);
    EXPECT_EQ(errGetLastError(), 10);
    EXPECT_EQ(SYS_Glob("*", nullptr), -1);
    EXPECT_EQ(errGetLastError(), 10);
    // g is null after the failed call above, so freeing it fails the same way as passing a null
    // pointer.
    EXPECT_EQ(SYS_GlobFree(&g), -1);
    EXPECT_EQ(errGetLastError(), 10);
    EXPECT_EQ(SYS_GlobFree(nullptr), -1);
}

using MappedDir = FileTest;

TEST_F(MappedDir, FilesOpenByRelativeName)
{
    put("data/top.txt", "top");
    put("data/sub/deep.txt", "deep\r\nline\n");
    // SYS_FilePackOpen also accepts a directory: its files open by names relative to it, with '/'
    // or '\\'.
    ASSERT_EQ(SYS_FilePackOpen("data"), 0);
    EXPECT_EQ(SYS_FilePackOpen("data"), 0);  // mapped once
    EXPECT_EQ(slurp("top.txt"), "top");
    EXPECT_EQ(slurp("sub/deep.txt"), "deep\r\nline\n");
    EXPECT_EQ(slurp("sub\\deep.txt"), "deep\r\nline\n");
    EXPECT_EQ(SYS_FileSize("sub/deep.txt"), 11);
    EXPECT_EQ(SYS_FileExist("Top.txt"), -1) << "names are case-sensitive";

    SYS_FILE_P f = SYS_FileOpen("sub/deep.txt", 0);
    ASSERT_NE(f, nullptr);
    char line[16];
    // The handle was opened without SYS_FILE_TEXT, yet SYS_FileGetStr drops the \r\n here as for
    // plain files.
    EXPECT_STREQ(SYS_FileGetStr(f, line, sizeof line), "deep");
    SYS_FileClose(f);

    put("data/later.txt", "x");
    EXPECT_EQ(SYS_FileExist("later.txt"), -1) << "the tree is read once";
}

TEST_F(MappedDir, TrailingSeparatorAndPlainFileFirst)
{
    put("data/a.txt", "mapped");
    ASSERT_EQ(SYS_FilePackOpen("data/"), 0);
    EXPECT_EQ(slurp("a.txt"), "mapped");
    put("a.txt", "plain");
    // Once a plain file of the same name exists in the working directory, it is read instead of
    // the mapped one.
    EXPECT_EQ(slurp("a.txt"), "plain");
}

TEST_F(MappedDir, LinkToAParentIsNotFollowed)
{
    put("data/sub/f.txt", "f");
    // up points back to data itself, so following it would repeat the tree without end; the file
    // link points outside data and is kept.
    std::filesystem::create_directory_symlink("..", "data/sub/up");
    put("elsewhere/g.txt", "g");
    std::filesystem::create_symlink("../../elsewhere/g.txt", "data/sub/g-link.txt");
    ASSERT_EQ(SYS_FilePackOpen("data"), 0);
    EXPECT_EQ(slurp("sub/f.txt"), "f");
    EXPECT_EQ(slurp("sub/g-link.txt"), "g") << "links to files are kept";
    EXPECT_EQ(SYS_FileExist("sub/up/sub/f.txt"), -1);
}

TEST_F(MappedDir, MissingDirectoryOrPack)
{
    EXPECT_EQ(SYS_FilePackOpen("nothing-here"), -1);
    // A missing pack sets code 1 but, unlike a failed SYS_FileOpen, calls no error callback.
    EXPECT_EQ(errGetLastError(), 1);
    EXPECT_TRUE(reported.empty()) << "a missing pack is not a file error";
    EXPECT_EQ(SYS_FilePackOpen(nullptr), -1);
    EXPECT_NE(errGetLastError(), 0);
}

// Mapped names stand before everything else for reading, and never take a write.
using MappedNames = FileTest;

TEST_F(MappedNames, ComeFirstForReadingAndFollowTheFolderAsItIsNow)
{
    put("a.frag", "plain");
    put("data/a.frag", "packed");
    ASSERT_EQ(SYS_FilePackOpen("data"), 0);
    put("work/a.frag", "working copy");
    put("src/b.ife", "named");
    ASSERT_EQ(SYS_FileMapDir("work"), 0);
    ASSERT_EQ(SYS_FileMapName("b.ife", "src/b.ife"), 0);
    // The mapped folder work wins over both the plain and the packed a.frag; b.ife is served
    // through its single-name mapping.
    EXPECT_EQ(slurp("a.frag"), "working copy");
    EXPECT_EQ(slurp("b.ife"), "named");
    EXPECT_EQ(SYS_FileSize("b.ife"), 5);
    put("work/later.txt", "later");
    EXPECT_EQ(slurp("later.txt"), "later") << "the folder is asked when the file is opened";
    char path[64];
    ASSERT_EQ(SYS_FileMapPath("b.ife", path, sizeof path), 0);
    EXPECT_STREQ(path, "src/b.ife");
    // src/b.ife needs 10 bytes with its terminator, so a 4-byte buffer is refused.
    EXPECT_EQ(SYS_FileMapPath("b.ife", path, 4), -1) << "too small";
    EXPECT_EQ(SYS_FileMapPath("none", path, sizeof path), -1);
}

TEST_F(MappedNames, NamesWithFoldersAndWritesPassBy)
{
    put("up.txt", "outside");
    put("work/sub/c.txt", "deep");
    ASSERT_EQ(SYS_FileMapDir("work"), 0);
    // Only bare names are looked up in a mapped folder: anything with a separator, and the names .
    // and .., is not mapped.
    for (const char *name : {"../up.txt", "sub/c.txt", "sub\\c.txt", "..", "."}) {
        char path[64];
        EXPECT_EQ(SYS_FileMapPath(name, path, sizeof path), -1) << name;
    }
    put("work/w.txt", "source");
    // A write opens the plain name in the working directory even though work holds a file of that
    // name.
    SYS_FILE_P f = SYS_FileOpen("w.txt", SYS_FILE_WRITE);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(SYS_FilePutStr(f, "written"), 0);
    SYS_FileClose(f);
    EXPECT_EQ(ReadFile("work/w.txt"), "source") << "the working copy is not overwritten";
    EXPECT_EQ(ReadFile("w.txt"), "written");
    EXPECT_EQ(SYS_FileMapDir("no-such-folder"), -1);
    EXPECT_EQ(SYS_FileMapName("", "x"), -1);
}

// The size of an open handle is the size of what it reads, whichever backend serves it: a
// compressed pack entry reports its unpacked size, not the bytes it takes in the pack.
using HandleSize = FileTest;

TEST_F(HandleSize, EveryBackend)
{
    const std::string text(300, 'z');
    put("plain.txt", "plain text");
    put("mapped/sub/in-dir.txt", "mapped");
    // The pack holds one entry stored as is, one compressed entry of 300 bytes and one empty
    // entry.
    writeBytes("p.dat", buildPack({{"stored.txt", toBytes("stored entry"), false},
                                   {"packed.txt", toBytes(text), true},
                                   {"empty.txt", {}, false}})
                            .bytes);
    ASSERT_EQ(SYS_FilePackOpen("mapped"), 0);
    ASSERT_EQ(SYS_FilePackOpen("p.dat"), 0);
    // Counted after both opens, so each case must add exactly one handle for f.
    int handles = SYS_FileOpenCount();  // the pack keeps its own
    struct Case {
        const char *name;
        int size;
    } cases[] = {
        {"plain.txt", 10},      // plain file
        {"sub/in-dir.txt", 6},  // mapped directory
        {"stored.txt", 12},     // pack entry stored as is
        {"packed.txt", 300},    // compressed pack entry
        {"empty.txt", 0},
    };
    for (const Case &c : cases) {
        SYS_FILE_P f = SYS_FileOpen(c.name, 0);
        ASSERT_NE(f, nullptr) << c.name;
        char buf[16];
        SYS_FileRead(f, buf, sizeof buf);  // the position does not matter
        // A code set beforehand must be gone after SYS_FileHandleSize, so a successful call leaves
        // no last error.
        errSetLastError(SYS_ERR_NOTFOUND);
        EXPECT_EQ(SYS_FileHandleSize(f), c.size) << c.name;
        EXPECT_EQ(errGetLastError(), 0) << c.name;
        // slurp opens and closes a second handle; its byte count must equal the reported size, and
        // the open count then shows it was closed.
        EXPECT_EQ(SYS_FileHandleSize(f), int(slurp(c.name).size())) << c.name;
        EXPECT_EQ(SYS_FileOpenCount(), handles + 1) << c.name;
        SYS_FileClose(f);
    }
    EXPECT_EQ(SYS_FileOpenCount(), handles);
}

}  // namespace

namespace {

using FileLog = FileTest;

std::string logOfARun(std::vector<std::string> args)
{
    // argv[0] is the program name; the C strings point into args, which outlives the SYS_BaseInit
    // call.
    args.insert(args.begin(), "prog");
    std::vector<const char *> argv;
    for (const std::string &s : args)
        argv.push_back(s.c_str());
    SYS_BaseInit(nullptr, int(argv.size()), argv.data(), nullptr);
    FileTest::put("m/in-dir.txt", "d");
    writeBytes("p.dat", buildPack({{"in-pack.txt", toBytes("p"), true}}).bytes);
    SYS_FilePackOpen("m");
    SYS_FilePackOpen("p.dat");
    // One file from the mapped directory and one from the pack, each opened and closed at once, so
    // each backend has something to log; the log is read only after SYS_BaseDone.
    SYS_FileClose(SYS_FileOpen("in-dir.txt", 0));
    SYS_FileClose(SYS_FileOpen("in-pack.txt", 0));
    SYS_BaseDone();
    return ReadFile("files.log");
}

TEST_F(FileLog, DetailLinesOnlyWithTheirSwitch)
{
    std::string log = logOfARun({"-v", "-debug-file", "-debug-log", "files.log"});
    for (const char *want : {"[file][", "opening in-pack.txt...\n", "[file-dir][", "open new pack: m\n",
                             "[SYS_FileOpen_dir] open : in-dir.txt -> m/in-dir.txt\n", "[file-pack][",
                             " - number of entries: 1\n", "    - in-pack.txt\n", "[file-regularfile]["})
        EXPECT_NE(log.find(want), std::string::npos) << want << "\n" << log;

    log = logOfARun({"-v", "-debug-log", "files.log"});
    // With -v and a log file but no -debug-file, no line carries a file tag.
    EXPECT_EQ(log.find("[file"), std::string::npos) << log;
}

}  // namespace
