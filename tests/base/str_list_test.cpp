/*
 * Exercises the base string helpers and the doubly linked list with table-driven cases: in-place
 * trimming and case changes, field cutting, allocating replacement, percent encoding, and list
 * insertion and deletion. Tests that allocate run inside a BaseRun and compare SYS_MemBlocks
 * before and after, so any block a helper leaves behind shows as a count mismatch. Null or invalid
 * arguments are expected to give null or -1, and some cases also check that SYS_ERR_ARG is set.
 */
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "base/error.h"
#include "base/list.h"
#include "base/mem.h"
#include "base/str.h"
#include "base_run.h"

TEST(Str, InPlace)
{
    struct Case {
        const char *in;
        char *(*op)(char *);
        const char *out;
    };
    // The tab case expects SYS_Trim to strip spaces only, so a leading tab stays. The case-change
    // cases carry a byte above 0x7F that must come out unchanged, so only ASCII letters change
    // case.
    const Case cases[] = {
        {"  a b  ", SYS_TrimLeft, "a b  "},
        {"  a b  ", SYS_Trim, "a b"},
        {"\ta ", SYS_Trim, "\ta"},
        {"    ", SYS_Trim, ""},
        {"", SYS_Trim, ""},
        {"AbC-\xC9z", SYS_StrLwr, "abc-\xC9z"},
        {"AbC-\xE9z", SYS_StrUpr, "ABC-\xE9Z"},
    };
    for (const Case &c : cases) {
        // Every input is copied here with an unchecked strcpy, so each case string must fit in 32
        // bytes with its terminator.
        char buf[32];
        strcpy(buf, c.in);
        EXPECT_STREQ(c.op(buf), c.out) << c.in;
    }
    char s[] = "a#b#c";
    // Swapping the separator for 0 ends the string at the first '#', so only the first field is
    // left.
    EXPECT_STREQ(SYS_StrSwap(s, '#', 0), "a");
    char t[] = "a#b#c";
    EXPECT_STREQ(SYS_StrSwap(t, '#', '/'), "a/b/c");
    EXPECT_EQ(SYS_StrSwap(nullptr, 'a', 'b'), nullptr);
    EXPECT_EQ(SYS_Trim(nullptr), nullptr);
}

TEST(Str, Fields)
{
    struct Case {
        const char *in;
        char sep;
        int num;
        const char *out;
    };
    // Fields count from 0. An index past the last field, or a negative one, gives an empty string.
    // Two adjacent separators enclose an empty field, so "a,,b" field 1 is "".
    const Case cases[] = {
        {"x=1=2", '=', 0, "x"}, {"x=1=2", '=', 1, "1"}, {"x=1=2", '=', 2, "2"},
        {"x=1=2", '=', 3, ""},  {"a,,b", ',', 1, ""},   {"a,,b", ',', 2, "b"},
        {"", ',', 0, ""},       {"abc", ',', 0, "abc"}, {"abc", ',', -1, ""},
    };
    for (const Case &c : cases) {
        char out[32];
        EXPECT_STREQ(SYS_Cut(c.in, out, c.sep, c.num), c.out) << c.in << " " << c.num;
        char same[32];
        strcpy(same, c.in);
        // The same buffer is passed as input and output, so SYS_Cut must give the same result when
        // the two overlap.
        EXPECT_STREQ(SYS_Cut(same, same, c.sep, c.num), c.out);
    }
    char out[8];
    EXPECT_EQ(SYS_Cut(nullptr, out, ',', 0), nullptr);
    EXPECT_EQ(SYS_Cut("a", nullptr, ',', 0), nullptr);
    EXPECT_EQ(SYS_Cut("a", out, 0, 0), nullptr);
    // SYS_Items counts separators, not fields: "a,b,c" gives 2.
    EXPECT_EQ(SYS_Items("a,b,c", ','), 2);
    EXPECT_EQ(SYS_Items("", ','), 0);
    EXPECT_EQ(SYS_Items(nullptr, ','), 0);

    BaseRun run;
    // The numeric cut helpers must free any scratch memory they take, so the block count must come
    // back to this value.
    int blocks = SYS_MemBlocks();
    EXPECT_EQ(SYS_Cuti("w=640;h=-480", ';', 1), 0);  // "h=-480" has no leading digits
    EXPECT_EQ(SYS_Cuti("640;-480", ';', 1), -480);
    // 4000000000 is above INT_MAX, so this result only holds through the unsigned variant.
    EXPECT_EQ(SYS_Cutu("1;4000000000", ';', 1), 4000000000u);
    EXPECT_FLOAT_EQ(SYS_Cutf("1.5 2.25", ' ', 1), 2.25f);
    // With a zero separator, SYS_Cutf still reads the number at the start of the string, whatever
    // field index is given.
    EXPECT_FLOAT_EQ(SYS_Cutf("3.5;x", 0, 7), 3.5f);
    EXPECT_EQ(SYS_Cuti(nullptr, ';', 0), 0);
    EXPECT_EQ(SYS_MemBlocks(), blocks);
}

