/*
 * Tests SYS_IConvToUCS, which converts single-byte ISO-8859 text into big-endian UCS-2 or UCS-4
 * units, using the system iconv as the reference. The first test converts all 256 byte values for
 * each part in kParts and compares the result unit by unit with iconv's output. The second test
 * covers single conversions, empty input and the refusals, with their error codes and the rule
 * that the output buffer is untouched on failure.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/miniconv.h"

namespace {

// These are the ISO-8859 parts compared against the system. Part 3 is absent, and the edge test
// expects it to be refused.
const int kParts[] = {1, 2, 4, 5, 9, 10, 13, 14, 15};

// The system's conversion of text, the referee for our tables.
std::vector<uint8_t> SystemConvert(const std::vector<uint8_t> &text, const std::string &from, const char *to)
{
    iconv_t cd = iconv_open(to, from.c_str());
    if (cd == (iconv_t)-1)
        return {};
    // Four bytes per input byte is enough for UCS-4, the widest target.
    std::vector<uint8_t> out(text.size() * 4);
    char *in = (char *)text.data(), *o = (char *)out.data();
    size_t in_left = text.size(), out_left = out.size();
    size_t rc = iconv(cd, &in, &in_left, &o, &out_left);
    iconv_close(cd);
    // Any failure or unconverted input gives an empty vector, which the size ASSERT in the caller
    // then reports.
    if (rc == (size_t)-1 || in_left)
        return {};
    out.resize(out.size() - out_left);
    return out;
}

}  // namespace

TEST(Miniconv, EveryByteOfEveryPartAsTheSystemConvertsIt)
{
    std::vector<uint8_t> all(256);
    for (int b = 0; b < 256; b++)
        all[size_t(b)] = uint8_t(b);
    struct Target {
        int to;
        const char *system_name;
        int unit;
    };
    const Target targets[] = {{SYS_ICONV_UCS2, "UCS-2BE", 2}, {SYS_ICONV_UCS4, "UCS-4BE", 4}};
    for (int part : kParts) {
        for (const Target &t : targets) {
            const std::string charset = "ISO-8859-" + std::to_string(part);
            std::vector<uint8_t> expect = SystemConvert(all, charset, t.system_name);
            ASSERT_EQ(expect.size(), size_t(256 * t.unit)) << charset << " to " << t.system_name;
            // The buffer is prefilled with 0xEE, so any unit left unwritten shows up as a
            // mismatch.
            std::vector<uint8_t> got(256 * size_t(t.unit), 0xEE);
            int size = -1;
            ASSERT_EQ(SYS_IConvToUCS(part, t.to, all.data(), 256, got.data(), &size), 0) << charset;
            EXPECT_EQ(size, 256 * t.unit);
            for (int b = 0; b < 256; b++) {
                auto at = [&](const std::vector<uint8_t> &v) {
                    return std::vector<uint8_t>(v.begin() + b * t.unit, v.begin() + (b + 1) * t.unit);
                };
                // Comparing unit by unit names the exact byte that differs, instead of one failure
                // for the whole buffer.
                EXPECT_EQ(at(got), at(expect)) << charset << " byte " << b << " to " << t.system_name;
            }
        }
    }
}

TEST(Miniconv, EdgesAndRefusals)
{
    struct Case {
        int from, to;
        std::vector<uint8_t> in;
        int insize;
        bool null_outsize;
        int rc, error;
        std::vector<uint8_t> out;  // for rc 0
    };
    // The same byte differs by part: in part 15, 0xA4 becomes 0x20AC, while in part 1 it stays
    // 0x00A4.
    const Case cases[] = {
        {15, SYS_ICONV_UCS2, {0xA4}, 1, false, 0, 0, {0x20, 0xAC}},  // the euro sign
        {1, SYS_ICONV_UCS2, {0xA4}, 1, false, 0, 0, {0x00, 0xA4}},
        {1, SYS_ICONV_UCS4, {0x41}, 1, false, 0, 0, {0x00, 0x00, 0x00, 0x41}},
        {5, SYS_ICONV_UCS2, {0x41, 0xB0}, 2, false, 0, 0, {0x00, 0x41, 0x04, 0x10}},
        {1, SYS_ICONV_UCS2, {}, 0, false, 0, 0, {}},
        {3, SYS_ICONV_UCS2, {0x41}, 1, false, -1, SYS_ERR_NOBACKEND, {}},  // a part without a table
        {1, 32, {0x41}, 1, false, -1, SYS_ERR_NOBACKEND, {}},
        {1, SYS_ICONV_UCS2, {0x41}, -1, false, -1, SYS_ERR_ARG, {}},
        {1, SYS_ICONV_UCS4, {0x41}, 0x40000000, false, -1, SYS_ERR_ARG, {}},  // byte count beyond an int
        {1, SYS_ICONV_UCS2, {0x41}, 1, true, -1, SYS_ERR_ARG, {}},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> out(16, 0xEE);
        int size = -1;
        // Empty input passes null for both buffers with size 0, and this must still succeed with a
        // size of 0.
        int rc = SYS_IConvToUCS(c.from, c.to, c.in.empty() ? nullptr : c.in.data(), c.insize,
                                c.in.empty() ? nullptr : out.data(), c.null_outsize ? nullptr : &size);
        EXPECT_EQ(rc, c.rc) << c.from << " to " << c.to;
        EXPECT_EQ(errGetLastError(), c.error) << c.from << " to " << c.to;
        std::vector<uint8_t> untouched(16, 0xEE), expect = c.out;
        if (rc == 0) {
            EXPECT_EQ(size, int(c.out.size()));
            expect.resize(16, 0xEE);  // nothing written past the units, no terminator
            EXPECT_EQ(out, expect);
        } else {
            // On refusal, not a single output byte may change.
            EXPECT_EQ(out, untouched);
        }
    }
}
