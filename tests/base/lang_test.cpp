/*
 * Tests the reader for phrase files, which turns text into a linked list of id and value items.
 * Load writes the text to a file in a scratch directory, opens it through the file layer and
 * passes it to SYS_LangRead. Items walks the resulting list into pairs and also checks each item's
 * stored crc against a CRC-32 of its id. LineRules covers how single lines parse, Lookup covers
 * SYS_LangGetPhrase, and SetFile covers loading by a name resolved against the executable's
 * folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/file.h"
#include "base_run.h"
#include "scratch_dir.h"
#include "base/lang.h"
#include "base/list.h"
#include "base/z.h"

namespace {

using Phrases = std::vector<std::pair<std::string, std::string>>;

struct LangFile : ::testing::Test {
    // Declared before run, so it is constructed first and destroyed last, after BaseRun has
    // finished.
    ScratchDir tmp{ScratchDir::Enter};
    BaseRun run;

    // The phrase list of a file holding text, read through the file layer.
    static SYS_List_t *Load(const std::string &text)
    {
        // The temporary stream is destroyed at the end of this statement, so the text is flushed
        // and closed before the file layer opens it. Binary mode writes the bytes unchanged, so
        // the CR case really contains a carriage return.
        std::ofstream("p.txt", std::ios::binary) << text;
        SYS_FILE_P f = SYS_FileOpen("p.txt", SYS_FILE_TEXT);
        // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_NE(f, nullptr);
        SYS_List_t *list = SYS_LangRead(f);
        SYS_FileClose(f);
        return list;
    }

    static Phrases Items(SYS_List_t *list)
    {
        Phrases out;
        for (SYS_List_t *l = list; l; l = l->next) {
            const SYS_Lang_t *item = static_cast<const SYS_Lang_t *>(l->data);
            size_t n = strlen(item->id);
            // An empty id must carry crc 0 rather than a computed CRC. For example, the "=
            // \"anonymous\"" line yields id "" and crc 0.
            EXPECT_EQ(item->crc, n ? SYS_ZCrc32(item->id, uint32_t(n)) : 0u) << item->id;
            out.emplace_back(item->id, item->value);
        }
        return out;
    }
};

}  // namespace

TEST_F(LangFile, LineRules)
{
    const std::string id63(63, 'I'), id64(64, 'I');
    struct Case {
        std::string text;
        Phrases expect;
    };
    // The cases show these rules. The value is the text after the first quote, up to a closing
    // quote, '=', '#' or the end of the line, with the CR dropped. An unquoted value or a missing
    // '=' keeps the id with an empty value. Duplicate ids are kept in file order. A 63-character
    // id fits, but a 64-character id drops its line.
    const Case cases[] = {
        {"WELCOME=\"Hi\" # greeting\n", {{"WELCOME", "Hi"}}},
        {"  NAME   = \"three word phrase\"\n", {{"NAME", "three word phrase"}}},
        {"# only a comment\n\n     \n", {}},
        {"EQ = \"a=b\"\n", {{"EQ", "a"}}},
        {"HASH = \"a#b\"\n", {{"HASH", "a"}}},
        {"LONELY words here\n", {{"LONELY", ""}}},
        {"PLAIN = unquoted\n", {{"PLAIN", ""}}},
        {"OPEN = \"no end\n", {{"OPEN", "no end"}}},
        {"= \"anonymous\"\n", {{"", "anonymous"}}},
        {"CR = \"x\"\r\n", {{"CR", "x"}}},
        {"A=\"1\"\nB=\"2\"\nA=\"3\"\n", {{"A", "1"}, {"B", "2"}, {"A", "3"}}},
        {id63 + "=\"x\"\n", {{id63, "x"}}},
        {id64 + "=\"x\"\nNEXT=\"y\"\n", {{"NEXT", "y"}}},  // an id too long for its buffer skips its line
        {id64 + "\n", {}},
        {"PAD" + std::string(70, ' ') + "= \"x\"\n", {{"PAD", "x"}}},  // spaces are not part of the id
    };
    for (const Case &c : cases) {
        SYS_List_t *list = Load(c.text);
        // Malformed lines are skipped or get empty values; they never set an error.
        EXPECT_EQ(errGetLastError(), 0) << c.text;
        EXPECT_EQ(Items(list), c.expect) << c.text;
        // A file with no phrases yields null, and SYS_LangDestroy(nullptr) is an argument error,
        // so only real lists are destroyed.
        if (list) {
            EXPECT_EQ(SYS_LangDestroy(list), 0);
        }
    }
}

TEST_F(LangFile, Lookup)
{
    // This guards the premise: if the two ids did not share a CRC-32, the collision cases below
    // would prove nothing.
    ASSERT_EQ(SYS_ZCrc32("plumless", 8), SYS_ZCrc32("buckeroo", 8));  // two ids with one CRC-32
    // A appears twice, and the lookup must return "1", the first one in file order.
    SYS_List_t *list = Load("A=\"1\"\nB=\"2\"\nA=\"3\"\nplumless=\"first\"\nbuckeroo=\"second\"\nEMPTY=\"\"\n");
    ASSERT_NE(list, nullptr);
    struct Case {
        const char *id;
        const char *phrase;  // null: the id itself comes back
    };
    const Case cases[] = {
        {"A", "1"},    {"B", "2"},     {"plumless", "first"}, {"buckeroo", "second"},
        {"EMPTY", ""}, {"C", nullptr}, {"a", nullptr},        {"", nullptr},
    };
    for (const Case &c : cases) {
        // Matching is by exact id. "a" does not find "A", and the colliding ids still find their
        // own phrases.
        const char *got = SYS_LangGetPhrase(list, c.id);
        if (c.phrase)
            EXPECT_STREQ(got, c.phrase) << c.id;
        else
            EXPECT_EQ(got, c.id) << c.id;  // the very pointer passed in
        // A miss is not an error; only a null argument is.
        EXPECT_EQ(errGetLastError(), 0) << c.id;
    }
    // A null list returns null and sets SYS_ERR_ARG, unlike a miss, which returns the id itself.
    EXPECT_EQ(SYS_LangGetPhrase(nullptr, "A"), nullptr);
    EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
    EXPECT_EQ(SYS_LangGetPhrase(list, nullptr), nullptr);
    EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
    EXPECT_EQ(SYS_LangDestroy(list), 0);
}

// Files are named relative to the program's folder.
TEST_F(LangFile, SetFile)
{
    // Files are written beside the test binary, so the pid keeps concurrent runs from using the
    // same names.
    const std::string stem = "lang_test_" + std::to_string(getpid());
    const std::filesystem::path prog = std::filesystem::canonical("/proc/self/exe").parent_path();
    std::ofstream(prog / (stem + ".txt")) << "HELLO = \"Hallo\"\n";
    std::ofstream(prog / (stem + ".none")) << "# nothing but a comment\n";
    // A directory under the name exists but cannot be read as a file, which gives SYS_ERR_OPEN
    // rather than SYS_ERR_NOTFOUND.
    std::filesystem::create_directory(prog / (stem + ".dir"));

    SYS_List_t *list = SYS_LangSetFile((stem + ".txt").c_str());
    EXPECT_EQ(errGetLastError(), 0);
    EXPECT_EQ(Items(list), (Phrases{{"HELLO", "Hallo"}}));
    EXPECT_EQ(SYS_LangDestroy(list), 0);
    // A count of zero shows the file was closed after reading.
    EXPECT_EQ(SYS_FileOpenCount(), 0);

    struct Case {
        std::string name;
        int error;
    };
    const Case cases[] = {
        {stem + ".none", 0},  // no phrases: an empty list, no error
        {stem + ".missing", SYS_ERR_NOTFOUND},
        {stem + ".dir", SYS_ERR_OPEN},
    };
    for (const Case &c : cases) {
        // The .none file returns null too, but with error 0, so callers must use the error to tell
        // an empty file from a failure.
        EXPECT_EQ(SYS_LangSetFile(c.name.c_str()), nullptr) << c.name;
        EXPECT_EQ(errGetLastError(), c.error) << c.name;
        EXPECT_EQ(SYS_FileOpenCount(), 0) << c.name;
    }
    EXPECT_EQ(SYS_LangSetFile(nullptr), nullptr);
    EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
    EXPECT_EQ(SYS_LangDestroy(nullptr), -1);
    EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);

    // These files lie outside the scratch directory. Only EXPECTs come before this point, so the
    // removals run even when a check fails.
    std::filesystem::remove(prog / (stem + ".txt"));
    std::filesystem::remove(prog / (stem + ".none"));
    std::filesystem::remove(prog / (stem + ".dir"));
}
