// The whole-file reader as the loading screen sees it: exact bytes, a terminator, one loading step
// per file, and files that cannot be read whole reported by name with no step.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/mem.h"
#include "ife_fixture.h"
#include "show/loop/loading.h"

namespace {
std::vector<std::string> reported;
void record(int, const char *name)
{
    reported.emplace_back(name);
}
}  // namespace

using LoadFile = IfeDir;

TEST_F(LoadFile, ReadsTheWholeFileAndStepsTheLoadingScreen)
{
    std::string data("ab\0cd\r\nlast", 11);
    put("raw.bin", data);
    LOADING_PROC = LOADING;
    int before = LOOP.PERCENT;
    uint32_t size = 0;
    char *block = static_cast<char *>(LOADFILE("raw.bin", &size));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 11u);
    EXPECT_EQ(0, memcmp(block, data.data(), data.size()));
    EXPECT_EQ(block[11], 0);  // a terminator past the data
    EXPECT_EQ(LOOP.PERCENT, before + 1);
    SYS_MemFree(&block);

    void *again = LOADFILE("raw.bin", nullptr);
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(LOOP.PERCENT, before + 2);
    SYS_MemFree(&again);
    LOADING_PROC = nullptr;
}

TEST_F(LoadFile, UnreadableFilesAreReportedByName)
{
    put("empty.bin", "");
    LOADING_PROC = LOADING;
    errSetCallback(record);
    int before = LOOP.PERCENT;
    for (const char *bad : {"empty.bin", "missing.bin"}) {
        reported.clear();
        EXPECT_EQ(LOADFILE(bad, nullptr), nullptr) << bad;
        ASSERT_EQ(reported.size(), 1u) << bad;
        EXPECT_EQ(reported[0], bad);
    }
    EXPECT_EQ(LOOP.PERCENT, before);
    errSetCallback(nullptr);
    LOADING_PROC = nullptr;
}
