// The settings loader on any text: every value it hands out is one the file format can carry, it keeps no
// memory but the strings it stores, and what it read is either refused by a save or survives a save and a
// second load unchanged (the second save writes the same bytes).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/cfg.h"
#include "base/error.h"
#include "base/mem.h"
#include "fuzz_input.h"
#include "read_file.h"

namespace {

int strings_stored;

int CountString(const char *value)
{
    // A value never holds the characters that delimit it, and fits the reader's line.
    if (value[strcspn(value, "\"#=\t")] || strlen(value) > 2047)
        __builtin_trap();
    strings_stored++;
    return 0;
}

struct Settings {
    int b = -1, i = -1;
    float f = -1;
    char *s = nullptr, *e = nullptr;
};

// Two rows share each string's name with a counting handler: a name sets every row it matches.
void Table(Settings *v, SYS_CFG_t (&rows)[8])
{
    const SYS_CFG_t t[8] = {
        {"b", &v->b, SYS_CFGT_BOOL, nullptr},
        {"s", &v->s, SYS_CFGT_STRING, nullptr},
        {"s", (void *)&CountString, SYS_CFGT_FUNC, nullptr},
        {"i", &v->i, SYS_CFGT_INT, nullptr},
        {"f", &v->f, SYS_CFGT_FLOAT, nullptr},
        {"", &v->e, SYS_CFGT_STRING, nullptr},
        {"", (void *)&CountString, SYS_CFGT_FUNC, nullptr},
        {nullptr, nullptr, 0, nullptr},
    };
    memcpy(rows, t, sizeof t);
}

std::string save_dir;

void RemoveSaveDir()
{
    unlink((save_dir + "/a.cfg").c_str());
    rmdir(save_dir.c_str());
}

// A private folder in memory for the saves, removed when the fuzzer ends.
const char *SaveDir()
{
    if (save_dir.empty()) {
        save_dir = "/dev/shm/fuzz_cfg_" + std::to_string(getpid());
        mkdir(save_dir.c_str(), 0700);
        atexit(RemoveSaveDir);
    }
    return save_dir.c_str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Settings first;
    SYS_CFG_t rows[8];
    Table(&first, rows);
    strings_stored = 0;
    if (SYS_CfgLoad(FuzzInputPath(data, size), rows) != 0)
        __builtin_trap();
    if (first.b != -1 && first.b != 0 && first.b != 1)
        __builtin_trap();
    // Earlier strings of a name stay allocated (they may belong to the caller); nothing else does.
    if (SYS_MemBlocks() != strings_stored)
        __builtin_trap();

    const std::string saved = std::string(SaveDir()) + "/a.cfg";
    unlink(saved.c_str());
    if (SYS_CfgSave(saved.c_str(), rows) != 0) {
        if (errGetLastError() != SYS_ERR_ARG || access(saved.c_str(), F_OK) == 0)
            __builtin_trap();
    } else {
        const std::string text = ReadFile(saved.c_str());
        Settings second;
        SYS_CFG_t again[8];
        Table(&second, again);
        if (SYS_CfgLoad(saved.c_str(), again) != 0 || SYS_CfgSave(saved.c_str(), again) != 0)
            __builtin_trap();
        if (ReadFile(saved.c_str()) != text || !second.b != !first.b || second.i != first.i)
            __builtin_trap();
        if ((first.s == nullptr) != (second.s == nullptr) || (first.s && strcmp(first.s, second.s)))
            __builtin_trap();
    }
    SYS_MemDone();  // drops the stored strings
    return 0;
}
