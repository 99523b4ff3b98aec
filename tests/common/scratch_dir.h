// A fresh, empty working directory for each test, removed afterwards with the file layer's records.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/file.h"

class ScratchDir : public ::testing::Test {
protected:
    // PREFIX names the directory (with the process id and the test's name) under the system's temp folder.
    explicit ScratchDir(const char *prefix) : prefix_(prefix) {}

    void SetUp() override
    {
        old_cwd = std::filesystem::current_path();
        dir =
            std::filesystem::temp_directory_path() / (prefix_ + std::to_string(getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
    }

    void TearDown() override
    {
        SYS_FileDone();
        std::filesystem::current_path(old_cwd);
        std::filesystem::remove_all(dir);
    }

    // Writes the file NAME with the given content.
    static void put(const std::string &name, const std::string &text) { write(name, text.data(), text.size()); }
    static void put(const std::string &name, const std::vector<uint8_t> &bytes)
    {
        write(name, bytes.data(), bytes.size());
    }

    std::filesystem::path old_cwd, dir;

private:
    static void write(const std::string &name, const void *data, size_t size)
    {
        FILE *f = fopen(name.c_str(), "wb");
        ASSERT_NE(f, nullptr) << name;
        fwrite(data, 1, size, f);
        fclose(f);
    }

    std::string prefix_;
};
