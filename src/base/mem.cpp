/*
 * Tracks heap blocks: each gets a header in front holding a marker, its size and a "[file:line]
 * info" label, and is linked at the head of a doubly linked list and entered in a set of live
 * headers, both guarded by one recursive mutex. Release and resize look a header up in the set
 * before reading it, clear the marker, unlink it, and keep its label in a ring of 256 entries so a
 * repeated release can report where the block came from. The list feeds the leak report and block
 * count; SYS_MemDone frees whatever remains.
 */
#include "base/mem.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <string>
#include <unordered_set>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "base/error.h"
#include "base/file_save.h"
#include "base/log.h"
#include "base/msgbox.h"
#include "base/switches.h"
#include "base/timer.h"

// Bytes '#', 'm', 'k', 'q' in memory order.
static const uint32_t MEM_LIVE = 0x716B6D23;

// Padded to 64 bytes so the data after it keeps malloc's 16-byte alignment.
struct alignas(16) mem_list_t {
    // MEM_LIVE while the block is live, 0 once released.
    uint32_t id;
    // Requested bytes, header excluded; mem_get rejects anything above INT_MAX, so it fits.
    int32_t size;
    mem_list_t *prev;  // newer
    mem_list_t *next;  // older
    // Truncated by snprintf to 31 characters.
    char info[32];
};
static_assert(sizeof(mem_list_t) % 16 == 0);

static mem_list_t *mem_list;
static int mem_count;
static int mem_log_alloc, mem_log_leak, mem_assert_dfree;
static char *mem_leak_file;

// The logger and the sound thread allocate from any thread, so the list needs a lock of its own.
// It is static so that allocation works before anything else is set up.
static pthread_mutex_t mem_lock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;

// Headers of live blocks. A release checks membership here instead of reading the header of a block that
// may already be back with the system; what the header said is kept for the last released blocks.
static std::unordered_set<const mem_list_t *> *mem_live;
struct mem_gone_t {
    const mem_list_t *h;
    char info[32];
};
enum { MEM_GONE = 256 };
// Slots are reused after 256 further releases, and an older label is then reported as empty.
static mem_gone_t mem_gone[MEM_GONE];
static unsigned mem_gone_next;

struct MemGuard {
    MemGuard() { pthread_mutex_lock(&mem_lock); }
    ~MemGuard() { pthread_mutex_unlock(&mem_lock); }
};

static mem_list_t *header_of(const void *p)
{
    return (mem_list_t *)((char *)p - sizeof(mem_list_t));
}

static void *data_of(mem_list_t *h)
{
    return (char *)h + sizeof(mem_list_t);
}

static bool is_live(const mem_list_t *h)
{
    // The set is consulted before id is read, so an unknown pointer's memory is never
    // dereferenced.
    return mem_live && mem_live->count(h) && h->id == MEM_LIVE;
}

static std::atomic<SYS_MemAllocFn> mem_alloc{nullptr};

void SYS_MemSetAllocator(SYS_MemAllocFn fn)
{
    mem_alloc = fn;
}

static void *mem_get(size_t size, const char *file, int line, const char *info)
{
    if (size == 0 || size > INT_MAX)
        return nullptr;
    SYS_MemAllocFn alloc = mem_alloc.load();
    // Header and data share one allocation; zero-filling leaves prev null for the new head.
    mem_list_t *h = (mem_list_t *)(alloc ? alloc : calloc)(1, sizeof(mem_list_t) + size);
    if (!h)
        return nullptr;
    h->id = MEM_LIVE;
    h->size = (int32_t)size;
    // The file's own name only: the field is short.
    const char *base = file ? strrchr(file, '/') : nullptr;
    base = base ? base + 1 : (file ? file : "");
    snprintf(h->info, sizeof h->info, "[%s:%d] %s", base, line, info ? info : "");
    if (mem_log_alloc)
        SYS_DBG(2, "mem", " - allocated: %p '%s'\n", data_of(h), info ? info : "");
    MemGuard g;
    // Created on the first allocation, so blocks can be handed out before SYS_MemInit.
    if (!mem_live)
        mem_live = new std::unordered_set<const mem_list_t *>();
    mem_live->insert(h);
    h->next = mem_list;
    if (mem_list)
        mem_list->prev = h;
    mem_list = h;
    mem_count++;
    return data_of(h);
}

void *_SYS_MemGet(size_t size, const char *file, int line, const char *info)
{
    return mem_get(size, file, line, info);
}

static void report_not_live(const mem_list_t *h, const char *file, int line)
{
    // When several slots hold this header, the last in array order wins.
    char info[32] = "";
    {
        MemGuard g;
        for (const mem_gone_t &gone : mem_gone)
            if (gone.h == h)
                memcpy(info, gone.info, sizeof info);
    }
    // A released block's marker has been cleared; the word of a foreign pointer is not read.
    SYS_DbgPrintf(0,
                  "\n!!! Already released or corrupted memory area: %p\n!!!  - data: 0x%08x\n"
                  "!!!  - SYS_MemFree position: [%s:%d]\n!!!  - SYS_MemGet info: '%s'\n\n",
                  (const void *)h, 0u, file ? file : "", line, info);
    if (mem_assert_dfree) {
        SYS_MessageBox("Memory handler already released, or corrupted.", "error...");
        exit(1);
    }
}

// Unlinks and releases a live block; false when the block is not live.
static bool mem_release(void *p, const char *file, int line)
{
    mem_list_t *h = header_of(p);
    {
        MemGuard g;
        if (is_live(h)) {
            h->id = 0;
            mem_live->erase(h);
            if (h->prev)
                h->prev->next = h->next;
            else
                mem_list = h->next;
            if (h->next)
                h->next->prev = h->prev;
            mem_count--;
            // The counter wraps through the ring: the 300th release (counter 299) lands in slot
            // 43.
            mem_gone_t &gone = mem_gone[mem_gone_next++ % MEM_GONE];
            gone.h = h;
            memcpy(gone.info, h->info, sizeof gone.info);
            // Released with free, whichever allocator produced it.
            free(h);
            return true;
        }
    }
    report_not_live(h, file, line);
    return false;
}

