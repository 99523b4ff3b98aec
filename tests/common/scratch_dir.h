// Fresh, empty folders for tests under the system's temp folder, removed with all they hold afterwards.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

// A new folder (mode 0700) named PREFIX and a unique tail, removed at the end of its scope unless
// kept; with Enter it is the working directory until then. A folder that cannot be made fails the test and
// leaves dir empty.
class ScratchDir {
public:
    enum Cwd { Stay, Enter };

    explicit ScratchDir(const std::string &prefix = "orv_test_", Cwd cwd = Stay)
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
        if (!mkdtemp(tmpl.data())) {
            ADD_FAILURE() << "cannot make the folder " << tmpl;
            return;
        }
        dir = tmpl;
        if (cwd == Enter) {
            old = std::filesystem::current_path();
            std::filesystem::current_path(dir);
        }
    }
    explicit ScratchDir(Cwd cwd) : ScratchDir("orv_test_", cwd) {}
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;

    ~ScratchDir()
    {
        std::error_code ec;
        if (!old.empty())
            std::filesystem::current_path(old, ec);
        if (!dir.empty() && !kept_)
            std::filesystem::remove_all(dir, ec);
    }

    // Leaves the folder in place, e.g. for a look after a failure.
    void keep() { kept_ = true; }

    // NAME inside the folder.
    std::string path(const std::string &name) const { return (dir / name).string(); }

    std::filesystem::path dir, old;

private:
    bool kept_ = false;
};

// A fixture whose every test works in a scratch folder of its own; PREFIX starts the folder's name.
class ScratchTest : public ::testing::Test {
public:
    explicit ScratchTest(const char *prefix) : prefix_(prefix) {}

    void SetUp() override
    {
        scratch_.emplace(prefix_, ScratchDir::Enter);
        dir = scratch_->dir;
    }
    void TearDown() override { scratch_.reset(); }

    // Writes the file NAME, making its folders, with the given content.
    static void put(const std::string &name, const std::string &text) { write(name, text.data(), text.size()); }
    static void put(const std::string &name, const std::vector<uint8_t> &bytes)
    {
        write(name, bytes.data(), bytes.size());
    }
    static void put(const std::string &name, const void *data, size_t size) { write(name, data, size); }

    std::filesystem::path dir;

private:
    static void write(const std::string &name, const void *data, size_t size)
    {
        std::filesystem::path p(name);
        if (p.has_parent_path())
            std::filesystem::create_directories(p.parent_path());
        FILE *f = fopen(name.c_str(), "wb");
        ASSERT_NE(f, nullptr) << name;
        fwrite(data, 1, size, f);
        fclose(f);
    }

    std::string prefix_;
    std::optional<ScratchDir> scratch_;
};
