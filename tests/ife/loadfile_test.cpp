// The whole-file reader without a window: exact bytes and size, one loading step each, and files
// that cannot be read whole end the program naming them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/mem.h"
#include "ife_fixture.h"
#include "show/loading.h"

using LoadFile = IfeDir;

TEST_F(LoadFile, ReadsTheWholeFileAndItsSize)
{
    std::string data("ab\0cd\r\nlast", 11);
    put("raw.bin", data);
    int before = PERCENT, size = -1;
    char *block = static_cast<char *>(LOADFILE("raw.bin", &size));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 11);
    EXPECT_EQ(0, memcmp(block, data.data(), data.size()));
    EXPECT_EQ(block[11], 0);  // a terminator past the data
    EXPECT_EQ(PERCENT, before + 1);
    SYS_MemFree(&block);

    void *again = LOADFILE("raw.bin", nullptr);
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(PERCENT, before + 2);
    SYS_MemFree(&again);
}

TEST_F(LoadFile, UnreadableFilesAreFatalFileErrors)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    put("empty.bin", "");
    EXPECT_EXIT(LOADFILE("empty.bin", nullptr), ::testing::ExitedWithCode(1), "File not found: empty.bin\\.");
    EXPECT_EXIT(LOADFILE("missing.bin", nullptr), ::testing::ExitedWithCode(1), "File not found: missing.bin\\.");
}
