// The orv_pack tool against the reader: what it writes reads back byte for byte.
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "file_fixture.h"
#include "pack_builder.h"
#include "read_file.h"

namespace {

using Packer = FileTest;

// Drives the orv_pack command-line tool through std::system and checks its packs with the reader's
// SYS_FilePackOpen and the fixture's slurp. Cases cover creating from a list file or a directory
// tree, list, extract and cat. Stored entries must appear raw, paths that would leave the output
// folder are skipped, and bad lists or arguments are refused without leaving a pack. run returns
// the tool's exit code, or -1 if it did not exit normally, and keeps stdout in last.out for the
// listing and cat checks.
int run(const std::string &args)
{
    int st = std::system((std::string(ORV_PACK) + " " + args + " 2>/dev/null >last.out").c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

struct Source {
    std::string name;  // in the pack
    std::string path;  // on disk
    std::string content;
    bool store;
};

// The sources cover CRLF text, a stored entry, a name with a space, a backslash path, an empty
// name and empty content.
const std::vector<Source> kSources = {
    {"readme.txt", "src/readme.txt", "hello\r\nworld\n", false},
    {"music.ogg", "src/music.ogg", std::string(3000, 'm'), true},
    {"with space.txt", "src/with space.txt", std::string(10000, 'w'), false},
    {"gfx\\logo.tga", "src/gfx/logo.tga", "logo", false},
    {"", "src/nameless", "no name", false},
    {"empty", "src/empty", "", false},
};

void writeList(const std::vector<Source> &srcs, const char *path)
{
    // Each line is name|path with an optional |store. The comment line and blank line at the top
    // must be skipped by the tool.
    std::ofstream list(path);
    list << "# test content\n\n";
    for (const Source &s : srcs)
        list << s.name << "|" << s.path << (s.store ? "|store" : "") << "\n";
}

TEST_F(Packer, RoundTripThroughTheReader)
{
    for (const Source &s : kSources)
        put(s.path, s.content);
    writeList(kSources, "list.txt");
    ASSERT_EQ(run("create t.dat -l list.txt"), 0);
    ASSERT_EQ(run("create t2.dat -l list.txt"), 0);
    // Two creates from the same list must produce identical bytes.
    EXPECT_EQ(ReadFile("t.dat"), ReadFile("t2.dat")) << "same input, same bytes";

    ASSERT_EQ(SYS_FilePackOpen("t.dat"), 0);
    for (const Source &s : kSources)
        EXPECT_EQ(slurp(s.name.c_str()), s.content) << s.name;

    // Stored entries are kept as they are: their bytes appear in the pack.
    EXPECT_NE(ReadFile("t.dat").find(std::string(3000, 'm')), std::string::npos);
    // The 10000 'w' entry is not stored, so it must not appear as a raw run in the pack.
    EXPECT_EQ(ReadFile("t.dat").find(std::string(10000, 'w')), std::string::npos);

    ASSERT_EQ(run("list t.dat"), 0);
    std::string listing = ReadFile("last.out");
    EXPECT_NE(listing.find("with space.txt"), std::string::npos);
    EXPECT_NE(listing.find("gfx\\logo.tga"), std::string::npos);
}

TEST_F(Packer, TreeStoreGlobAndExtract)
{
    put("tree/a.txt", "a");
    put("tree/sub/b.ogg", std::string(500, 'b'));
    put("tree/sub/c d.txt", "c d");
    // --store takes a glob, so only the .ogg appears raw. Entry names are relative to the tree
    // with '/' separators, as the slurp calls show.
    ASSERT_EQ(run("create --store '*.ogg' t.dat -d tree"), 0);
    ASSERT_EQ(SYS_FilePackOpen("t.dat"), 0);
    EXPECT_EQ(slurp("a.txt"), "a");
    EXPECT_EQ(slurp("sub/c d.txt"), "c d");
    EXPECT_NE(ReadFile("t.dat").find(std::string(500, 'b')), std::string::npos);

    ASSERT_EQ(run("extract t.dat out"), 0);
    EXPECT_EQ(ReadFile("out/a.txt"), "a");
    EXPECT_EQ(ReadFile("out/sub/b.ogg"), std::string(500, 'b'));
    EXPECT_EQ(ReadFile("out/sub/c d.txt"), "c d");
    ASSERT_EQ(run("cat t.dat sub/b.ogg"), 0);
    EXPECT_EQ(ReadFile("last.out"), std::string(500, 'b'));
}

TEST_F(Packer, ExtractStaysInsideTheOutputDirectory)
{
    put("in.txt", "x");
    writeList({{"../escaped.txt", "in.txt", "x", false},
               {"/abs.txt", "in.txt", "x", false},
               {"ok\\inside.txt", "in.txt", "x", false}},
              "list.txt");
    ASSERT_EQ(run("create t.dat -l list.txt"), 0);
    // The exit code is 1 when any entry is skipped. The valid entry is still extracted, with its
    // backslash turned into a directory.
    EXPECT_EQ(run("extract t.dat out"), 1) << "skipped entries are reported";
    EXPECT_FALSE(std::filesystem::exists("escaped.txt"));
    EXPECT_FALSE(std::filesystem::exists("/abs.txt"));
    EXPECT_EQ(ReadFile("out/ok/inside.txt"), "x");
}

TEST_F(Packer, RefusesBadInput)
{
    put("a.txt", "a");
    writeList({{"same", "a.txt", "a", false}, {"same", "a.txt", "a", false}}, "dup.txt");
    put("empty.txt", "# nothing\n");
    put("nobar.txt", "just a name\n");
    writeList({{"gone", "missing.txt", "", false}}, "missing.txt.list");
    // Expected codes: 1 for bad list contents (duplicate name, no entries, a line without '|', a
    // missing source file) and 2 for bad usage (no source given, unknown command). No case may
    // leave t.dat behind.
    struct Case {
        const char *args;
        int rc;
    } cases[] = {
        {"create t.dat -l dup.txt", 1},
        {"create t.dat -l empty.txt", 1},
        {"create t.dat -l nobar.txt", 1},
        {"create t.dat -l missing.txt.list", 1},
        {"create t.dat", 2},
        {"frobnicate t.dat", 2},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(run(c.args), c.rc) << c.args;
        EXPECT_FALSE(std::filesystem::exists("t.dat")) << c.args;
    }
    // A 12-byte file that both list and extract must reject with code 1.
    writeBytes("bad.dat", toBytes("QVPK\1\0\0\0\xff\0\0\0"));
    EXPECT_EQ(run("list bad.dat"), 1);
    EXPECT_EQ(run("extract bad.dat out"), 1);
}

}  // namespace
