// Rendered frames (packed RGB rows read back from GL) written as PNG through the PNG filter.
#include "tl/tx.h"

#include <cstdint>

int txSavePNG(const char *name, int width, int height, const uint8_t *rgb, int level)
{
    if (!name || !rgb || width <= 0 || height <= 0)
        return -1;
    const uint64_t bytes = (uint64_t)width * (uint64_t)height * 3;
    if (bytes > UINT32_MAX)
        return -1;
    txBitmap bmp{};
    bmp.type = bmp.subtype = TXBGR;  // red byte first, as GL reads RGB
    bmp.width = width;
    bmp.height = height;
    bmp.bpp = 24;
    bmp.imagesize[0] = (uint32_t)bytes;
    bmp.image[0] = const_cast<uint8_t *>(rgb);  // the writer only reads the record
    txOptions(TXSETPNGCOMP, level);
    return txSave(TXPNG, name, &bmp) == 0 ? 0 : -1;
}
