// DICOM input: uncompressed 8-bit grey images with explicit little-endian value representations.
#include <cstring>

#include "tl/tl_int.h"

int dicomType(const char *b) {
  for (int i = 0; i < 128; i++)
    if (b[i]) return 1;
  return memcmp(b + 128, "DICM", 4) ? 1 : 0;
}

PXBITMAP read_img(const char *buf, long size) {
  tlErrClear();
  const uint8_t *b = reinterpret_cast<const uint8_t *>(buf);
  if (!b || size < 132) { tlErrSet(1002); return nullptr; }
  PXBITMAP bmp = tlNewBitmap();
  if (!bmp) return nullptr;
  uint64_t pos = 132, end = uint64_t(size), datalen = 0;
  int obs = 0;
  bool bad = false;
  while (!bad && pos + 8 <= end) {
    const uint8_t *e = b + pos;
    unsigned group = rd16(e), elem = rd16(e + 2);
    uint64_t len, val;
    if (e[4] == 'O' && e[5] == 'B') {
      if (++obs == 1) { pos += 14; continue; }
      if (pos + 12 > end) break;
      len = rd32(e + 8);
      val = pos + 12;
      datalen = len;
    } else {
      len = rd16(e + 6);
      val = pos + 8;
    }
    if (val + len > end) break;  // the element does not lie in the file
    if (group == 0x0028 && len >= 2) {
      int v = rd16(b + val);
      if (elem == 0x0002) bmp->bpp = v * 8;
      if (elem == 0x0010) bmp->height = v;
      if (elem == 0x0011) bmp->width = v;
    } else if (group == 0x7FE0 && elem == 0x0010) {
      TL_FREE(&bmp->image[0]);
      bmp->imagesize[0] = 0;
      if (datalen > len || datalen > txMaxBytes) { bad = true; break; }
      if (datalen) {
        bmp->image[0] = static_cast<uint8_t *>(TL_ALLOC(datalen, "dicom image"));
        if (!bmp->image[0]) { tlFreeBitmap(bmp); tlErrSet(5); return nullptr; }
        memcpy(bmp->image[0], b + val, datalen);
        bmp->imagesize[0] = uint32_t(datalen);
      }
    }
    pos = val + len;
  }
  bmp->type = TXRGB;
  bmp->subtype = bmp->bpp == 8 ? TXLUMINANCE : TXUNKNOWN;
  // the pixel data must cover the declared size
  uint64_t need = (bmp->bpp > 0 && bmp->bpp % 8 == 0) ? tlImageBytes(bmp->width, bmp->height, bmp->bpp / 8) : 0;
  if (bad || !need || !bmp->image[0] || bmp->imagesize[0] < need) {
    tlFreeBitmap(bmp);
    tlErrSet(1000);
    return nullptr;
  }
  return bmp;
}
