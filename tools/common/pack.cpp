// The pack writer and reader of the tools: "QVPK" packs as the framework's file layer reads them.
#include "common/pack.h"

#include <fnmatch.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/file_save.h"
#include "base/pack_format.h"
#include "common/fileio.h"

namespace fs = std::filesystem;

namespace orvtool {

namespace {

// Every error in this file goes through here, so callers only need to catch PackError.
[[noreturn]] void fail(const std::string &msg)
{
    throw PackError(msg);
}

std::vector<uint8_t> readAll(const std::string &path)
{
    std::vector<uint8_t> data;
    if (!orvtool::readFile(path, data))
        fail("cannot read " + path + ": " + std::strerror(errno));
    return data;
}

// A compressed block: header then a zlib stream of level 9, window 15, memory level 9.
std::vector<uint8_t> compressBlock(const std::vector<uint8_t> &src)
{
    // The block header holds 32-bit sizes and zlib's avail_in is a uInt, so larger inputs are
    // refused.
    if (src.size() > 0xFFFFFFFFu)
        fail("file too large for a pack");
    z_stream zs{};
    if (deflateInit2(&zs, 9, Z_DEFLATED, ZB_WINDOW_BITS, ZB_MEM_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK)
        fail("deflateInit2 failed");
    // deflateBound is the worst-case output size, so a single deflate with Z_FINISH can finish.
    // The vector is trimmed to the real length afterwards.
    std::vector<uint8_t> out(ZB_HEADER_SIZE + deflateBound(&zs, uLong(src.size())));
    zs.next_in = const_cast<Bytef *>(src.data());
    zs.avail_in = uInt(src.size());
    zs.next_out = out.data() + ZB_HEADER_SIZE;
    zs.avail_out = uInt(out.size() - ZB_HEADER_SIZE);
    int rc = deflate(&zs, Z_FINISH);
    // The stream is released before the result is checked, so it is freed on the failure path too.
    deflateEnd(&zs);
    if (rc != Z_STREAM_END)
        fail("deflate failed");
    uint32_t n = uint32_t(zs.total_out);
    // The header holds the uncompressed size, then the compressed size, then the CRC-32 of the
    // compressed bytes.
    pkPut32(out.data(), uint32_t(src.size()));
    pkPut32(out.data() + 4, n);
    pkPut32(out.data() + 8, uint32_t(crc32(0, out.data() + ZB_HEADER_SIZE, n)));
    out.resize(ZB_HEADER_SIZE + n);
    return out;
}

bool inflateBlock(const uint8_t *b, size_t have, std::vector<uint8_t> *out)
{
    zbHeader h;
    // The claimed size is bounded by zbMaxInflated of the compressed length before the output
    // buffer is allocated. A zero size is never valid, which is why packCreate stores empty
    // entries uncompressed.
    if (!zbParseHeader(b, have, &h) || h.usize == 0 || h.usize > zbMaxInflated(h.n))
        return false;
    out->assign(h.usize, 0);
    uLongf len = h.usize;
    if (uncompress(out->data(), &len, b + ZB_HEADER_SIZE, h.n) != Z_OK)
        return false;
    // A stream that decodes to fewer bytes than the header claims also fails.
    return len == h.usize;
}

std::string trimEol(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

// Whole or not at all: a failed run never leaves half a pack or half an entry behind.
void writeFile(const std::string &path, const std::vector<uint8_t> &data)
{
    if (SYS_FileSave(path.c_str(), data.data(), data.size()) != 0)
        fail(std::string("cannot write ") + SYS_FileSaveWhy());
}

}  // namespace

std::vector<PackInput> packReadList(const std::string &listfile)
{
    std::ifstream in(listfile);
    if (!in)
        fail("cannot read list " + listfile);
    std::vector<PackInput> items;
    std::string line;
    int lineno = 0;
    while (std::getline(in, line)) {
        lineno++;
        // This strips a trailing '\r', so list files with CRLF line endings parse the same way.
        line = trimEol(line);
        if (line.empty() || line[0] == '#')
            continue;
        size_t bar = line.find('|');
        if (bar == std::string::npos)
            fail(listfile + ":" + std::to_string(lineno) + ": expected name|path");
        // The first '|' separates name from path, and a second one starts an option. Only "store"
        // is accepted, e.g. "a.png|gfx/a.png|store".
        PackInput it{line.substr(0, bar), line.substr(bar + 1), false, {}};
        size_t bar2 = it.path.find('|');
        if (bar2 != std::string::npos) {
            std::string opt = it.path.substr(bar2 + 1);
            it.path.resize(bar2);
            if (opt != "store")
                fail(listfile + ":" + std::to_string(lineno) + ": unknown option " + opt);
            it.store = true;
        }
        items.push_back(it);
    }
    return items;
}

std::vector<PackInput> packReadTree(const std::string &dir)
{
    std::vector<PackInput> items;
    std::error_code ec;
    // Directory links are not followed, so a link to a parent cannot loop.
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file())
            continue;
        // generic_string uses '/' separators, so names in the pack do not depend on the host's
        // path style.
        std::string rel = fs::relative(it->path(), dir).generic_string();
        items.push_back({rel, it->path().string(), false, {}});
    }
    if (ec)
        fail("cannot walk " + dir + ": " + ec.message());
    // Sorting by name makes the result independent of the order in which the directory is walked.
    std::sort(items.begin(), items.end(), [](const PackInput &a, const PackInput &b) { return a.name < b.name; });
    return items;
}

void packCreate(const std::string &packpath, std::vector<PackInput> items, const std::vector<std::string> &store_globs)
{
    if (items.empty())
        fail("nothing to pack");
    std::vector<std::string> seen;
    for (auto &it : items) {
        // The record stores the name length in 16 bits.
        if (it.name.size() > 0xFFFF)
            fail("name too long: " + it.name.substr(0, 64) + "...");
        seen.push_back(it.name);
        for (auto &g : store_globs)
            if (fnmatch(g.c_str(), it.name.c_str(), 0) == 0)
                it.store = true;
    }
    // Duplicates are found on a sorted copy, so the items themselves keep the order the caller
    // gave.
    std::sort(seen.begin(), seen.end());
    auto dup = std::adjacent_find(seen.begin(), seen.end());
    if (dup != seen.end())
        fail("name given twice: '" + *dup + "'");

    // The header space is reserved as zeros and filled in last, because it needs the catalogue
    // offset.
    std::vector<uint8_t> pack(PK_HEADER_SIZE, 0);
    std::vector<uint8_t> cat;
    for (const auto &it : items) {
        // An empty path means the bytes are already in memory. Empty data is never compressed,
        // since inflateBlock rejects a zero-size block.
        std::vector<uint8_t> data = it.path.empty() ? it.data : readAll(it.path);
        bool compress = !it.store && !data.empty();
        if (compress)
            data = compressBlock(data);
        // Record offsets are 32-bit, so every entry must end below 4 GiB.
        if (pack.size() + data.size() > 0xFFFFFFFFu)
            fail("pack larger than 4 GiB");
        uint8_t rec[PK_RECORD_SIZE];
        // A record holds the stored size, the data's offset from the start of the pack, a flags
        // byte and a 16-bit name length. The name bytes follow the record.
        pkPut32(rec, uint32_t(data.size()));
        pkPut32(rec + 4, uint32_t(pack.size()));
        rec[8] = compress ? PK_FLAG_COMPRESSED : 0;
        pkPut16(rec + 9, uint16_t(it.name.size()));
        cat.insert(cat.end(), rec, rec + PK_RECORD_SIZE);
        cat.insert(cat.end(), it.name.begin(), it.name.end());
        pack.insert(pack.end(), data.begin(), data.end());
    }
    // The catalogue is always compressed and goes after the last entry's data.
    std::vector<uint8_t> block = compressBlock(cat);
    if (pack.size() + block.size() > 0xFFFFFFFFu)
        fail("pack larger than 4 GiB");
    std::memcpy(pack.data(), PK_MAGIC, 4);
    pkPut32(pack.data() + 4, uint32_t(items.size()));
    // pack.size() is still the end of the entry data here, which is exactly where the catalogue
    // block is appended next.
    pkPut32(pack.data() + 8, uint32_t(pack.size()));
    pack.insert(pack.end(), block.begin(), block.end());

    writeFile(packpath, pack);
}

PackFile packLoad(const std::string &path)
{
    PackFile p;
    p.bytes = readAll(path);
    pkHeader h;
    // Any parse result other than PK_OK or PK_BAD_MAGIC is reported as a bad catalogue offset.
    switch (pkParseHeader(p.bytes.data(), p.bytes.size(), p.bytes.size(), &h)) {
    case PK_OK: break;
    case PK_BAD_MAGIC: fail(path + ": not a pack");
    default: fail(path + ": catalogue offset outside the file");
    }
    std::vector<uint8_t> cat;
    if (!inflateBlock(p.bytes.data() + h.offset, p.bytes.size() - h.offset, &cat))
        fail(path + ": catalogue does not decompress");
    // This rejects a header that claims more records than the decompressed catalogue could hold,
    // before any record is read.
    if (h.entries > pkMaxEntries(cat.size()))
        fail(path + ": entry count larger than the catalogue");
    size_t pos = 0;
    for (uint32_t i = 0; i < h.entries; i++) {
        PackEntry e;
        // pkNextRecord advances pos through the catalogue, so records must be read in order.
        if (!pkNextRecord(cat.data(), cat.size(), &pos, p.bytes.size(), &e.rec))
            fail(path + ": bad catalogue record " + std::to_string(i));
        e.name.assign(e.rec.name, e.rec.name_len);
        e.rec.name = nullptr;  // points into cat, which goes away
        p.entries.push_back(e);
    }
    return p;
}

std::vector<uint8_t> packEntryData(const PackFile &p, const PackEntry &e)
{
    // A stored entry is returned as a copy of its bytes. A compressed entry uses the same block
    // format as the catalogue.
    const uint8_t *at = p.bytes.data() + e.rec.offset;
    if (!(e.rec.flags & PK_FLAG_COMPRESSED))
        return std::vector<uint8_t>(at, at + e.rec.size);
    std::vector<uint8_t> out;
    if (!inflateBlock(at, e.rec.size, &out))
        fail("entry '" + e.name + "' does not decompress");
    return out;
}

}  // namespace orvtool
