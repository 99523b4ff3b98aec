// Small image files built byte by byte, shared by the image tests and the seed-corpus writer.
#pragma once

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace fx {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes &b, size_t at, uint32_t v)
{
    if (b.size() < at + 2)
        b.resize(at + 2);
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
inline void put32(Bytes &b, size_t at, uint32_t v)
{
    if (b.size() < at + 4)
        b.resize(at + 4);
    for (int i = 0; i < 4; i++)
        b[at + i] = uint8_t(v >> (8 * i));
}
inline void append(Bytes &b, const Bytes &more)
{
    b.insert(b.end(), more.begin(), more.end());
}

// Pixel (x, y) channel k of a test pattern; distinct enough to catch swapped rows and channels.
inline uint8_t pat(int x, int y, int k)
{
    return uint8_t(x * 37 + y * 11 + k * 71 + 5);
}

// Rows top first, c bytes per pixel, of the pattern.
inline Bytes pattern(int w, int h, int c)
{
    Bytes p(size_t(w) * h * c);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            for (int k = 0; k < c; k++)
                p[(size_t(y) * w + x) * c + k] = pat(x, y, k);
    return p;
}

// Uncompressed targa (type 2 or 3) of the pattern; bottom-up when !topdown.
inline Bytes tga(int w, int h, int bpp, bool topdown, const std::string &id = "")
{
    Bytes b(18);
    b[0] = uint8_t(id.size());
    b[2] = bpp == 8 ? 3 : 2;
    put16(b, 12, uint32_t(w));
    put16(b, 14, uint32_t(h));
    b[16] = uint8_t(bpp);
    b[17] = topdown ? 0x20 : 0;
    b.insert(b.end(), id.begin(), id.end());
    Bytes p = pattern(w, h, bpp / 8);
    size_t row = size_t(w) * (bpp / 8);
    for (int r = 0; r < h; r++) {
        int src = topdown ? r : h - 1 - r;
        b.insert(b.end(), p.begin() + src * row, p.begin() + (src + 1) * row);
    }
    return b;
}

// Colour-mapped targa: 256 24-bit entries (entry i = i, 255 - i, i / 2), index = pattern channel 0.
inline Bytes tgaMapped(int w, int h)
{
    Bytes b(18);
    b[1] = 1;
    b[2] = 1;
    put16(b, 5, 256);
    b[7] = 24;
    put16(b, 12, uint32_t(w));
    put16(b, 14, uint32_t(h));
    b[16] = 8;
    b[17] = 0x20;
    for (int i = 0; i < 256; i++) {
        b.push_back(uint8_t(i));
        b.push_back(uint8_t(255 - i));
        b.push_back(uint8_t(i / 2));
    }
    append(b, pattern(w, h, 1));
    return b;
}

// Bitmap, rows bottom first padded to 4 bytes; 8-bit files carry a grey palette when clrused.
inline Bytes bmp(int w, int h, int bpp, bool clrused = false)
{
    int c = bpp / 8;
    size_t row = size_t(w) * c, stride = (row + 3) & ~size_t(3);
    size_t pal = clrused ? 1024 : 0;
    Bytes b(54 + pal);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 10, uint32_t(54 + pal));
    put32(b, 14, 40);
    put32(b, 18, uint32_t(w));
    put32(b, 22, uint32_t(h));
    put16(b, 26, 1);
    put16(b, 28, uint32_t(bpp));
    put32(b, 34, uint32_t(stride * h));
    put32(b, 46, clrused ? 256 : 0);
    for (size_t i = 0; i < pal / 4; i++)
        b[54 + 4 * i] = b[55 + 4 * i] = b[56 + 4 * i] = uint8_t(i);
    Bytes p = pattern(w, h, c);
    for (int r = h - 1; r >= 0; r--) {
        Bytes line(p.begin() + r * row, p.begin() + (r + 1) * row);
        line.resize(stride, 0);
        append(b, line);
    }
    put32(b, 2, uint32_t(b.size()));
    return b;
}

inline Bytes pnm(int w, int h, bool colour, const std::string &extra = "")
{
    std::string hdr = std::string(colour ? "P6" : "P5") + "\n# a comment\n" + extra + std::to_string(w) + " " +
                      std::to_string(h) + "\n255\n";
    Bytes b(hdr.begin(), hdr.end());
    append(b, pattern(w, h, colour ? 3 : 1));
    return b;
}

