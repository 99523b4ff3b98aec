// Records shared by the file layer and its backends.
#pragma once
#include <cstdint>
#include <cstdio>

#include "base/file.h"

struct SYS_FileHandler_t {
    const char *name;
    int (*pack)(const char *name);  // map a directory or open a pack; may be null
    int (*open)(SYS_FILE_P f);
    int (*seek)(SYS_FILE_P f, int pos);
    int (*read)(SYS_FILE_P f, void *buffer, int size);
    char *(*getstr)(SYS_FILE_P f, char *str, int size);
    int (*putstr)(SYS_FILE_P f, const char *str);
    int (*write)(SYS_FILE_P f, const void *buffer, int size);
    int (*eof)(SYS_FILE_P f);
    int (*tell)(SYS_FILE_P f);
    int (*close)(SYS_FILE_P f);
    int (*exist)(const char *name);
    int (*size)(const char *name);
};

struct SYS_File_t {
    char *name;  // as passed to SYS_FileOpen
    int type;    // open kind bits
    void *hnd;   // plain and directory backends: the FILE stream; packs: the pack's own handle
    int size;    // at open; -1 if unknown
    const SYS_FileHandler_t *handler;
    int (*f_pack)(const char *);
    int (*f_open)(SYS_FILE_P);
    int (*f_seek)(SYS_FILE_P, int);
    int (*f_read)(SYS_FILE_P, void *, int);
    char *(*f_getstr)(SYS_FILE_P, char *, int);
    int (*f_putstr)(SYS_FILE_P, const char *);
    int (*f_write)(SYS_FILE_P, const void *, int);
    int (*f_eof)(SYS_FILE_P);
    int (*f_tell)(SYS_FILE_P);
    int (*f_close)(SYS_FILE_P);
    int (*f_exist)(const char *);
    int (*f_size)(const char *);
    void *param;  // backend data
};

extern const SYS_FileHandler_t SYS_FileHandler_map;
extern const SYS_FileHandler_t SYS_FileHandler_reg;
extern const SYS_FileHandler_t SYS_FileHandler_dir;
extern const SYS_FileHandler_t SYS_FileHandler_pack;

// Plain-file pieces the directory backend reuses.
int SYS_FileOpen_reg(SYS_FILE_P f);
void SYS_FileNativeName(char *name);  // '\' -> '/'
// Names equal up to the separator: '\' and '/' match each other (packs made on Windows store '\').
bool SYS_FileEntrySame(const char *entry, const char *name);
// Size of the named plain file, -1 if it has none.
int SYS_FileStatSize(const char *name);

// Release of each backend's records at the end of the run (after every handle is closed).
void SYS_FileDone_dir(void);
void SYS_FileDone_map(void);
void SYS_FileDone_pack(void);

// Mapped directory and its entries.
struct SYS_FilePackEntry_t {
    char *name;  // relative to the mapped directory, '/'-separated
    uint32_t offset;
    uint32_t size;
    uint32_t original_size;
};

struct SYS_FilePack_t {
    char *name;
    int entries;
    SYS_FilePackEntry_t **entry_list;
};

// Opened pack and its entries.
struct SYS_PackEntry_t {
    uint32_t size;           // bytes in the pack
    uint32_t original_size;  // the file's size
    uint32_t pack_offset;
    uint8_t flags;
    char *name;
    uint8_t *buffer;  // the whole file while some handle has it open
    uint32_t buffer_size;
    int refs;  // handles sharing buffer
};

struct SYS_PackList_t {
    char *name;
    SYS_FILE_P hnd;
    int nr;
    SYS_PackEntry_t *entries;
};

// The most recently opened pack, or null (for tools that walk a pack's entries).
SYS_PackList_t *SYS_PackNewest(void);
