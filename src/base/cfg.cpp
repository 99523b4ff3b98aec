#include "base/cfg.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

#include "base/error.h"
#include "base/file.h"
#include "base/file_save.h"
#include "base/log.h"
#include "base/mem.h"
#include "base/str.h"

// The reader's line buffer; a written line must fit it with its line end.
enum { CFG_LINE_BUFFER = 2048, CFG_LINE_MAX = CFG_LINE_BUFFER - 2 };

// Reading

// A "C" locale object for number conversion, so the process locale is neither consulted nor changed.
static locale_t cfg_c_locale(void)
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return c;
}

static int cfg_read_int(const char *s)
{
    long v = strtol(s, nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return int(v);
}

static float cfg_read_float(const char *s)
{
    locale_t c = cfg_c_locale();
    return c ? strtof_l(s, nullptr, c) : strtof(s, nullptr);
}

static bool cfg_is_true(const char *s)
{
    return !strcmp(s, "yes") || !strcmp(s, "true") || !strcmp(s, "1");
}

// Splits one line in place into name and value. False for a line that is empty once its comment is gone.
static bool cfg_split(char *line, const char **name, const char **value)
{
    SYS_StrSwap(line, '#', '\0');
    if (!*line)
        return false;
    SYS_StrSwap(line, '\t', ' ');
    char *s = line + strspn(line, " ");
    char *eq = strchr(s, '=');
    char *name_end = s + strcspn(s, " =");
    *value = "";
    if (eq) {
        // The value lies between the first two quotes of the text up to the next '='; without both it is empty.
        char *field_end = strchr(eq + 1, '=');
        if (field_end)
            *field_end = '\0';
        char *open = strchr(eq + 1, '"');
        char *close = open ? strchr(open + 1, '"') : nullptr;
        if (close) {
            *close = '\0';
            *value = open + 1;
        }
    }
    *name_end = '\0';
    *name = s;
    return true;
}

// Sets one row from a value. False when a string could not be copied (the variable keeps its value).
static bool cfg_store(const SYS_CFG_t *row, const char *value)
{
    if (!row->var)
        return true;
    switch (row->type) {
    case SYS_CFGT_BOOL: *static_cast<int *>(row->var) = cfg_is_true(value); break;
    case SYS_CFGT_STRING: {
        char *copy = SYS_StrDup(value);
        if (!copy)
            return false;
        *static_cast<char **>(row->var) = copy;
        break;
    }
    case SYS_CFGT_INT: *static_cast<int *>(row->var) = cfg_read_int(value); break;
    case SYS_CFGT_FLOAT: *static_cast<float *>(row->var) = cfg_read_float(value); break;
    case SYS_CFGT_FUNC: reinterpret_cast<CFG_Func_t>(row->var)(value); break;
    default: break;
    }
    return true;
}

int SYS_CfgLoad(const char *cfg_file, const SYS_CFG_t *cfgs)
{
    errClear();
    if (!cfg_file || !cfgs) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    SYS_FILE_P f = SYS_FileOpen(cfg_file, SYS_FILE_TEXT);
    if (!f)
        return -1;  // the file layer's code stays
    SYS_DBG(2, "cfg", "load config file: %s...\n", cfg_file);
    char line[CFG_LINE_BUFFER];
    int count = 0;
    bool stored = true;
    while (SYS_FileGetStr(f, line, sizeof line)) {
        const char *name, *value;
        if (!cfg_split(line, &name, &value))
            continue;
        count++;
        for (const SYS_CFG_t *row = cfgs; row->name; row++)
            if (!strcmp(row->name, name))
                stored = cfg_store(row, value) && stored;
    }
    SYS_FileClose(f);
    SYS_DBG(2, "cfg", "...%d variables loaded.\n", count);
    if (!stored) {
        errSetLastError(SYS_ERR_NOMEM);
        return -1;
    }
    return 0;
}

// Writing

static bool cfg_name_ok(const char *name)
{
    return *name && !name[strcspn(name, " \t=#\r\n")];
}

static bool cfg_string_ok(const char *value)
{
    return !value[strcspn(value, "\"#=\t\r\n")];
}

// The value text of a row. False for a row that writes no line.
static bool cfg_value_text(const SYS_CFG_t *row, std::string *out)
{
    if (!row->var)
        return false;
    char num[64];
    std::to_chars_result r{num, std::errc()};
    switch (row->type) {
    case SYS_CFGT_BOOL: *out = *static_cast<int *>(row->var) ? "true" : "false"; return true;
    case SYS_CFGT_STRING: {
        const char *s = *static_cast<char **>(row->var);
        if (!s)
            return false;
        *out = s;
        return true;
    }
    case SYS_CFGT_INT: r = std::to_chars(num, num + sizeof num, *static_cast<int *>(row->var)); break;
    case SYS_CFGT_FLOAT:
        // The same text as "%f" in the "C" locale.
        r = std::to_chars(num, num + sizeof num, *static_cast<float *>(row->var), std::chars_format::fixed, 6);
        break;
    default: return false;
    }
    if (r.ec != std::errc())
        return false;
    out->assign(num, r.ptr);
    return true;
}

// The whole file text. Counts every row that is not switched off by its depend; false (after logging every
// such row) when a row would not read back as written.
static bool cfg_format(const SYS_CFG_t *cfgs, std::string *text, int *count)
{
    bool ok = true;
    std::string value;
    for (const SYS_CFG_t *row = cfgs; row->name; row++) {
        if (row->depend && !*row->depend)
            continue;
        (*count)++;
        if (!cfg_value_text(row, &value))
            continue;
        std::string line = std::string(row->name) + " = \"" + value + "\"";
        bool fits = cfg_name_ok(row->name) && line.size() <= CFG_LINE_MAX &&
                    (row->type != SYS_CFGT_STRING || cfg_string_ok(value.c_str()));
        if (!fits) {
            SYS_DBG(1, "cfg", "'%.64s' not saved: it would not read back as written\n", row->name);
            ok = false;
            continue;
        }
        *text += line + "\n";
    }
    return ok;
}

int SYS_CfgSave(const char *cfg_file, const SYS_CFG_t *cfgs)
{
    errClear();
    if (!cfg_file || !cfgs) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    SYS_DBG(2, "cfg", "save config file: %s...\n", cfg_file);
    std::string text;
    int count = 0;
    if (!cfg_format(cfgs, &text, &count)) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    if (SYS_FileSave(cfg_file, text.data(), text.size()) != 0) {
        errSetLastErrorEx(SYS_ERR_CREATE, cfg_file);
        return -1;
    }
    SYS_DBG(2, "cfg", "... saved %d variable.\n", count);
    return 0;
}