// DICOM file laid out as standard tools write it: 128-byte preamble, "DICM", a meta group with its
// length and transfer syntax, then the data set with US image attributes and the pixel data. The
// fields select the variants a reader meets.
struct DicomSpec {
    int w = 5, h = 3;
    const char *pixelVr = "OW";
    bool implicit = false;         // implicit VR little endian data set
    bool fullMeta = true;          // false: only the version element, as minimal writers leave it
    const char *syntax = nullptr;  // transfer syntax UID written instead of the one `implicit` selects
    int rows = -1;                 // rows attribute written instead of h
    int bits = 8;                  // bits allocated
    bool iconSequence = false;     // a sequence item with its own rows, columns and pixels
    uint32_t sequenceLength = 0;   // written instead of the sequence's true length when non-zero
    uint32_t privateLength = 0;    // a private UN element of this many bytes when non-zero
    uint32_t pixelLength = 0;      // written instead of the pixel data's true length when non-zero
    bool pixels = true;
};

// A data element header; explicit ones carry the VR, the long VRs with a 32-bit length.
inline Bytes dicomHeader(uint16_t g, uint16_t e, const char *vr, uint32_t len, bool implicit)
{
    Bytes b;
    put16(b, 0, g);
    put16(b, 2, e);
    bool lng = false;
    for (const char *l : {"OB", "OW", "SQ", "UN", "UT"})
        lng |= !strcmp(vr, l);
    if (implicit) {
        put32(b, 4, len);
    } else {
        b.push_back(uint8_t(vr[0]));
        b.push_back(uint8_t(vr[1]));
        if (lng)
            put32(b, 8, len);
        else
            put16(b, 6, len);
    }
    return b;
}

inline Bytes dicomElement(uint16_t g, uint16_t e, const char *vr, const Bytes &v, bool implicit)
{
    Bytes b = dicomHeader(g, e, vr, uint32_t(v.size()), implicit);
    append(b, v);
    return b;
}

// A UID or text value padded to even length as the format requires.
inline Bytes dicomText(const std::string &s, char pad)
{
    Bytes v(s.begin(), s.end());
    if (v.size() % 2)
        v.push_back(uint8_t(pad));
    return v;
}

inline Bytes dicomUs(uint16_t x)
{
    return Bytes{uint8_t(x), uint8_t(x >> 8)};
}

// The image attributes and pixels of one picture (the data set, or an icon item).
inline Bytes dicomImage(int w, int h, int rows, int bits, const char *pixelVr, uint32_t pixelLength, bool implicit,
                        const Bytes &before_pixels)
{
    Bytes b;
    append(b, dicomElement(0x0028, 0x0002, "US", dicomUs(1), implicit));
    append(b, dicomElement(0x0028, 0x0004, "CS", dicomText("MONOCHROME2", ' '), implicit));
    append(b, dicomElement(0x0028, 0x0010, "US", dicomUs(uint16_t(rows)), implicit));
    append(b, dicomElement(0x0028, 0x0011, "US", dicomUs(uint16_t(w)), implicit));
    append(b, dicomElement(0x0028, 0x0100, "US", dicomUs(uint16_t(bits)), implicit));
    append(b, dicomElement(0x0028, 0x0101, "US", dicomUs(uint16_t(bits)), implicit));
    append(b, dicomElement(0x0028, 0x0102, "US", dicomUs(uint16_t(bits - 1)), implicit));
    append(b, dicomElement(0x0028, 0x0103, "US", dicomUs(0), implicit));
    append(b, before_pixels);
    if (!pixelVr)
        return b;
    Bytes px = pattern(w, h, 1);
    if (px.size() % 2)
        px.push_back(0);
    append(b, dicomHeader(0x7FE0, 0x0010, pixelVr, pixelLength ? pixelLength : uint32_t(px.size()), implicit));
    append(b, px);
    return b;
}

