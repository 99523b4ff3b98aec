// The font renderer on any font bytes and a short text: a face is refused or drawn without reading or writing
// outside the image, and closing the renderer gives back every block it took.
// Input: a settings byte (encoding, size), the text length, the text, then the font file.
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/mem.h"
#include "fr/fr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    static const int encodings[] = {FR_ENC_ISO88591, FR_ENC_ISO88592, FR_ENC_UTF8, FR_ENC_UCS2};
    const int encoding = encodings[data[0] & 3];
    const int font_size = (data[0] >> 2) - 8;  // -8..55, negative and zero sizes included
    const size_t text_len = data[1] % 17;
    if (size < 2 + text_len)
        return 0;
    char text[17] = {};
    memcpy(text, data + 2, text_len);
    const uint8_t *font = data + 2 + text_len;
    const size_t font_size_bytes = size - 2 - text_len;
    if (font_size_bytes == 0)
        return 0;

    const int blocks = SYS_MemBlocks();
    if (ftInit() != 0)
        __builtin_trap();
    uint8_t *copy = static_cast<uint8_t *>(SYS_MemGet(font_size_bytes, "fuzz font"));
    if (!copy)
        __builtin_trap();
    memcpy(copy, font, font_size_bytes);
    if (ftAddFontFace("fuzz", copy, int(font_size_bytes)) != 0) {
        SYS_MemFree(&copy);
    } else {
        ftFont_t *f = ftNewfont(encoding, 0xFF8040C0, FR_ALIGN_CENTER, FR_ALIGN_MIDDLE);
        if (!f || ftSetFont(f, "fuzz", font_size, 100, 0) != 0)
            __builtin_trap();
        // Exact-size pixel stores, so any write outside the image is caught.
        for (int bpp : {8, 24, 32}) {
            std::vector<uint8_t> px(size_t(24) * 16 * (bpp / 8));
            txBitmap bmp{};
            bmp.type = bmp.subtype = bpp == 8 ? TXLUMINANCE : bpp == 24 ? TXRGB : TXRGBA;
            bmp.width = 24;
            bmp.height = 16;
            bmp.bpp = bpp;
            bmp.imagesize[0] = uint32_t(px.size());
            bmp.image[0] = px.data();
            int w = 0, h = 0;
            ftRender(f, &bmp, text, &w, &h);
            ftSetPos(f, -3, 5);
        }
        ftFree(f);
    }
    ftDone();
    if (FR.FR_Fonts || SYS_MemBlocks() != blocks)
        __builtin_trap();
    return 0;
}
