/*
 * Checks the framework's zlib block functions: round trips keep the bytes and write a header whose
 * fields are read back with pkGet32, the compression level is a global setting that refuses
 * out-of-range values, and malformed blocks are refused with the output pointer set to null.
 * Helpers compress into a byte vector and decompress into an Outcome holding the result code, the
 * last error and whether the output came back null. The checksum functions are held to known
 * values.
 */
#include <gtest/gtest.h>

#include <random>

#include "base/error.h"
#include "base/mem.h"
#include "base/z.h"
#include "pack_builder.h"

namespace {

// Seeded mt19937, so the same seed gives the same bytes on every run; random bytes barely
// compress.
Bytes randomBytes(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto &c : b)
        c = uint8_t(rng());
    return b;
}

Bytes compressed(const Bytes &in)
{
    void *out = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(SYS_ZCompress(in.data(), uint32_t(in.size()), &out, &size), 0);
    // Copied out so the framework's buffer can be freed at once.
    Bytes b(static_cast<uint8_t *>(out), static_cast<uint8_t *>(out) + size);
    SYS_MemFree(&out);
    return b;
}

// Result code and last error of decompressing block as a block of len bytes.
struct Outcome {
    int rc;
    int err;
    Bytes data;
    bool dst_null;
};

Outcome uncompress(const Bytes &block, size_t len)
{
    // A non-null start value, so dst_null shows the call itself set out to null; out is freed only
    // when rc is 0.
    void *out = reinterpret_cast<void *>(1);
    uint32_t size = 0;
    Outcome o;
    // len is passed apart from the block so a case can claim fewer bytes than the block holds.
    o.rc = SYS_ZUncompressEx(block.data(), len, &out, &size);
    o.err = errGetLastError();
    o.dst_null = out == nullptr;
    if (out && o.rc == 0) {
        o.data.assign(static_cast<uint8_t *>(out), static_cast<uint8_t *>(out) + size);
        SYS_MemFree(&out);
    }
    return o;
}

TEST(ZBlock, RoundTripKeepsBytesAndWritesHeader)
{
    const Bytes inputs[] = {Bytes{42}, toBytes(std::string(100000, 'a')), randomBytes(70000, 1),
                            toBytes("line one\r\nline two\n")};
    for (const Bytes &in : inputs) {
        Bytes block = compressed(in);
        ASSERT_GE(block.size(), size_t(ZB_HEADER_SIZE));
        // Header as read here: uncompressed size at offset 0, stream length n at 4 and the CRC-32
        // of the stream at 8; the block is exactly header plus stream.
        uint32_t n = pkGet32(block.data() + 4);
        EXPECT_EQ(pkGet32(block.data()), in.size());
        EXPECT_EQ(block.size(), ZB_HEADER_SIZE + n);
        EXPECT_EQ(pkGet32(block.data() + 8), crc32(0, block.data() + ZB_HEADER_SIZE, n));
        EXPECT_EQ(uncompress(block, block.size()).data, in);

        void *out = nullptr;
        uint32_t size = 0;
        // SYS_ZUncompress takes no length and must give the same bytes from the header alone.
        ASSERT_EQ(SYS_ZUncompress(block.data(), &out, &size), 0);
        EXPECT_EQ(Bytes(static_cast<uint8_t *>(out), static_cast<uint8_t *>(out) + size), in);
        SYS_MemFree(&out);
    }
}

TEST(ZBlock, CompressionLevel)
{
    Bytes in = toBytes(std::string(5000, 'x') + "tail");
    Bytes best = compressed(in);
    SYS_ZSetCompLevel(0);
    Bytes stored = compressed(in);
    // Level 0 output is larger than its input, yet still round-trips.
    EXPECT_GT(stored.size(), in.size());
    EXPECT_EQ(uncompress(stored, stored.size()).data, in);
    // 10 is out of range: error 6, and the level stays at 0.
    SYS_ZSetCompLevel(10);
    EXPECT_EQ(errGetLastError(), 6);
    EXPECT_EQ(compressed(in), stored) << "a rejected level must not change the level";
    SYS_ZSetCompLevel(9);
    // Back at 9, the output matches what the level in force at the start gave.
    EXPECT_EQ(compressed(in), best);
}

