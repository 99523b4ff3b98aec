// The pack backend: reading entries, search order, and refusing broken packs.
#include "base/mem.h"
#include "file_fixture.h"
#include "pack_builder.h"

namespace {

using Pack = FileTest;

// The boolean in each item chooses between a stored and a compressed entry. Together the items
// cover a nameless entry, a name with a space, both path separators, an empty entry and a
// 5000-byte run that compresses well.
const std::vector<PackItem> kItems = {
    {"plain.txt", toBytes("stored text\n"), false},
    {"zipped.txt", toBytes("one\r\ntwo\n\nthree"), true},
    {"", toBytes("nameless"), false},
    {"with space.bin", toBytes(std::string(5000, 's')), true},
    {"gfx\\logo.tga", toBytes("tga"), true},
    {"sky/top.tga", toBytes("top"), false},
    {"empty", {}, false},
    {"four", toBytes("1234"), false},
};

// Every entry must read back byte for byte, report its exact size and exist. Lookup is
// case-sensitive, so "Plain.txt" gives -1 even though "plain.txt" is in the pack.
TEST_F(Pack, EveryEntryReadsBack)
{
    writeBytes("t.dat", buildPack(kItems).bytes);
    ASSERT_EQ(SYS_FilePackOpen("t.dat"), 0);
    for (const PackItem &it : kItems) {
        EXPECT_EQ(slurp(it.name.c_str()), std::string(it.data.begin(), it.data.end())) << it.name;
        EXPECT_EQ(SYS_FileSize(it.name.c_str()), int(it.data.size())) << it.name;
        EXPECT_EQ(SYS_FileExist(it.name.c_str()), 0) << it.name;
    }
    EXPECT_EQ(SYS_FileExist("Plain.txt"), -1);
    // Either separator finds an entry stored with the other.
    EXPECT_EQ(slurp("gfx/logo.tga"), "tga");
    // The size lookup also accepts the other separator, not only the read.
    EXPECT_EQ(SYS_FileSize("gfx/logo.tga"), 3);
    EXPECT_EQ(slurp("sky\\top.tga"), "top");
    // SYS_FindPack gives a non-null result for a name held in an open pack and null for a name no
    // pack holds.
    EXPECT_NE(SYS_FindPack("zipped.txt"), nullptr);
    EXPECT_EQ(SYS_FindPack("nope"), nullptr);
    // `reported` is the fixture's list of error reports; none may appear while every read
    // succeeds.
    EXPECT_TRUE(reported.empty());
}

// Every entry, stored or compressed, empty or not, and a plain file beside the pack, read whole into
// one block with a terminator past the data, the file closed; a null handle is refused.
TEST_F(Pack, EveryEntryReadsWholeIntoOneBlock)
{
    writeBytes("t.dat", buildPack(kItems).bytes);
    ASSERT_EQ(SYS_FilePackOpen("t.dat"), 0);
    put("beside.txt", "plain file");
    std::vector<PackItem> all = kItems;
    all.push_back({"beside.txt", toBytes("plain file"), false});
    // The handle count is taken before the loop. After each SYS_FileReadAll it must be unchanged,
    // which shows the reader closed the handle it was given, whether it came from the pack or from
    // the plain file.
    const int handles = SYS_FileOpenCount();
    for (const PackItem &it : all) {
        SYS_FILE_P f = SYS_FileOpen(it.name.c_str(), 0);
        ASSERT_NE(f, nullptr) << it.name;
        int size = -1;
        char *block = static_cast<char *>(SYS_FileReadAll(f, &size, "test"));
        ASSERT_NE(block, nullptr) << it.name;
        EXPECT_EQ(SYS_FileOpenCount(), handles) << it.name << ": the reader closes the file";
        EXPECT_EQ(std::string(block, size_t(size)), std::string(it.data.begin(), it.data.end())) << it.name;
        // The terminator sits one byte past the data. It must be there even for the empty entry,
        // where size is 0 and block[0] is the terminator itself.
        EXPECT_EQ(block[size], 0) << it.name;
        SYS_MemFree(&block);
    }
    // size starts at 5 so the check below can see the null-handle path set it to 0.
    int size = 5;
    EXPECT_EQ(SYS_FileReadAll(nullptr, &size, "test"), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
    EXPECT_TRUE(reported.empty());
}

TEST_F(Pack, LinesSeekTellAndEof)
{
    writeBytes("t.dat", buildPack(kItems).bytes);
    ASSERT_EQ(SYS_FilePackOpen("t.dat"), 0);
    // "zipped.txt" holds 15 bytes, offsets 0 to 14: "one" (0-2), CR LF (3-4), "two" (5-7), LF (8),
    // LF (9), "three" (10-14).
    SYS_FILE_P f = SYS_FileOpen("zipped.txt", 0);
    ASSERT_NE(f, nullptr);
    char line[16];
    // Same lines as a plain file gives: line ends removed, blank lines kept, last line without LF.
    const char *want[] = {"one", "two", "", "three"};
    for (const char *w : want) {
        ASSERT_NE(SYS_FileGetStr(f, line, sizeof line), nullptr) << w;
        EXPECT_STREQ(line, w);
    }
    // After the last line another read gives null, and only then does EOF report 1.
    EXPECT_EQ(SYS_FileGetStr(f, line, sizeof line), nullptr);
    EXPECT_EQ(SYS_FileEOF(f), 1);

    // Seeking back inside the data clears EOF. From offset 2 the only character before the CR LF
    // at offset 3 is 'e', and the 3-byte buffer returns just that.
    EXPECT_EQ(SYS_FileSeek(f, 2), 0);
    EXPECT_EQ(SYS_FileTell(f), 2);
    EXPECT_EQ(SYS_FileEOF(f), 0);
    char small[3];
    EXPECT_STREQ(SYS_FileGetStr(f, small, sizeof small), "e") << "at most size - 1 characters";
    // Offset 15 equals the size and counts as end of file. Offset 99 is accepted but clamps to 14,
    // as the next check expects.
    EXPECT_EQ(SYS_FileSeek(f, 15), 0);
    EXPECT_EQ(SYS_FileEOF(f), 1);
    EXPECT_EQ(SYS_FileSeek(f, 99), 0);
    EXPECT_EQ(SYS_FileTell(f), 14) << "past the end lands on the last byte";
    // A negative offset is refused with -1 and code 10.
    EXPECT_EQ(SYS_FileSeek(f, -1), -1);
    EXPECT_EQ(errGetLastError(), 10);
    SYS_FileClose(f);

    f = SYS_FileOpen("four", 0);
    ASSERT_NE(f, nullptr);
    char buf[10];
    // "four" holds 4 bytes, so asking for 10 yields 4, and the next read yields 0.
    EXPECT_EQ(SYS_FileRead(f, buf, 10), 4);
    EXPECT_EQ(SYS_FileRead(f, buf, 10), 0);
    // A pack entry is read-only. Both the string write and the block write fail with -1 and code
    // 11.
    EXPECT_EQ(SYS_FilePutStr(f, "x"), -1);
    EXPECT_EQ(errGetLastError(), 11);
    EXPECT_EQ(SYS_FileWrite(f, buf, 1), -1);
    EXPECT_EQ(errGetLastError(), 11);
    SYS_FileClose(f);
}

// An empty entry behaves like end of file from the start. Read gives 0 and GetStr gives null, the
// last error stays 0, and EOF is already 1.
TEST_F(Pack, EmptyEntryReadsAsEmpty)
{
    writeBytes("t.dat", buildPack(kItems).bytes);
    ASSERT_EQ(SYS_FilePackOpen("t.dat"), 0);
    SYS_FILE_P f = SYS_FileOpen("empty", 0);
    ASSERT_NE(f, nullptr);
    char buf[4];
    EXPECT_EQ(SYS_FileRead(f, buf, 4), 0);
    EXPECT_EQ(errGetLastError(), 0);
    EXPECT_EQ(SYS_FileGetStr(f, buf, 4), nullptr);
    EXPECT_EQ(errGetLastError(), 0);
    EXPECT_EQ(SYS_FileEOF(f), 1);
    SYS_FileClose(f);
    EXPECT_EQ(SYS_FileSize("empty"), 0);
}

// Each handle keeps its own position. Handle a has read "one" (position 3); opening and closing b
// on the same entry must not move it, so a continues with CR LF 't'.
TEST_F(Pack, TwoHandlesKeepTheirOwnPosition)
{
    writeBytes("t.dat", buildPack(kItems).bytes);
    ASSERT_EQ(SYS_FilePackOpen("t.dat"), 0);
    SYS_FILE_P a = SYS_FileOpen("zipped.txt", 0);
    char buf[4] = {};
    ASSERT_EQ(SYS_FileRead(a, buf, 3), 3);
    SYS_FILE_P b = SYS_FileOpen("zipped.txt", 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SYS_FileTell(a), 3);
    SYS_FileClose(b);
    EXPECT_EQ(SYS_FileRead(a, buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "\r\nt");
    SYS_FileClose(a);
    EXPECT_EQ(slurp("zipped.txt"), "one\r\ntwo\n\nthree") << "data is loaded again after the last close";
}

// Later packs take precedence over earlier ones, but the earlier pack still serves names the later
// one lacks ("b.txt").
TEST_F(Pack, SearchOrder)
{
    writeBytes("old.dat", buildPack({{"a.txt", toBytes("old"), true}, {"b.txt", toBytes("old b"), false}}).bytes);
    writeBytes("new.dat", buildPack({{"a.txt", toBytes("new"), false}}).bytes);
    ASSERT_EQ(SYS_FilePackOpen("old.dat"), 0);
    ASSERT_EQ(SYS_FilePackOpen("new.dat"), 0);
    EXPECT_EQ(slurp("a.txt"), "new") << "the later pack wins";
    EXPECT_EQ(slurp("b.txt"), "old b");

    put("m/b.txt", "mapped b");
    // Passing a directory to SYS_FilePackOpen maps it. Its file shadows the same name in both
    // packs.
    ASSERT_EQ(SYS_FilePackOpen("m"), 0);
    EXPECT_EQ(slurp("b.txt"), "mapped b") << "a mapped directory comes before packs";

    put("a.txt", "plain");
    // A file in the working directory beats the mapped directory and every pack.
    EXPECT_EQ(slurp("a.txt"), "plain") << "a plain file comes first";
    // The size also comes from the plain file: 5 bytes for "plain", not 3 for the pack's "new".
    EXPECT_EQ(SYS_FileSize("a.txt"), 5);
}

// Opening a name that exists only in a pack, for write or for append, fails with code 11 and
// exactly one report naming the entry. No file of that name is created on disk.
TEST_F(Pack, PackOnlyNameCannotBeWritten)
{
    writeBytes("t.dat", buildPack(kItems).bytes);
    ASSERT_EQ(SYS_FilePackOpen("t.dat"), 0);
    for (int kind : {SYS_FILE_WRITE, SYS_FILE_APPEND}) {
        reported.clear();
        EXPECT_EQ(SYS_FileOpen("four", kind), nullptr);
        EXPECT_EQ(errGetLastError(), 11);
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0].name, "four");
    }
    EXPECT_FALSE(std::filesystem::exists("four"));
}

// Once "m" is mapped, the bare name "inner.dat" is found inside it. Pack opening therefore goes
// through the same lookup as file reads.
TEST_F(Pack, PackInsideAMappedDirectory)
{
    std::filesystem::create_directory("m");
    writeBytes("m/inner.dat", buildPack({{"x", toBytes("inner"), true}}).bytes);
    ASSERT_EQ(SYS_FilePackOpen("m"), 0);
    ASSERT_EQ(SYS_FilePackOpen("inner.dat"), 0);
    EXPECT_EQ(slurp("x"), "inner");
}

// A broken pack is refused as a whole: its code, no callback, and none of its names visible.
TEST_F(Pack, BrokenPacksAreRefused)
{
    // Entry "a" is stored and "b" is compressed. The edits below show the header layout: magic in
    // bytes 0-3, entry count at 4, catalogue offset at 8. At the catalogue offset sit the
    // uncompressed size and then the stream length, followed by a ZB_HEADER_SIZE block header.
    PackBytes good = buildPack({{"a", toBytes("alpha"), false}, {"b", toBytes("bravo bravo"), true}});
    const size_t cat_off = pkGet32(good.bytes.data() + 8);
    // edit damages a copy of the whole file. editCatalogue instead changes the uncompressed
    // catalogue and writes it back through setCatalogue, so a record can be broken while the
    // catalogue stream itself stays valid.
    auto edit = [&](auto change) {
        Bytes b = good.bytes;
        change(b);
        return b;
    };
    auto editCatalogue = [&](auto change) {
        Bytes b = good.bytes;
        Bytes cat = good.catalogue;
        change(cat);
        setCatalogue(b, cat);
        return b;
    };
    // The first record is PK_RECORD_SIZE bytes plus its one-byte name "a". In a record, offset 0
    // holds the size, offset 4 the entry offset and offset 9 a 16-bit name length.
    const size_t rec_b = PK_RECORD_SIZE + 1;  // second record in the catalogue
    // Codes expected by case: header and record faults give 12, damaged catalogue streams give 8,
    // and a catalogue offset exactly at the end of the file gives 5.
    struct Case {
        const char *what;
        Bytes bytes;
        int code;
    } cases[] = {
        {"bad magic", edit([](Bytes &b) { b[3] = 'X'; }), 12},
        {"shorter than a header", Bytes(good.bytes.begin(), good.bytes.begin() + 8), 12},
        {"empty file", Bytes{}, 12},
        {"catalogue beyond the end", edit([&](Bytes &b) { pkPut32(b.data() + 8, uint32_t(b.size() + 1)); }), 12},
        {"catalogue inside the header", edit([](Bytes &b) { pkPut32(b.data() + 8, 4); }), 12},
        {"catalogue offset at the end", edit([&](Bytes &b) { pkPut32(b.data() + 8, uint32_t(b.size())); }), 5},
        {"catalogue cut", edit([](Bytes &b) { b.resize(b.size() - 2); }), 8},
        {"catalogue not zlib", edit([&](Bytes &b) { b[cat_off + ZB_HEADER_SIZE] ^= 0x55; }), 8},
        {"catalogue stream length lies",
         edit([&](Bytes &b) { pkPut32(b.data() + cat_off + 4, pkGet32(b.data() + cat_off + 4) + 100); }), 8},
        {"catalogue huge uncompressed size", edit([&](Bytes &b) { pkPut32(b.data() + cat_off, 0x7FFFFFFF); }), 8},
        {"more entries than records", edit([](Bytes &b) { pkPut32(b.data() + 4, 3); }), 12},
        {"huge entry count", edit([](Bytes &b) { pkPut32(b.data() + 4, 0xFFFFFFFFu); }), 12},
        {"name runs past the catalogue", editCatalogue([&](Bytes &c) { pkPut16(c.data() + rec_b + 9, 2); }), 12},
        {"entry offset beyond the end", editCatalogue([&](Bytes &c) { pkPut32(c.data() + 4, 0x10000); }), 12},
        {"entry size beyond the end", editCatalogue([&](Bytes &c) { pkPut32(c.data(), 0xFFFFFFF0u); }), 12},
        {"compressed entry smaller than a block header",
         editCatalogue([&](Bytes &c) { pkPut32(c.data() + rec_b, 11); }), 12},
    };
    // Every case is written to the same file name. The refusal must be whole: -1, its code, no
    // report, and no name from the pack ("a") becomes visible.
    for (const Case &c : cases) {
        writeBytes("bad.dat", c.bytes);
        reported.clear();
        EXPECT_EQ(SYS_FilePackOpen("bad.dat"), -1) << c.what;
        EXPECT_EQ(errGetLastError(), c.code) << c.what;
        EXPECT_TRUE(reported.empty()) << c.what;
        EXPECT_EQ(SYS_FileExist("a"), -1) << c.what;
    }
    // The undamaged bytes still open under another name. This shows each case fails only through
    // its own edit and that the refusals left the backend usable.
    writeBytes("good.dat", good.bytes);
    ASSERT_EQ(SYS_FilePackOpen("good.dat"), 0);
    EXPECT_EQ(slurp("b"), "bravo bravo");
}

// An entry whose data cannot be loaded fails at open, with its name, instead of reading as empty.
TEST_F(Pack, BrokenEntryFailsAtOpen)
{
    // 2001 bytes, compressed in all five entries. In a compressed entry's block header, offset 0
    // holds the uncompressed size and offset 4 the stream length.
    Bytes text = toBytes(std::string(2000, 'z') + "!");
    PackBytes p = buildPack(
        {{"cut", text, true}, {"liar", text, true}, {"huge", text, true}, {"short", text, true}, {"ok", text, true}});
    // at(i) points at the block header of entry i, using the positions buildPack recorded in
    // data_at.
    auto at = [&](int i) { return p.bytes.data() + p.data_at[size_t(i)]; };
    pkPut32(at(0) + 4, pkGet32(at(0) + 4) - 4);  // stream ends early
    pkPut32(at(1) + 4, pkGet32(at(1) + 4) + 4);  // stream runs into the next entry
    pkPut32(at(2), 0xFFFFFF00u);                 // impossible uncompressed size
    pkPut32(at(3), uint32_t(text.size() + 1));   // stream gives fewer bytes than claimed
    writeBytes("t.dat", p.bytes);
    // The catalogue is intact, so the pack opens. Each damaged entry fails only at SYS_FileOpen,
    // with code 8 and one report carrying its name.
    ASSERT_EQ(SYS_FilePackOpen("t.dat"), 0);
    for (const char *name : {"cut", "liar", "huge", "short"}) {
        reported.clear();
        EXPECT_EQ(SYS_FileOpen(name, 0), nullptr) << name;
        EXPECT_EQ(errGetLastError(), 8) << name;
        ASSERT_EQ(reported.size(), 1u) << name;
        EXPECT_EQ(reported[0].name, name);
    }
    // The undamaged entry beside the broken ones still reads in full.
    EXPECT_EQ(slurp("ok"), std::string(text.begin(), text.end()));
}

}  // namespace