inline Bytes dicom(const DicomSpec &s)
{
    const char *sopClass = "1.2.840.10008.5.1.4.1.1.7";  // secondary capture
    const char *sopInstance = "1.2.826.0.1.3680043.9.7777.1.1";
    Bytes meta = dicomElement(0x0002, 0x0001, "OB", Bytes{0, 1}, false);
    if (s.fullMeta) {
        const char *syntax = s.syntax ? s.syntax : s.implicit ? "1.2.840.10008.1.2" : "1.2.840.10008.1.2.1";
        append(meta, dicomElement(0x0002, 0x0002, "UI", dicomText(sopClass, 0), false));
        append(meta, dicomElement(0x0002, 0x0003, "UI", dicomText(sopInstance, 0), false));
        append(meta, dicomElement(0x0002, 0x0010, "UI", dicomText(syntax, 0), false));
        append(meta, dicomElement(0x0002, 0x0012, "UI", dicomText("1.2.826.0.1.3680043.9.7777.2", 0), false));
        Bytes len;
        put32(len, 0, uint32_t(meta.size()));
        Bytes group = dicomElement(0x0002, 0x0000, "UL", len, false);
        append(group, meta);
        meta = group;
    }
    Bytes b(128, 0);
    b.insert(b.end(), {'D', 'I', 'C', 'M'});
    append(b, meta);
    bool im = s.implicit;
    append(b, dicomElement(0x0008, 0x0016, "UI", dicomText(sopClass, 0), im));
    append(b, dicomElement(0x0008, 0x0018, "UI", dicomText(sopInstance, 0), im));
    append(b, dicomElement(0x0008, 0x0064, "CS", dicomText("WSD", ' '), im));
    if (s.privateLength) {
        append(b, dicomElement(0x0009, 0x0010, "LO", dicomText("TEST", ' '), im));
        append(b, dicomElement(0x0009, 0x1001, "UN", Bytes(s.privateLength, 0x41), im));
    }
    append(b, dicomElement(0x0010, 0x0010, "PN", dicomText("Test^Pattern", ' '), im));
    Bytes icon;  // its tag follows group 0028, so it goes between the attributes and the pixels
    if (s.iconSequence) {
        Bytes item = dicomImage(2, 2, 2, 8, "OB", 0, im, Bytes());
        Bytes items;  // item headers have no VR in either syntax
        put16(items, 0, 0xFFFE);
        put16(items, 2, 0xE000);
        put32(items, 4, uint32_t(item.size()));
        append(items, item);
        icon = dicomHeader(0x0088, 0x0200, "SQ", s.sequenceLength ? s.sequenceLength : uint32_t(items.size()), im);
        append(icon, items);
    }
    append(b, dicomImage(s.w, s.h, s.rows < 0 ? s.h : s.rows, s.bits, s.pixels ? s.pixelVr : nullptr, s.pixelLength, im,
                         icon));
    return b;
}

inline Bytes dicom(int w, int h)
{
    DicomSpec s;
    s.w = w;
    s.h = h;
    return dicom(s);
}

// DXT blocks of one level: every block the same.
inline Bytes dxtLevel(int w, int h, const Bytes &block)
{
    int bw = std::max(1, (w + 3) / 4), bh = std::max(1, (h + 3) / 4);
    Bytes out;
    for (int i = 0; i < bw * bh; i++)
        append(out, block);
    return out;
}

// A DDS of `levels` levels (header says `count`), level i's blocks from block(i).
template <class F>
Bytes dds(int w, int h, const char *fourcc, int levels, uint32_t count, F block)
{
    Bytes b(128, 0);
    memcpy(&b[0], "DDS ", 4);
    put32(b, 4, 124);
    put32(b, 12, uint32_t(h));
    put32(b, 16, uint32_t(w));
    put32(b, 28, count);
    memcpy(&b[84], fourcc, 4);
    for (int i = 0; i < levels; i++)
        append(b, dxtLevel(std::max(1, w >> i), std::max(1, h >> i), block(i)));
    return b;
}

// A DXT1 block of one solid 5:6:5 colour; a DXT5 block of a solid colour and alpha.
inline Bytes dxt1Solid(uint16_t c)
{
    return {uint8_t(c), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 8), 0, 0, 0, 0};
}
inline Bytes dxt5Solid(uint16_t c, uint8_t a)
{
    Bytes b = {a, a, 0, 0, 0, 0, 0, 0};
    append(b, dxt1Solid(c));
    return b;
}

}  // namespace fx
