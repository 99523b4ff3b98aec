// A scratch directory as the working directory, and a record of what the error callback heard.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/file.h"
#include "scratch_dir.h"

struct Reported {
    int code;
    std::string name;
};

class FileTest : public ScratchTest {
public:
    static inline std::vector<Reported> reported;

    static void onError(int code, const char *param) { reported.push_back({code, param}); }

    FileTest() : ScratchTest("orv_files_") {}

    void SetUp() override
    {
        ScratchTest::SetUp();
        reported.clear();
        errSetCallback(onError);
    }

    void TearDown() override
    {
        SYS_FileDone();
        errSetCallback(nullptr);
        ScratchTest::TearDown();
    }

    // Whole content through the file layer; "<open failed>" if it does not open.
    static std::string slurp(const char *name)
    {
        SYS_FILE_P f = SYS_FileOpen(name, 0);
        if (!f)
            return "<open failed>";
        std::string out;
        char buf[7];  // odd size: reads cross every boundary
        int n;
        while ((n = SYS_FileRead(f, buf, sizeof buf)) > 0)
            out.append(buf, size_t(n));
        SYS_FileClose(f);
        return out;
    }
};
