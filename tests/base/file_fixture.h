// A scratch directory as the working directory, and a record of what the error callback heard.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/file.h"

struct Reported {
    int code;
    std::string name;
};

class FileTest : public ::testing::Test {
public:
    static inline std::vector<Reported> reported;

    static void onError(int code, const char *param) { reported.push_back({code, param}); }

    void SetUp() override
    {
        old_cwd = std::filesystem::current_path();
        dir =
            std::filesystem::temp_directory_path() / ("orv_files_" + std::to_string(getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        reported.clear();
        errSetCallback(onError);
    }

    void TearDown() override
    {
        SYS_FileDone();
        errSetCallback(nullptr);
        std::filesystem::current_path(old_cwd);
        std::filesystem::remove_all(dir);
    }

    // Writes a file below the scratch directory, making its parents.
    static void put(const std::string &path, const std::string &content)
    {
        std::filesystem::path p(path);
        if (p.has_parent_path())
            std::filesystem::create_directories(p.parent_path());
        FILE *f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        fwrite(content.data(), 1, content.size(), f);
        fclose(f);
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

    std::filesystem::path old_cwd, dir;
};