TEST(Str, Replace)
{
    BaseRun run;
    struct Case {
        const char *in, *what, *with, *out;
    };
    // Matches are taken left to right without overlap: in "aaa", "aa" matches once and the
    // remaining "a" is copied, giving "ba".
    const Case cases[] = {
        {"aaa", "aa", "b", "ba"}, {"a.b.c", ".", "::", "a::b::c"},
        {"abc", "x", "y", "abc"}, {"aaaa", "a", "", ""},
        {"", "a", "b", ""},       {"xax", "a", "long text", "xlong textx"},
    };
    for (const Case &c : cases) {
        char *r = SYS_StrRep(c.in, c.what, c.with);
        ASSERT_NE(r, nullptr);
        EXPECT_STREQ(r, c.out);
        // The returned block may be larger than the result, but never smaller than its length plus
        // the terminator.
        EXPECT_GE(SYS_MemSize(r), (int)strlen(c.out) + 1);
        SYS_MemFree(&r);
    }
    EXPECT_EQ(SYS_StrRep("a", "", "b"), nullptr);
    EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
    EXPECT_EQ(SYS_StrRep(nullptr, "a", "b"), nullptr);
    EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
}

TEST(Str, PercentEncoding)
{
    char out[64];
    // Letters, digits and '.' stay as they are. Space, '/' and bytes above 0x7F become '%'
    // followed by two uppercase hex digits.
    EXPECT_STREQ(SYS_Str2Uri("a b/c.9\xE9", out), "a%20b%2Fc.9%E9");
    EXPECT_STREQ(SYS_Uri2Str("%41%2f%2F", out), "A//");
    // Malformed escapes (a trailing '%', a single hex digit, or non-hex characters) are copied
    // literally instead of being decoded.
    EXPECT_STREQ(SYS_Uri2Str("100%", out), "100%");
    EXPECT_STREQ(SYS_Uri2Str("%4", out), "%4");
    EXPECT_STREQ(SYS_Uri2Str("%zz", out), "%zz");
    // An empty input returns an empty string without writing to out, which still holds its old
    // text afterwards.
    strcpy(out, "untouched");
    EXPECT_STREQ(SYS_Str2Uri("", out), "");
    EXPECT_STREQ(out, "untouched");
    EXPECT_EQ(SYS_Str2Uri(nullptr, out), nullptr);
    EXPECT_EQ(SYS_Uri2Str(nullptr, out), nullptr);
    char round[64];
    // '%' is itself escaped on encoding, so decoding gives back the original text.
    SYS_Str2Uri("x y%z", out);
    EXPECT_STREQ(SYS_Uri2Str(out, round), "x y%z");
}

// Builds a string from the first character of each node's data. It also checks that each prev link
// points at the node before it, so a broken back link fails during the walk.
static std::string Walk(SYS_List_t *l)
{
    std::string s;
    SYS_List_t *prev = nullptr;
    for (; l; prev = l, l = l->next) {
        EXPECT_EQ(l->prev, prev);
        s += *(const char *)l->data;
    }
    return s;
}

TEST(List, AddDeleteRemove)
{
    BaseRun run;
    int blocks = SYS_MemBlocks();
    char a = 'a', b = 'b', c = 'c', x = 'x';
    SYS_List_t *l = SYS_ListAddLast(nullptr, &b);
    l = SYS_ListAddLast(l, &c);
    l = SYS_ListAddFirst(l, &a);
    EXPECT_EQ(Walk(l), "abc");

    // Deleting an item that is not in the list leaves the list unchanged and returns the same
    // head.
    EXPECT_EQ(SYS_ListDelItem(l, &x), l);
    l = SYS_ListDelItem(l, &a);  // the second node becomes the first
    EXPECT_EQ(*(char *)l->data, 'b');
    EXPECT_EQ(l->prev, nullptr);
    l = SYS_ListAddLast(l, &a);
    l = SYS_ListDelItem(l, &c);  // from the middle
    EXPECT_EQ(Walk(l), "ba");
    l = SYS_ListDelItem(l, &a);  // the last
    EXPECT_EQ(Walk(l), "b");
    // SYS_ListRemove frees the nodes only: the block count returns to its start value, while the
    // data, which lives on the stack, is never freed.
    EXPECT_EQ(SYS_ListRemove(l), 0);
    EXPECT_EQ(SYS_MemBlocks(), blocks);

    EXPECT_EQ(SYS_ListAddFirst(nullptr, nullptr), nullptr);
    EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
    EXPECT_EQ(SYS_ListAddLast(nullptr, nullptr), nullptr);
    EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
    EXPECT_EQ(SYS_ListDelItem(nullptr, &a), nullptr);
    EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
    EXPECT_EQ(SYS_ListRemove(nullptr), -1);
    EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
}
