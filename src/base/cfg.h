// Settings files: a table binds setting names to the program's variables, and the table is read from and
// written to a text file of lines `name = "value"` ('#' starts a comment). Numbers are read and written with
// '.' as the decimal point whatever the process locale is; the locale itself is never changed.
#pragma once

// Handler of a kind-4 row: receives the value read from the file.
typedef int (*CFG_Func_t)(const char *value);

// Kinds of a row, the type of its variable in brackets.
enum {
    SYS_CFGT_BOOL = 0,    // int: 1 for "yes", "true" or "1", else 0; written "true" or "false"
    SYS_CFGT_STRING = 1,  // char *: a new copy of the value (the old string is not released); null writes no line
    SYS_CFGT_INT = 2,     // int: leading decimal digits with their sign, 0 without any
    SYS_CFGT_FLOAT = 3,   // float: leading real number; written with six decimals
    SYS_CFGT_FUNC = 4,    // CFG_Func_t in var: called with the value when not null; never written
};

// One row; a table ends with a row whose name is null.
struct SYS_CFG_t {
    const char *name;  // compared case-sensitively; several rows may share a name
    void *var;
    int type;
    int *depend;  // when not null, the row is saved only while *depend is non-zero
};

// Reads cfg_file through the file layer (plain file, mapped directory or pack) and sets every row whose name a
// line carries. 0; -1 with the file layer's code when the file does not open (variables untouched), or with
// SYS_ERR_NOMEM when a string could not be copied (the other rows are still set).
int SYS_CfgLoad(const char *cfg_file, const SYS_CFG_t *cfgs);

// Writes the table to the plain file cfg_file. The old file is replaced only when the new one has been written
// completely: it is written beside it under a temporary name and renamed over it. 0, or -1 with the old file
// untouched: SYS_ERR_ARG for a row that would not read back (a name that is empty or holds a space, tab, '=',
// '#' or line end; a string holding '"', '#', '=', a tab or a line end; a line over 2046 characters),
// SYS_ERR_CREATE when the file cannot be created, written or put in place (SYS_FileSaveWhy says why).
int SYS_CfgSave(const char *cfg_file, const SYS_CFG_t *cfgs);