void _SYS_MemFree(void *pp, const char *file, int line)
{
    if (!pp)
        return;
    void *p;
    memcpy(&p, pp, sizeof p);
    if (!p)
        return;
    // The caller's pointer is nulled only when the release succeeded.
    if (mem_release(p, file, line))
        memset(pp, 0, sizeof p);
}

void *_SYS_MemRealloc(void *pp, size_t size, const char *file, int line, const char *info)
{
    if (!pp)
        return nullptr;
    void *old;
    memcpy(&old, pp, sizeof old);
    if (size == 0) {
        _SYS_MemFree(pp, file, line);
        return nullptr;
    }
    // A null *pp makes this an allocation; the result, null or not, is stored in *pp.
    if (!old) {
        void *n = mem_get(size, file, line, info);
        memcpy(pp, &n, sizeof n);
        return n;
    }
    size_t old_size;
    {
        MemGuard g;
        // Liveness and size are read under the lock; allocating and copying happen outside it.
        // Growing a 100-byte block to 40 copies 40 bytes.
        if (!is_live(header_of(old))) {
            report_not_live(header_of(old), file, line);
            return nullptr;
        }
        old_size = (size_t)header_of(old)->size;
    }
    void *n = mem_get(size, file, line, info);
    // On failure the old block and *pp are left as they were.
    if (!n)
        return nullptr;
    memcpy(n, old, old_size < size ? old_size : size);
    mem_release(old, file, line);
    memcpy(pp, &n, sizeof n);
    return n;
}

int SYS_MemSize(const void *p)
{
    errClear();
    if (!p) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    return header_of(p)->size;
}

int SYS_MemBlocks(void)
{
    MemGuard g;
    return mem_count;
}

void SYS_MemInfo(const char *filename)
{
    errClear();
    if (!filename)
        filename = "debug.memleaks";
    SYS_DBG(2, "mem", "dump allocation list to '%s'.\n", filename);
    char *now = SYS_CurrentTime();
    std::string text = std::string("\n--- Orvelle memory manager\n--- started : ") + (now ? now : "") + "\n\n";
    SYS_MemFree(&now);
    unsigned total = 0;
    {
        MemGuard g;
        text += mem_list ? "Unreleased memory:\n\n" : "No memory allocated.\n";
        // Newest block first.
        for (mem_list_t *h = mem_list; h; h = h->next) {
            text += std::string(h->info) + " -> " + std::to_string(h->size) + " bytes\n";
            total += (unsigned)h->size;
        }
    }
    text += "\n\nTotal: " + std::to_string(total) + " bytes\n---\n";
    if (SYS_FileSave(filename, text.data(), text.size()) != 0)
        errSetLastError(SYS_ERR_CREATE);
}

// The description decides the dump's name: anything but plain name characters becomes '_',
// so the file stays in the working directory.
static void dump_name(const char *info, char *out, size_t size)
{
    // A label "[a.c:12] tex/x" gives "[a.c_12] tex_x.memdump".
    snprintf(out, size, "%s.memdump", info);
    for (char *c = out; *c; c++) {
        unsigned char u = (unsigned char)*c;
        bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.' || u == '-' ||
                  u == '_' || u == '[' || u == ']' || u == ' ';
        if (!ok)
            *c = '_';
    }
    // A leading dot would make a hidden file.
    if (out[0] == '.')
        out[0] = '_';
}

void SYS_MemDump(const void *p)
{
    errClear();
    if (!p) {
        errSetLastError(SYS_ERR_ARG);
        return;
    }
    const mem_list_t *h = header_of(p);
    char name[256];
    dump_name(h->info, name, sizeof name);
    if (SYS_FileSave(name, p, (size_t)h->size) != 0)
        errSetLastError(SYS_ERR_CREATE);
}

void SYS_MemInit(void)
{
    // Read here, so allocations made before this call are not logged.
    mem_log_alloc = SYS_CfgGet("debug-memalloc", SYS_CFG_PRESENT) == 1;
    mem_log_leak = SYS_CfgGet("debug-memleak", SYS_CFG_PRESENT) == 1;
    mem_assert_dfree = SYS_CfgGet("debug-dfree", SYS_CFG_PRESENT) == 1;
    // Frees the copy of an earlier init first.
    SYS_MemFree(&mem_leak_file);
    const char *mf = SYS_CfgGetStr("mf");
    if (mf)
        mem_leak_file = SYS_StrDup(mf);
}

void SYS_MemDone(void)
{
    if (mem_log_leak)
        SYS_MemInfo(mem_leak_file);
    SYS_MemFree(&mem_leak_file);
    errClear();
    MemGuard g;
    // Blocks freed here get no ring entry, and pointers that still hold them are not nulled.
    while (mem_list) {
        mem_list_t *h = mem_list;
        mem_list = h->next;
        h->id = 0;
        free(h);
    }
    mem_count = 0;
    if (mem_live)
        mem_live->clear();
    mem_log_alloc = mem_log_leak = mem_assert_dfree = 0;
}

void SYS_MemKeepFreed(size_t bytes)
{
#ifdef __GLIBC__
    // mallopt takes an int, so larger requests are clamped to INT_MAX.
    mallopt(M_TRIM_THRESHOLD, bytes > INT_MAX ? INT_MAX : (int)bytes);
#else
    (void)bytes;
#endif
}
