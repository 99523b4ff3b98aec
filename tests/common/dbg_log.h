// The framework's debug log captured into a fresh file for one test: logging is on while the
// capture lives, and its text can be read back at any time.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "base/log.h"
#include "read_file.h"

class DbgLogCapture {
public:
    // NAME is a file in the test's temporary folder, emptied first.
    explicit DbgLogCapture(const std::string &name) : path_(::testing::TempDir() + name) { restart(); }
    ~DbgLogCapture() { SYS_DbgSetFlag(0); }
    DbgLogCapture(const DbgLogCapture &) = delete;
    DbgLogCapture &operator=(const DbgLogCapture &) = delete;

    // Starts again with an empty file (for each case of a table).
    void restart()
    {
        std::remove(path_.c_str());
        SYS_DbgLogFile(path_.c_str());
        SYS_DbgSetFlag(SYS_DBG_ON);
    }

    std::string text() const { return ReadFile(path_); }

private:
    std::string path_;
};
