// One packed file driven by a list of operations. Input: a flags byte (bit 0: the data is a
// compressed block), a count k, k operation bytes, then the entry's data.
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/file.h"
#include "base/pack_format.h"
#include "fuzz_input.h"

// A valid pack around one entry "f" holding data as given.
static std::vector<uint8_t> packOf(const uint8_t *data, size_t size, bool compressed)
{
    std::vector<uint8_t> pack(PK_HEADER_SIZE);
    pack.insert(pack.end(), data, data + size);
    uint8_t rec[PK_RECORD_SIZE + 1];
    pkPut32(rec, uint32_t(size));
    pkPut32(rec + 4, PK_HEADER_SIZE);
    rec[8] = compressed ? PK_FLAG_COMPRESSED : 0;
    pkPut16(rec + 9, 1);
    rec[11] = 'f';
    // The catalogue as a zlib stream of one stored block: no deflate state to set up per run.
    std::vector<uint8_t> cat(ZB_HEADER_SIZE);
    pkPut32(cat.data(), sizeof rec);
    const uint8_t zhead[] = {0x78, 0x01, 0x01, sizeof rec, 0x00, uint8_t(~sizeof rec), 0xFF};
    cat.insert(cat.end(), zhead, zhead + sizeof zhead);
    cat.insert(cat.end(), rec, rec + sizeof rec);
    uint32_t adler = uint32_t(adler32(adler32(0, nullptr, 0), rec, sizeof rec));
    const uint8_t ztail[] = {uint8_t(adler >> 24), uint8_t(adler >> 16), uint8_t(adler >> 8), uint8_t(adler)};
    cat.insert(cat.end(), ztail, ztail + 4);
    pkPut32(cat.data() + 4, uint32_t(cat.size() - ZB_HEADER_SIZE));
    memcpy(pack.data(), PK_MAGIC, 4);
    pkPut32(pack.data() + 4, 1);
    pkPut32(pack.data() + 8, uint32_t(pack.size()));
    pack.insert(pack.end(), cat.begin(), cat.end());
    return pack;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    bool compressed = data[0] & 1;
    size_t k = data[1];
    if (size < 2 + k)
        return 0;
    const uint8_t *ops = data + 2;
    const uint8_t *body = ops + k;
    size_t body_len = size - 2 - k;
    if (compressed && body_len < ZB_HEADER_SIZE)
        return 0;  // refused at pack open; the catalogue target covers it
    std::vector<uint8_t> pack = packOf(body, body_len, compressed);
    if (SYS_FilePackOpen(FuzzInputPath(pack.data(), pack.size())) != 0)
        __builtin_trap();

    SYS_FILE_P f = SYS_FileOpen("f", 0);
    if (f) {
        int n = SYS_FileSize("f");
        char buf[300];
        for (size_t i = 0; i < k; i++) {
            uint8_t op = ops[i];
            int arg = op >> 2;
            int pos = SYS_FileTell(f);
            switch (op & 3) {
            case 0: {
                int got = SYS_FileRead(f, buf, arg * 4);
                if (got < 0 || got > arg * 4 || got > n - pos)
                    __builtin_trap();
                // Stored data must come back exactly as it lies in the pack.
                if (!compressed && got && memcmp(buf, body + pos, size_t(got)) != 0)
                    __builtin_trap();
                break;
            }
            case 1: {
                char *s = SYS_FileGetStr(f, buf, arg + 1);
                if (s && strlen(s) > size_t(arg))
                    __builtin_trap();
                break;
            }
            case 2: SYS_FileSeek(f, arg * 7); break;
            default:
                if (pos < 0 || pos > n || (SYS_FileEOF(f) != 0) != (pos >= n))
                    __builtin_trap();
                break;
            }
        }
        SYS_FileClose(f);
    }
    SYS_FileDone();
    return 0;
}
