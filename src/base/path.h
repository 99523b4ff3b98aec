// Well-known directories and directory creation.
#pragma once

enum {
    SYS_PATH_NONE = 0,
    SYS_PATH_PROGRAM = 1,  // program directory
    SYS_PATH_HOME = 2,
    SYS_PATH_CONFIG = 3,  // $XDG_CONFIG_HOME (or home/.config)/<home base without its leading dot>/name
    SYS_PATH_DESKTOP = 4,
    SYS_PATH_TEMP = 5,
    SYS_PATH_DATA = 6,  // the data folder an install puts beside the program's folder (../share/stardrift)
};

// A new string (release with SYS_MemFree), or null (SYS_ERR_ARG for an unknown kind, none for kind 0).
char *SYS_PathGet(int where, const char *name);
// Names the program's configuration folder. The string is kept, not copied. Default ".orvelle".
void SYS_PathSetHomeBase(const char *name);
// 0 when dir was created (missing parents too), else 1.
int SYS_MkDir(const char *dir);
