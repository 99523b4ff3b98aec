/*
 * Tests the snapshot time list reader: SNAPSHOT_ParseList takes text with an explicit size and an
 * exclusive upper limit, fills a vector of times and sets the failing line number, and
 * SNAPSHOT_ReadList does the same for a file.
 */
#include "show/offline/snapshot_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

TEST(SnapshotList, ParsesTimes)
{
    struct Case {
        const char *text;
        std::vector<int> want;
    } cases[] = {
        {"0\n13714\n", {0, 13714}},
        {"263999", {263999}},
        {"# comment\n\n  7000   # logo\r\n\t13713\t\n", {7000, 13713}},
        {"300\n100\n300\n200\n", {100, 200, 300}},
        {"000042\n", {42}},
    };
    for (const Case &c : cases) {
        // Starting from a non-empty vector and -1 shows that success replaces the contents and
        // sets bad to 0.
        std::vector<int> got{-1};
        int bad = -1;
        EXPECT_EQ(SNAPSHOT_ParseList(c.text, std::string(c.text).size(), 264000, got, &bad), 0) << c.text;
        EXPECT_EQ(got, c.want) << c.text;
        EXPECT_EQ(bad, 0) << c.text;
    }
}

TEST(SnapshotList, RefusesBadLines)
{
    struct Case {
        const char *text;
        int badLine;
    } cases[] = {
        {"", 0},         {"# only a comment\n\n", 0},      {"12a\n", 1},         {"100\n-5\n", 2}, {"1 2\n", 1},
        {"264000\n", 1}, {"99999999999999999999999\n", 1}, {"1\n2\n\n1.5\n", 4}, {"#\nx", 2},
    };
    for (const Case &c : cases) {
        std::vector<int> got{1};
        int bad = -1;
        EXPECT_EQ(SNAPSHOT_ParseList(c.text, std::string(c.text).size(), 264000, got, &bad), -1) << c.text;
        EXPECT_EQ(bad, c.badLine) << c.text;
        EXPECT_TRUE(got.empty()) << c.text;
    }
}

TEST(SnapshotList, LengthLimitAndEmbeddedNul)
{
    std::vector<int> got;
    int bad = -1;
    std::string longText(SNAPSHOT_LIST_MAXBYTES + 1, '\n');
    EXPECT_EQ(SNAPSHOT_ParseList(longText.data(), longText.size(), 264000, got, &bad), -1);
    // The size counts, not a terminator: a NUL inside a line is a bad character.
    const char withNul[] = {'5', '\0', '\n'};
    EXPECT_EQ(SNAPSHOT_ParseList(withNul, sizeof withNul, 264000, got, &bad), -1);
    EXPECT_EQ(bad, 1);
}

TEST(SnapshotList, ReadsFile)
{
    std::vector<int> got;
    int bad = -1;
    EXPECT_EQ(SNAPSHOT_ReadList("no-such-list.txt", 264000, got, &bad), -1);
    EXPECT_EQ(bad, 0);
    const char *path = "snapshot_list_test.txt";
    FILE *f = std::fopen(path, "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("20\n10 # ten\n", f);
    std::fclose(f);
    EXPECT_EQ(SNAPSHOT_ReadList(path, 264000, got, &bad), 0);
    EXPECT_EQ(got, (std::vector<int>{10, 20}));
    std::remove(path);
}
