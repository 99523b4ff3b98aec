// The file layer: one interface over mapped names, plain files, mapped directory trees and packs,
// asked in that order. Names with '\' open like the same names with '/'.
#pragma once

struct SYS_File_t;
typedef SYS_File_t *SYS_FILE_P;
struct SYS_PackList_t;

// Open kinds; 0 is read in byte mode.
enum {
    SYS_FILE_TEXT = 8,     // text mode (same as byte mode here)
    SYS_FILE_WRITE = 16,   // create or truncate, read and write; may create a file no backend has
    SYS_FILE_APPEND = 32,  // append (only without SYS_FILE_WRITE)
};

// Null with the last error set (and the error callback told the name) on failure.
SYS_FILE_P SYS_FileOpen(const char *name, int type);
void SYS_FileClose(SYS_FILE_P f);
// Absolute position only. 0, or -1 (SYS_ERR_ARG for a null handle).
int SYS_FileSeek(SYS_FILE_P f, int pos);
// Bytes read; -1 with SYS_ERR_ARG for a null handle or buffer.
int SYS_FileRead(SYS_FILE_P f, void *buffer, int size);
// One line without its line end (at most size - 1 characters), or null at the end of the file.
// size below 2 is SYS_ERR_ARG.
char *SYS_FileGetStr(SYS_FILE_P f, char *str, int size);
// printf-style, at most 2047 characters. 0, or -1.
int SYS_FilePutStr(SYS_FILE_P f, const char *format, ...) __attribute__((format(printf, 2, 3)));
// 0 when all bytes were written, else -1.
int SYS_FileWrite(SYS_FILE_P f, const void *buffer, int size);
// Non-zero at the end of the file.
int SYS_FileEOF(SYS_FILE_P f);
int SYS_FileTell(SYS_FILE_P f);
// Size in bytes of the open file f as it was when opened (a pack entry: its unpacked size).
// -1 with SYS_ERR_ARG for a null handle, -1 with SYS_ERR_NOBACKEND if the backend could not tell the size.
int SYS_FileHandleSize(SYS_FILE_P f);
// The whole of the just-opened file f in a new block of the memory manager named TAG with one zero
// byte past the data (text can be parsed in place); its size goes to *size. f is closed in every
// case. An empty file gives the zero byte alone. Null with SYS_ERR_NOMEM when the block cannot be
// had, SYS_ERR_READ when the file's size is unknown or it does not read whole, SYS_ERR_ARG for a null
// handle (the error callback is not told). The caller frees the block with SYS_MemFree.
void *SYS_FileReadAll(SYS_FILE_P f, int *size, const char *tag);
// 0 if some backend has the name, -1 with SYS_ERR_NOTFOUND otherwise.
int SYS_FileExist(const char *name);
// Size from the first backend that has the name, -1 with SYS_ERR_NOTFOUND if none has it.
int SYS_FileSize(const char *name);
// Maps a directory tree or opens a pack. 0, or -1 with the last backend's error (11 if none set one).
int SYS_FilePackOpen(const char *name);
// The opened pack holding name, or null.
SYS_PackList_t *SYS_FindPack(const char *name);
int SYS_FileDone(void);
// Number of handles open now, for leak checks; the last error is left as it is.
int SYS_FileOpenCount(void);

// Mapped names, asked first for reading only (a creator's working copies of content a pack holds).
// NAME opens PATH from now on, while PATH is a file (a later call for the same name replaces it).
// 0, or -1.
int SYS_FileMapName(const char *name, const char *path);
// A name without a folder part opens DIR/NAME when that file exists at the time it is opened; folders
// are asked in the order they were added, after the names of SYS_FileMapName. 0, or -1 with
// SYS_ERR_NOTFOUND when DIR is no folder.
int SYS_FileMapDir(const char *dir);
// The file NAME would be read from through the map, into BUF (SIZE bytes). 0, or -1 when the map
// has no such name or BUF is too small.
int SYS_FileMapPath(const char *name, char *buf, int size);

struct SYS_Glob_t {
    int nr;
    char **list;
};

// Lists the names matching the last component of pattern (shell wildcards), each prefixed with the
// pattern's directory part. *globs receives a new record (release with SYS_GlobFree). 0, or -1.
int SYS_Glob(const char *pattern, SYS_Glob_t **globs);
int SYS_GlobFree(SYS_Glob_t **globs);
