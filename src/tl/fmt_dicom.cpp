// DICOM input: uncompressed images of 8-bit samples in little-endian files, explicit or implicit value
// representations. Elements are walked by their lengths; sequences are skipped whole, so the image
// description of an icon or other nested item never replaces the main one.
#include <cstring>

#include "tl/tl_int.h"

int dicomType(const char *b)
{
    for (int i = 0; i < 128; i++)
        if (b[i])
            return 1;
    return memcmp(b + 128, "DICM", 4) ? 1 : 0;
}

namespace {

constexpr uint32_t kUndefinedLength = 0xFFFFFFFFu;

struct Element {
    uint16_t group, elem;
    uint64_t val, len;  // value position and length, inside the file
};

enum class Syntax { Explicit, Implicit, Unsupported };

struct Image {
    int samples = 0, rows = 0, cols = 0, bits = 8;
    Syntax syntax = Syntax::Explicit;  // files without a transfer syntax are taken as explicit
};

// Value representations whose explicit header holds two reserved bytes and a 32-bit length.
bool longVr(const uint8_t *vr)
{
    static const char kLong[][3] = {"OB", "OD", "OF", "OL", "OV", "OW", "SQ", "SV", "UC", "UN", "UR", "UT", "UV"};
    for (const char *k : kLong)
        if (vr[0] == k[0] && vr[1] == k[1])
            return true;
    return false;
}

// The header at pos; false when it does not fit, its length is undefined or its value runs past the end.
bool readElement(const uint8_t *b, uint64_t pos, uint64_t end, Syntax syntax, Element &e)
{
    if (pos + 8 > end)
        return false;
    const uint8_t *p = b + pos;
    e.group = rd16(p);
    e.elem = rd16(p + 2);
    uint32_t len;
    // the meta group is explicit whatever the data set uses
    if (syntax == Syntax::Implicit && e.group != 0x0002) {
        len = rd32(p + 4);
        e.val = pos + 8;
    } else if (longVr(p + 4)) {
        if (pos + 12 > end)
            return false;
        len = rd32(p + 8);
        e.val = pos + 12;
    } else {
        len = rd16(p + 6);
        e.val = pos + 8;
    }
    if (len == kUndefinedLength)
        return false;
    e.len = len;
    return e.val + e.len <= end;
}

// Transfer syntax UID, padded with a zero or a space to an even length.
Syntax syntaxOf(const uint8_t *v, uint64_t len)
{
    while (len && (v[len - 1] == 0 || v[len - 1] == ' '))
        len--;
    auto is = [&](const char *uid) { return len == strlen(uid) && !memcmp(v, uid, len); };
    if (is("1.2.840.10008.1.2.1"))
        return Syntax::Explicit;
    if (is("1.2.840.10008.1.2"))
        return Syntax::Implicit;
    return Syntax::Unsupported;  // big endian, deflated or compressed
}

void noteElement(const uint8_t *b, const Element &e, Image &img)
{
    if (e.group == 0x0002 && e.elem == 0x0010)
        img.syntax = syntaxOf(b + e.val, e.len);
    if (e.group != 0x0028 || e.len < 2)
        return;
    int v = rd16(b + e.val);
    if (e.elem == 0x0002)
        img.samples = v;
    if (e.elem == 0x0010)
        img.rows = v;
    if (e.elem == 0x0011)
        img.cols = v;
    if (e.elem == 0x0100)
        img.bits = v;
}

// Walks the top-level elements up to the pixel data; false on a malformed or unsupported file or
// one without pixel data.
bool walk(const uint8_t *b, uint64_t end, Image &img, Element &pixels)
{
    uint64_t pos = 132;
    Element e;
    while (readElement(b, pos, end, img.syntax, e)) {
        if (e.group == 0x7FE0 && e.elem == 0x0010) {
            pixels = e;
            return true;
        }
        noteElement(b, e, img);
        if (img.syntax == Syntax::Unsupported)
            return false;
        pos = e.val + e.len;
    }
    return false;
}

}  // namespace

PXBITMAP read_img(const char *buf, long size)
{
    tlErrClear();
    const uint8_t *b = reinterpret_cast<const uint8_t *>(buf);
    if (!b || size < 132) {
        tlErrSet(1002);
        return nullptr;
    }
    Image img;
    Element pixels{};
    uint64_t need = 0;
    if (walk(b, uint64_t(size), img, pixels) && img.bits == 8)
        need = tlImageBytes(img.cols, img.rows, img.samples);
    // the pixel data must cover the declared size
    if (!need || pixels.len < need || pixels.len > TX.txMaxBytes) {
        tlErrSet(1000);
        return nullptr;
    }
    PXBITMAP bmp = tlNewBitmap();
    if (!bmp)
        return nullptr;
    bmp->image[0] = static_cast<uint8_t *>(TL_ALLOC(pixels.len, "dicom image"));
    if (!bmp->image[0]) {
        tlFreeBitmap(bmp);
        tlErrSet(5);
        return nullptr;
    }
    memcpy(bmp->image[0], b + pixels.val, pixels.len);
    bmp->imagesize[0] = uint32_t(pixels.len);
    bmp->width = img.cols;
    bmp->height = img.rows;
    bmp->bpp = img.samples * 8;
    bmp->type = TXRGB;
    bmp->subtype = bmp->bpp == 8 ? TXLUMINANCE : TXUNKNOWN;
    return bmp;
}
