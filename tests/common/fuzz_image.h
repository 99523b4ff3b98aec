// Shared body of the image fuzz targets: the file bytes are handed to a filter's detector and
// reader the way the loader does (zero-filled tail included), and the record is released.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "tl/tl_int.h"

inline void fuzzImageSetup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    txInit(nullptr);
    TX.txMaxBytes = uint64_t(1) << 24;  // keeps each run fast; real loads allow more
}

// Runs the reader with the given GPU and quality settings taken from the input's last byte,
// so that both the kept-block and the decoding paths get exercised.
inline int fuzzImage(const uint8_t *data, size_t size, int (*detect)(const char *),
                     PXBITMAP (*read)(const char *, long))
{
    fuzzImageSetup();
    if (size > (1u << 22))
        return 0;
    uint8_t mode = size ? data[size - 1] : 0;
    txOptions(TXSETQUALITY, mode & 3);
    txOptions(TXDXT1, mode >> 2 & 1);
    txOptions(TXDXT3, mode >> 3 & 1);
    txOptions(TXDXT5, mode >> 4 & 1);
    txOptions(TXDECOMPRESSDDS, mode >> 5 & 1);
    std::vector<char> buf(size + (size > size_t(TX_READ_SLACK) ? size : size_t(TX_READ_SLACK)), 0);
    if (size)
        memcpy(buf.data(), data, size);
    (void)detect(buf.data());
    PXBITMAP bmp = read(buf.data(), long(size));
    if (bmp)
        txFree(&bmp);
    return 0;
}
