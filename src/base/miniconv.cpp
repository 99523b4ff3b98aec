/*
 * Converts ISO/IEC 8859 bytes to big-endian UCS-2 or UCS-4 by table lookup. The tables are built
 * at compile time, one per part and target width, from each part's upper-range data; a
 * null-terminated array lists them, and SYS_IConvToUCS finds the matching one and converts byte by
 * byte.
 */
#include "base/miniconv.h"

#include <array>
#include <climits>
#include <cstdint>

#include "base/error.h"
#include "base/miniconv_data.h"

// The whole table of a part: bytes below 0xA0 map to themselves.
template <class T>
static constexpr std::array<T, 256> miniconv_widen(const uint16_t (&upper)[MINICONV_UPPER_COUNT])
{
    // Entries from MINICONV_UPPER_FIRST on come from the part's data; those below are identity.
    std::array<T, 256> t{};
    for (int b = 0; b < MINICONV_UPPER_FIRST; b++)
        t[b] = T(b);
    for (int i = 0; i < MINICONV_UPPER_COUNT; i++)
        t[MINICONV_UPPER_FIRST + i] = T(upper[i]);
    return t;
}

// The mapping arrays and descriptors of one part, for both targets.
#define MINICONV_PART(n)                                                                                               \
    static constexpr auto miniconv_iso8859##n##_ucs2 = miniconv_widen<uint16_t>(miniconv_upper_iso8859##n);            \
    static constexpr auto miniconv_iso8859##n##_ucs4 = miniconv_widen<uint32_t>(miniconv_upper_iso8859##n);            \
    static const miniconv_table_t miniconv_table_iso8859##n##_ucs2 = {"ISO8859" #n " to UCS2", n, SYS_ICONV_UCS2, 2,   \
                                                                      miniconv_iso8859##n##_ucs2.data()};              \
    static const miniconv_table_t miniconv_table_iso8859##n##_ucs4 = {"ISO8859" #n " to UCS4", n, SYS_ICONV_UCS4, 4,   \
                                                                      miniconv_iso8859##n##_ucs4.data()};

// Each part yields two arrays and two descriptors; a part not listed here has no table and gives
// SYS_ERR_NOBACKEND.
MINICONV_PART(1)
MINICONV_PART(2)
MINICONV_PART(4)
MINICONV_PART(5)
MINICONV_PART(9)
MINICONV_PART(10)
MINICONV_PART(13)
MINICONV_PART(14)
MINICONV_PART(15)

static const miniconv_table_t *const tables[] = {
    &miniconv_table_iso88591_ucs2,
    &miniconv_table_iso88592_ucs2,
    &miniconv_table_iso88594_ucs2,
    &miniconv_table_iso88595_ucs2,
    &miniconv_table_iso88599_ucs2,
    &miniconv_table_iso885910_ucs2,
    &miniconv_table_iso885913_ucs2,
    &miniconv_table_iso885914_ucs2,
    &miniconv_table_iso885915_ucs2,
    &miniconv_table_iso88591_ucs4,
    &miniconv_table_iso88592_ucs4,
    &miniconv_table_iso88594_ucs4,
    &miniconv_table_iso88595_ucs4,
    &miniconv_table_iso88599_ucs4,
    &miniconv_table_iso885910_ucs4,
    &miniconv_table_iso885913_ucs4,
    &miniconv_table_iso885914_ucs4,
    &miniconv_table_iso885915_ucs4,
    nullptr,
};

static const miniconv_table_t *miniconv_find(int from, int to)
{
    // Linear search up to the null sentinel; the first match is used, and a descriptor without
    // data counts as absent.
    for (const miniconv_table_t *const *t = tables; *t; t++)
        if ((*t)->from == from && (*t)->to == to)
            return (*t)->table ? *t : nullptr;
    return nullptr;
}

static uint32_t miniconv_point(const miniconv_table_t *t, unsigned char b)
{
    switch (t->item_size) {
    case 1: return static_cast<const uint8_t *>(t->table)[b];
    case 2: return static_cast<const uint16_t *>(t->table)[b];
    default: return static_cast<const uint32_t *>(t->table)[b];
    }
}

int SYS_IConvToUCS(int from, int to, const void *in, int insize, void *out, int *outsize)
{
    errClear();
    const miniconv_table_t *t = miniconv_find(from, to);
    if (!t) {
        errSetLastError(SYS_ERR_NOBACKEND);
        return -1;
    }
    // The output byte count must fit in *outsize: with UCS-4, insize may be at most INT_MAX / 4 =
    // 536870911. In and out may be null only when insize is 0.
    if (insize < 0 || insize > INT_MAX / t->item_size || !outsize || (insize && (!in || !out))) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    const unsigned char *src = static_cast<const unsigned char *>(in);
    unsigned char *dst = static_cast<unsigned char *>(out);
    for (int i = 0; i < insize; i++) {
        uint32_t point = miniconv_point(t, src[i]);
        // Most significant byte first, whatever the machine's byte order.
        for (int k = t->item_size - 1; k >= 0; k--, point >>= 8)
            dst[k] = uint8_t(point);
        dst += t->item_size;
    }
    *outsize = insize * t->item_size;
    return 0;
}
