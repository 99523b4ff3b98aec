// Small image files built byte by byte, shared by the image tests and the seed-corpus writer.
#pragma once

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace fx {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes &b, size_t at, uint32_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
inline void put32(Bytes &b, size_t at, uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4);
  for (int i = 0; i < 4; i++) b[at + i] = uint8_t(v >> (8 * i));
}
inline void append(Bytes &b, const Bytes &more) { b.insert(b.end(), more.begin(), more.end()); }

// Pixel (x, y) channel k of a test pattern; distinct enough to catch swapped rows and channels.
inline uint8_t pat(int x, int y, int k) { return uint8_t(x * 37 + y * 11 + k * 71 + 5); }

// Rows top first, c bytes per pixel, of the pattern.
inline Bytes pattern(int w, int h, int c) {
  Bytes p(size_t(w) * h * c);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      for (int k = 0; k < c; k++) p[(size_t(y) * w + x) * c + k] = pat(x, y, k);
  return p;
}

// Uncompressed targa (type 2 or 3) of the pattern; bottom-up when !topdown.
inline Bytes tga(int w, int h, int bpp, bool topdown, const std::string &id = "") {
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
inline Bytes tgaMapped(int w, int h) {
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
inline Bytes bmp(int w, int h, int bpp, bool clrused = false) {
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
  for (size_t i = 0; i < pal / 4; i++) b[54 + 4 * i] = b[55 + 4 * i] = b[56 + 4 * i] = uint8_t(i);
  Bytes p = pattern(w, h, c);
  for (int r = h - 1; r >= 0; r--) {
    Bytes line(p.begin() + r * row, p.begin() + (r + 1) * row);
    line.resize(stride, 0);
    append(b, line);
  }
  put32(b, 2, uint32_t(b.size()));
  return b;
}

inline Bytes pnm(int w, int h, bool colour, const std::string &extra = "") {
  std::string hdr = std::string(colour ? "P6" : "P5") + "\n# a comment\n" + extra + std::to_string(w) + " " +
                    std::to_string(h) + "\n255\n";
  Bytes b(hdr.begin(), hdr.end());
  append(b, pattern(w, h, colour ? 3 : 1));
  return b;
}

// Minimal DICOM: preamble, "DICM", an OB meta element, rows/cols/samples and OB pixel data.
inline Bytes dicom(int w, int h) {
  Bytes b(132, 0);
  memcpy(&b[128], "DICM", 4);
  auto elem16 = [&](uint16_t g, uint16_t e, uint16_t v) {
    size_t at = b.size();
    put16(b, at, g);
    put16(b, at + 2, e);
    b.push_back('U');
    b.push_back('S');
    put16(b, at + 6, 2);
    put16(b, at + 8, v);
  };
  size_t at = b.size();  // first OB: file meta information version, 14 bytes in all
  put16(b, at, 0x0002);
  put16(b, at + 2, 0x0001);
  b.push_back('O');
  b.push_back('B');
  put16(b, at + 6, 0);
  put32(b, at + 8, 2);
  put16(b, at + 12, 0x0100);
  elem16(0x0028, 0x0002, 1);
  elem16(0x0028, 0x0010, uint16_t(h));
  elem16(0x0028, 0x0011, uint16_t(w));
  at = b.size();
  put16(b, at, 0x7FE0);
  put16(b, at + 2, 0x0010);
  b.push_back('O');
  b.push_back('B');
  put16(b, at + 6, 0);
  put32(b, at + 8, uint32_t(w * h));
  append(b, pattern(w, h, 1));
  return b;
}

// DXT blocks of one level: every block the same.
inline Bytes dxtLevel(int w, int h, const Bytes &block) {
  int bw = std::max(1, (w + 3) / 4), bh = std::max(1, (h + 3) / 4);
  Bytes out;
  for (int i = 0; i < bw * bh; i++) append(out, block);
  return out;
}

// A DDS of `levels` levels (header says `count`), level i's blocks from block(i).
template <class F>
Bytes dds(int w, int h, const char *fourcc, int levels, uint32_t count, F block) {
  Bytes b(128, 0);
  memcpy(&b[0], "DDS ", 4);
  put32(b, 4, 124);
  put32(b, 12, uint32_t(h));
  put32(b, 16, uint32_t(w));
  put32(b, 28, count);
  memcpy(&b[84], fourcc, 4);
  for (int i = 0; i < levels; i++) append(b, dxtLevel(std::max(1, w >> i), std::max(1, h >> i), block(i)));
  return b;
}

// A DXT1 block of one solid 5:6:5 colour; a DXT5 block of a solid colour and alpha.
inline Bytes dxt1Solid(uint16_t c) { return {uint8_t(c), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 8), 0, 0, 0, 0}; }
inline Bytes dxt5Solid(uint16_t c, uint8_t a) {
  Bytes b = {a, a, 0, 0, 0, 0, 0, 0};
  append(b, dxt1Solid(c));
  return b;
}

}  // namespace fx
