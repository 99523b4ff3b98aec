// Shared helpers for the framework's tests: a framework run with given switches, files and patterns.
#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/base.h"
#include "read_file.h"

// SYS_BaseInit with "prog" followed by the given arguments; SYS_BaseDone at the end of the scope.
struct BaseRun {
    std::vector<std::string> args;
    std::vector<const char *> argv;
    explicit BaseRun(std::vector<std::string> a = {}) : args(std::move(a))
    {
        args.insert(args.begin(), "prog");
        for (const std::string &s : args)
            argv.push_back(s.c_str());
        SYS_BaseInit(nullptr, (int)argv.size(), argv.data(), nullptr);
    }
    ~BaseRun() { SYS_BaseDone(); }
};

inline bool Exists(const std::string &name)
{
    return std::filesystem::exists(name);
}

#include <regex.h>

// POSIX extended regular expression search; with a full match when whole is set. Group 1 goes to group.
inline bool Matches(const std::string &s, const std::string &ere, bool whole = false, std::string *group = nullptr)
{
    regex_t re;
    std::string pattern = whole ? "^" + ere + "$" : ere;
    if (regcomp(&re, pattern.c_str(), REG_EXTENDED) != 0)
        return false;
    regmatch_t m[2];
    bool ok = regexec(&re, s.c_str(), 2, m, 0) == 0;
    if (ok && group && m[1].rm_so >= 0)
        *group = s.substr((size_t)m[1].rm_so, (size_t)(m[1].rm_eo - m[1].rm_so));
    regfree(&re);
    return ok;
}
