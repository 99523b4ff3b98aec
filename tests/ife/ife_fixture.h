// A scratch working directory for overlay files, and parsing through the file layer.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/file.h"
#include "ife/ife.h"

class IfeDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old directory is kept so TearDown can return to it; every helper below uses relative
        // names such as "t.ife", which resolve inside the scratch directory only while it is
        // current.
        old_cwd = std::filesystem::current_path();
        // The process id and test name make the directory unique per run and per test, and
        // remove_all clears anything left behind under the same name.
        dir =
            std::filesystem::temp_directory_path() / ("orv_ife_" + std::to_string(getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
    }

    void TearDown() override
    {
        // Runs before the working directory is restored and the scratch directory deleted.
        SYS_FileDone();
        std::filesystem::current_path(old_cwd);
        std::filesystem::remove_all(dir);
    }

    static void put(const std::string &name, const std::string &content)
    {
        FILE *f = fopen(name.c_str(), "wb");
        // A fatal assertion inside a void helper returns only from put, so the calling test goes
        // on running.
        ASSERT_NE(f, nullptr) << name;
        fwrite(content.data(), 1, content.size(), f);
        fclose(f);
    }

    // Parses text as an overlay file; returns IFE_PARSE's result.
    static int parse(const std::string &text, ife_interface *scene, ife_error *err)
    {
        put("t.ife", text);
        SYS_FILE_P f = SYS_FileOpen("t.ife", 8);
        // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a function
        // that returns int.
        EXPECT_NE(f, nullptr);
        int rc = IFE_PARSE(scene, f, err);
        SYS_FileClose(f);
        return rc;
    }

    std::filesystem::path dir, old_cwd;
};
