// Memory manager: named, zero-filled, 16-byte aligned blocks kept in one list for the leak report.
// Every block is released through the address of the caller's pointer, which becomes null.
#pragma once
#include <cstddef>
#include <cstdint>

// Size 0 or above INT_MAX gives null (no error set; callers set 5).
void *_SYS_MemGet(size_t size, const char *file, int line, const char *info);
// pp is the address of the caller's pointer variable.
void _SYS_MemFree(void *pp, const char *file, int line);
// Resizes *pp (copying the smaller size); size 0 releases. Null on failure with *pp untouched.
void *_SYS_MemRealloc(void *pp, size_t size, const char *file, int line, const char *info);
char *_SYS_StrDup(const char *str, const char *file, int line);

int SYS_MemSize(const void *p);
uint32_t SYS_MemTotal(void);  // physical memory in bytes, saturated at 0xFFFFFFFF
uint32_t SYS_MemAvail(void);
void SYS_MemInfo(const char *filename);  // null: "debug.memleaks"
void SYS_MemDump(const void *p);
int SYS_MemBlocks(void);  // number of live blocks
void SYS_MemInit(void);
void SYS_MemDone(void);

// Where every block comes from, calloc unless replaced: tests put in one that runs out of memory at a
// chosen point. FN returns zero-filled memory that free releases, or null. Null restores calloc.
typedef void *(*SYS_MemAllocFn)(size_t count, size_t size);
void SYS_MemSetAllocator(SYS_MemAllocFn fn);

// Keeps up to BYTES of freed heap for reuse rather than handing it back to the system at once. A software
// GL renderer frees and reallocates its per-frame bins, and each frame would otherwise fault them in again.
// No effect where the C library has no such setting.
void SYS_MemKeepFreed(size_t bytes);

// Only a pointer variable's address may be passed as the variable to release or resize.
template <class T>
inline void *sys_mem_ref(T **pp)
{
    return pp;
}

#define SYS_MemGet(size, info) _SYS_MemGet((size), __FILE__, __LINE__, (info))
#define SYS_MemFree(pp) _SYS_MemFree(sys_mem_ref(pp), __FILE__, __LINE__)
#define SYS_MemRealloc(pp, size, info) _SYS_MemRealloc(sys_mem_ref(pp), (size), __FILE__, __LINE__, (info))
#define SYS_StrDup(s) _SYS_StrDup((s), __FILE__, __LINE__)
