// Default read layer: one open file at a time, read whole into a zero-padded buffer.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tl/tl_int.h"

static void *io_hnd;
static long io_size;
static char *io_name;

int txIOpen(const char *name)
{
    tlErrClear();
    if (io_hnd)
        txIClose();
    long size = name ? tlFileSize(name) : -1;
    void *f = size >= 0 ? tlFileOpenRead(name) : nullptr;
    if (!f) {
        tlErrSet(1);
        return -1;
    }
    size_t n = strlen(name) + 1;
    io_name = static_cast<char *>(TL_ALLOC(n, "txIOpen name"));
    if (io_name)
        memcpy(io_name, name, n);
    io_hnd = f;
    io_size = size;
    return 0;
}

char *txIRead(void)
{
    tlErrClear();
    if (!io_hnd) {
        tlErrSet(10);
        return nullptr;
    }
    // Zero-filled tail: text readers meet a terminating zero and detectors may read fixed
    // offsets of short files.
    uint64_t cap = uint64_t(io_size) * 2;
    if (cap < uint64_t(io_size) + TX_READ_SLACK)
        cap = uint64_t(io_size) + TX_READ_SLACK;
    char *buf = cap <= 0x7fffffffu ? static_cast<char *>(TL_ALLOC(cap, "txIRead")) : nullptr;
    if (!buf) {
        tlErrSet(5);
        return nullptr;
    }
    if (io_size > 0 && tlFileRead(io_hnd, buf, io_size) != io_size) {
        char msg[256];
        printf("! %s\n", strerror_r(errno, msg, sizeof msg));  // GNU form returns the text
        TL_FREE(&buf);
        tlErrSet(3);
        return nullptr;
    }
    return buf;
}

long txIFSize(void)
{
    return io_size;
}

int txIClose(void)
{
    TL_FREE(&io_name);
    tlFileClose(io_hnd);
    io_hnd = nullptr;
    io_size = 0;
    return 0;
}

long txIFExist(const char *name)
{
    return tlFileSize(name);
}
