// Byte layout of packs and compressed blocks, shared by the reader and the pack writer tool.
// Header-only and free of framework calls so that the tool can use it on its own.
#pragma once

#include <cstddef>
#include <cstdint>

enum {
    PK_HEADER_SIZE = 12,     // "QVPK", entries, catalogue offset
    PK_RECORD_SIZE = 11,     // size, offset, flags, name_len
    PK_FLAG_COMPRESSED = 1,  // entry data is a compressed block
    ZB_HEADER_SIZE = 12,     // uncompressed size, stream length, CRC-32
};

inline constexpr char PK_MAGIC[4] = {'Q', 'V', 'P', 'K'};

// Window bits and memory level of every stream we write.
enum { ZB_WINDOW_BITS = 15, ZB_MEM_LEVEL = 9 };

// Deflate cannot expand more than 1032:1 (a 258-byte match in two bits), so a block that
// claims more output than this for its stream is lying; checking it first keeps a hostile
// header from making us allocate gigabytes.
inline uint64_t zbMaxInflated(uint64_t stream_len)
{
    return stream_len * 1032u + 1024u;
}

inline uint32_t pkGet32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t pkGet16(const uint8_t *p)
{
    return uint16_t(p[0] | p[1] << 8);
}
inline void pkPut32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
inline void pkPut16(uint8_t *p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

struct pkHeader {
    uint32_t entries;
    uint32_t offset;  // of the catalogue block
};

enum pkStatus { PK_OK = 0, PK_BAD_MAGIC, PK_BAD_LAYOUT, PK_EMPTY_CATALOGUE };

// Checks the 12 header bytes against the real file size.
inline pkStatus pkParseHeader(const uint8_t *h, size_t have, uint64_t file_size, pkHeader *out)
{
    if (have < PK_HEADER_SIZE)
        return PK_BAD_MAGIC;
    for (int i = 0; i < 4; i++)
        if (h[i] != uint8_t(PK_MAGIC[i]))
            return PK_BAD_MAGIC;
    out->entries = pkGet32(h + 4);
    out->offset = pkGet32(h + 8);
    if (out->offset < PK_HEADER_SIZE || out->offset > file_size)
        return PK_BAD_LAYOUT;
    if (out->offset == file_size)
        return PK_EMPTY_CATALOGUE;
    return PK_OK;
}

// Most records a decoded catalogue of cat_len bytes can hold.
inline uint64_t pkMaxEntries(size_t cat_len)
{
    return cat_len / PK_RECORD_SIZE;
}

struct pkRecord {
    uint32_t size;
    uint32_t offset;
    uint8_t flags;
    uint16_t name_len;
    const char *name;  // not terminated, points into the catalogue
};

// Decodes the record at *pos and advances *pos; false if it does not fit in the catalogue or
// its data does not lie inside a file of file_size bytes.
inline bool pkNextRecord(const uint8_t *cat, size_t cat_len, size_t *pos, uint64_t file_size, pkRecord *r)
{
    if (*pos > cat_len || cat_len - *pos < PK_RECORD_SIZE)
        return false;
    const uint8_t *p = cat + *pos;
    r->size = pkGet32(p);
    r->offset = pkGet32(p + 4);
    r->flags = p[8];
    r->name_len = pkGet16(p + 9);
    if (cat_len - *pos - PK_RECORD_SIZE < r->name_len)
        return false;
    r->name = reinterpret_cast<const char *>(p + PK_RECORD_SIZE);
    if (uint64_t(r->offset) + r->size > file_size)
        return false;
    if ((r->flags & PK_FLAG_COMPRESSED) && r->size < ZB_HEADER_SIZE)
        return false;
    *pos += PK_RECORD_SIZE + r->name_len;
    return true;
}

struct zbHeader {
    uint32_t usize;
    uint32_t n;
    uint32_t crc;
};

// Reads a block header and checks that the stream lies within the have bytes of the block.
inline bool zbParseHeader(const uint8_t *b, size_t have, zbHeader *out)
{
    if (have < ZB_HEADER_SIZE)
        return false;
    out->usize = pkGet32(b);
    out->n = pkGet32(b + 4);
    out->crc = pkGet32(b + 8);
    return have - ZB_HEADER_SIZE >= out->n;
}
