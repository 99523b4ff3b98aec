// Builds packs and compressed blocks byte by byte, so tests can make them as broken as they like.
#pragma once
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/pack_format.h"

using Bytes = std::vector<uint8_t>;

inline Bytes toBytes(const std::string &s)
{
    return Bytes(s.begin(), s.end());
}

inline Bytes zBlock(const Bytes &data)
{
    uLongf n = compressBound(uLong(data.size()));
    Bytes out(ZB_HEADER_SIZE + n);
    compress2(out.data() + ZB_HEADER_SIZE, &n, data.data(), uLong(data.size()), 9);
    pkPut32(out.data(), uint32_t(data.size()));
    pkPut32(out.data() + 4, uint32_t(n));
    pkPut32(out.data() + 8, uint32_t(crc32(0, out.data() + ZB_HEADER_SIZE, uInt(n))));
    out.resize(ZB_HEADER_SIZE + n);
    return out;
}

struct PackItem {
    std::string name;
    Bytes data;  // stored as is, or compressed when compress is set
    bool compress = false;
};

struct PackBytes {
    Bytes bytes;
    Bytes catalogue;              // decoded
    std::vector<size_t> data_at;  // where each item's data starts
};

// Header, the items' data in order, then the catalogue block.
inline PackBytes buildPack(const std::vector<PackItem> &items)
{
    PackBytes p;
    p.bytes.assign(PK_HEADER_SIZE, 0);
    for (const auto &it : items) {
        Bytes data = it.compress ? zBlock(it.data) : it.data;
        uint8_t rec[PK_RECORD_SIZE];
        pkPut32(rec, uint32_t(data.size()));
        pkPut32(rec + 4, uint32_t(p.bytes.size()));
        rec[8] = it.compress ? PK_FLAG_COMPRESSED : 0;
        pkPut16(rec + 9, uint16_t(it.name.size()));
        p.catalogue.insert(p.catalogue.end(), rec, rec + PK_RECORD_SIZE);
        p.catalogue.insert(p.catalogue.end(), it.name.begin(), it.name.end());
        p.data_at.push_back(p.bytes.size());
        p.bytes.insert(p.bytes.end(), data.begin(), data.end());
    }
    memcpy(p.bytes.data(), "QVPK", 4);
    pkPut32(p.bytes.data() + 4, uint32_t(items.size()));
    pkPut32(p.bytes.data() + 8, uint32_t(p.bytes.size()));
    Bytes cat = zBlock(p.catalogue);
    p.bytes.insert(p.bytes.end(), cat.begin(), cat.end());
    return p;
}

// Replaces the catalogue block of a pack by one holding cat.
inline void setCatalogue(Bytes &pack, const Bytes &cat)
{
    uint32_t off = pkGet32(pack.data() + 8);
    pack.resize(off);
    Bytes block = zBlock(cat);
    pack.insert(pack.end(), block.begin(), block.end());
}

inline void writeBytes(const std::string &path, const Bytes &b)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return;
    if (!b.empty())
        fwrite(b.data(), 1, b.size(), f);
    fclose(f);
}