TEST(ZBlock, BadArguments)
{
    uint8_t byte = 1;
    void *out = nullptr;
    uint32_t size = 0;
    // Each null pointer, and a zero length, is refused with -1 and error 10, one argument at a
    // time.
    EXPECT_EQ(SYS_ZCompress(nullptr, 1, &out, &size), -1);
    EXPECT_EQ(errGetLastError(), 10);
    EXPECT_EQ(SYS_ZCompress(&byte, 0, &out, &size), -1);
    EXPECT_EQ(errGetLastError(), 10);
    EXPECT_EQ(SYS_ZCompress(&byte, 1, nullptr, &size), -1);
    EXPECT_EQ(errGetLastError(), 10);
    EXPECT_EQ(SYS_ZCompress(&byte, 1, &out, nullptr), -1);
    EXPECT_EQ(errGetLastError(), 10);
    EXPECT_EQ(SYS_ZUncompress(nullptr, &out, &size), -1);
    EXPECT_EQ(errGetLastError(), 10);
    EXPECT_EQ(SYS_ZUncompress(&byte, nullptr, &size), -1);
    EXPECT_EQ(errGetLastError(), 10);
    EXPECT_EQ(SYS_ZUncompress(&byte, &out, nullptr), -1);
    EXPECT_EQ(errGetLastError(), 10);
}

TEST(ZBlock, MalformedBlocksAreRefused)
{
    // 3000 'q' plus "end" is 3003 bytes, so the sizes 3004 and 3002 below are one off each way.
    Bytes good = compressed(toBytes(std::string(3000, 'q') + "end"));
    uint32_t n = pkGet32(good.data() + 4);
    auto with = [&](auto change) {
        Bytes b = good;
        change(b);
        return b;
    };
    struct Case {
        const char *what;
        Bytes block;
        size_t len;
        int err;
    } cases[] = {
        {"shorter than a header", good, 11, 8},
        {"stream cut short", with([&](Bytes &b) { pkPut32(b.data() + 4, n - 3); }), good.size(), 8},
        {"stream length past the block", with([&](Bytes &b) { pkPut32(b.data() + 4, n + 1); }), good.size(), 8},
        {"block cut, header unchanged", good, good.size() - 1, 8},
        {"fewer bytes than declared", with([&](Bytes &b) { pkPut32(b.data(), 3004); }), good.size(), 8},
        {"more bytes than declared", with([&](Bytes &b) { pkPut32(b.data(), 3002); }), good.size(), 8},
        {"huge uncompressed size", with([&](Bytes &b) { pkPut32(b.data(), 0xFFFFFFF0u); }), good.size(), 8},
        {"uncompressed size 0", with([&](Bytes &b) { pkPut32(b.data(), 0); }), good.size(), 5},
        {"stream corrupted", with([&](Bytes &b) { b[ZB_HEADER_SIZE + 5] ^= 0xFF; }), good.size(), 8},
        {"not zlib", with([&](Bytes &b) { b[ZB_HEADER_SIZE] = 0; }), good.size(), 8},
    };
    // Each case changes one header field or stream byte of the good block, or passes a shorter
    // len; all must give -1, the listed error and a null output. Uncompressed size 0 has its own
    // error code, while the rest share one.
    for (const Case &c : cases) {
        Outcome o = uncompress(c.block, c.len);
        EXPECT_EQ(o.rc, -1) << c.what;
        EXPECT_EQ(o.err, c.err) << c.what;
        EXPECT_TRUE(o.dst_null) << c.what;
    }
}

TEST(ZChecksum, KnownValuesAndBadArguments)
{
    const char *digits = "123456789";
    // Well-known check values of CRC-32 and Adler-32 for these inputs.
    EXPECT_EQ(SYS_ZCrc32(digits, 9), 0xCBF43926u);
    EXPECT_EQ(SYS_ZAdler("Wikipedia", 9), 0x11E60398u);
    // A null pointer or zero length gives 0xFFFFFFFF and the same error code as the block
    // functions' bad arguments.
    EXPECT_EQ(SYS_ZCrc32(nullptr, 9), 0xFFFFFFFFu);
    EXPECT_EQ(errGetLastError(), 10);
    EXPECT_EQ(SYS_ZCrc32(digits, 0), 0xFFFFFFFFu);
    EXPECT_EQ(errGetLastError(), 10);
    EXPECT_EQ(SYS_ZAdler(nullptr, 1), 0xFFFFFFFFu);
    EXPECT_EQ(errGetLastError(), 10);
}

}  // namespace
