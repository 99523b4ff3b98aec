/*
 * These tests feed text to IFE_PARSE through the fixture's scratch file and check the parsed
 * overlay field by field. The layout they rely on is a layer count and a header value, then for
 * each layer a texture name, a texture path, a layer name, a key count, a blend mode and that many
 * key lines of eleven space-separated numbers: TIME, X, Y, INTERPOLATION, ANGLE, WIDTH, HEIGHT, R,
 * G, B, A. Comments, CR line ends and padding must not change the result. Every refused file must
 * report the offending line and a reason, leave the overlay empty and return SYS_MemBlocks to its
 * count before the parse. IFE_CACHENAME is checked on its own.
 */
#include <clocale>
#include <cstring>
#include <string>

#include "base/mem.h"
#include "ife/ife.h"
#include "ife_fixture.h"

using IfeParse = IfeDir;

// One layer with header value 2. Its two keys run over 1200 time units from opaque white to opaque
// black, and each covers a 1280 x 720 rectangle centred on (640, 360); the first key uses curve 1
// and the layer uses blend 1.
static const char *FLASH = "# flash\n"
                           "1\n"
                           "2\n"
                           "white.tga\n"
                           "-\n"
                           "flash\n"
                           "2\n"
                           "1\n"
                           "0 640 360 1 0 1280 720 255 255 255 255\n"
                           "1200 640 360 0 0 1280 720 0 0 0 255\n";

TEST_F(IfeParse, ReadsEveryFieldOfAFile)
{
    ife_interface s{};
    ife_error e{};
    ASSERT_EQ(parse(FLASH, &s, &e), 0) << e.line << ": " << e.reason;
    ASSERT_EQ(s.NUMOFLAYERS, 1);
    EXPECT_EQ(s.KEYS, 2);
    // Parsing alone leaves TEXTURE at 0, as this test expects.
    const ife_layer &l = s.LAYERS[0];
    EXPECT_STREQ(l.TEXTURENAME, "white.tga");
    EXPECT_STREQ(l.TEXTUREPATH, "-");
    EXPECT_STREQ(l.LAYERNAME, "flash");
    EXPECT_EQ(l.TEXTURE, 0);
    EXPECT_EQ(l.BLEND, 1);
    ASSERT_EQ(l.KEYS, 2);
    EXPECT_EQ(l.KEY[0].TIME, 0);
    EXPECT_EQ(l.KEY[0].INTERPOLATION, 1);
    EXPECT_EQ(l.KEY[1].TIME, 1200);
    EXPECT_FLOAT_EQ(l.KEY[1].R, 0);
    EXPECT_FLOAT_EQ(l.KEY[1].A, 255);
    // After release the count and pointer are zero, so a released overlay reads as empty.
    IFE_RELEASE(&s);
    EXPECT_EQ(s.NUMOFLAYERS, 0);
    EXPECT_EQ(s.LAYERS, nullptr);
}

TEST_F(IfeParse, KeyLineFieldsInOrder)
{
    ife_interface s{};
    ife_error e{};
    // Key count 1 comes before blend mode 2, the same order as in FLASH.
    ASSERT_EQ(parse("1\n0\nlogo.tga\n-\nl\n1\n2\n1000 640 360 1 45 200 100 255 128 0 255\n", &s, &e), 0) << e.reason;
    const ife_keys &k = s.LAYERS[0].KEY[0];
    EXPECT_EQ(k.TIME, 1000);
    EXPECT_FLOAT_EQ(k.X, 640);
    EXPECT_FLOAT_EQ(k.Y, 360);
    EXPECT_EQ(k.INTERPOLATION, 1);
    EXPECT_FLOAT_EQ(k.ANGLE, 45);
    EXPECT_FLOAT_EQ(k.WIDTH, 200);
    EXPECT_FLOAT_EQ(k.HEIGHT, 100);
    EXPECT_FLOAT_EQ(k.R, 255);
    EXPECT_FLOAT_EQ(k.G, 128);
    EXPECT_FLOAT_EQ(k.B, 0);
    EXPECT_FLOAT_EQ(k.A, 255);
    IFE_RELEASE(&s);
}

// Comments anywhere, CR line ends and padding around values read the same as the plain file.
TEST_F(IfeParse, CommentsPaddingAndCarriageReturnsChangeNothing)
{
    // The same fields as FLASH, with comment lines between them, spaces and tabs around values,
    // CRLF endings and a trailing line past the last key.
    std::string noisy = "# one\n#two\n#\n"
                        "  1 \r\n"
                        "\t2\r\n"
                        "# texture\n"
                        "white.tga  \r\n"
                        " - \n"
                        "flash\n"
                        "  2 \r\n"
                        "1\n"
                        "# first key\n"
                        "0 640 360 1 0 1280 720 255 255 255 255\r\n"
                        "#\n# second key\n"
                        "1200 640 360 0 0 1280 720 0 0 0 255 \r\n"
                        "anything after the last key is not read\n";
    ife_interface a{}, b{};
    ife_error e{};
    ASSERT_EQ(parse(FLASH, &a, &e), 0);
    ASSERT_EQ(parse(noisy, &b, &e), 0) << e.line << ": " << e.reason;
    ASSERT_EQ(b.NUMOFLAYERS, 1);
    EXPECT_EQ(b.KEYS, 2);
    EXPECT_STREQ(b.LAYERS[0].TEXTURENAME, "white.tga");
    EXPECT_STREQ(b.LAYERS[0].TEXTUREPATH, "-");
    ASSERT_EQ(b.LAYERS[0].KEYS, 2);
    // A byte comparison, so every float in both keys must be bit-identical, not just close.
    EXPECT_EQ(0, memcmp(a.LAYERS[0].KEY, b.LAYERS[0].KEY, 2 * sizeof(ife_keys)));
    IFE_RELEASE(&a);
    IFE_RELEASE(&b);
}

// Times round half to even and clamp to the int32 range. Curves also round half to even but keep
// only the low byte: 257 gives 1, -1 gives 255, 1.5 and 2.5 both give 2, and .4 gives 0.
TEST_F(IfeParse, TimesAndCurvesRoundHalfToEvenAndSaturate)
{
    struct {
        const char *time, *curve;
        int32_t want_time;
        uint8_t want_curve;
    } cases[] = {
        {"2.5", "0", 2, 0},
        {"3.5", "1.5", 4, 2},
        {"-0.5", "2.5", 0, 2},
        {"1e12", "257", INT32_MAX, 1},
        {"-1e12", "-1", INT32_MIN, 255},
        {"9.61", ".4", 10, 0},
    };
    for (auto &c : cases) {
        // The time is the first field of the key line and the curve the fourth.
        std::string text =
            std::string("1\n0\nwhite.tga\n-\nl\n1\n2\n") + c.time + " 0 0 " + c.curve + " 0 1 1 0 0 0 0\n";
        ife_interface s{};
        ife_error e{};
        ASSERT_EQ(parse(text, &s, &e), 0) << c.time << ": " << e.reason;
        EXPECT_EQ(s.LAYERS[0].KEY[0].TIME, c.want_time) << c.time;
        EXPECT_EQ(s.LAYERS[0].KEY[0].INTERPOLATION, c.want_curve) << c.curve;
        IFE_RELEASE(&s);
    }
}

// 258 keeps its low byte, 258 - 256 = 2. X and Y clamp to plus and minus FLT_MAX, and text after
// the eleventh field is accepted.
TEST_F(IfeParse, BlendKeepsTheLowByteAndRealsSaturateToFloat)
{
    ife_interface s{};
    ife_error e{};
    ASSERT_EQ(parse("1\n0\nwhite.tga\n-\nl\n1\n258\n0 1e300 -1e300 0 0 1 1 0 0 0 0 extra fields\n", &s, &e), 0)
        << e.reason;
    EXPECT_EQ(s.LAYERS[0].BLEND, 2);
    EXPECT_EQ(s.LAYERS[0].KEY[0].X, FLT_MAX);
    EXPECT_EQ(s.LAYERS[0].KEY[0].Y, -FLT_MAX);
    IFE_RELEASE(&s);
}

TEST_F(IfeParse, EmptyOverlaysAndLayersWithoutKeysLoad)
{
    ife_interface s{};
    ife_error e{};
    // Zero layers parse to a null LAYERS, so s holds nothing to release before it is reused below.
    ASSERT_EQ(parse("0\n0\n", &s, &e), 0);
    EXPECT_EQ(s.NUMOFLAYERS, 0);
    EXPECT_EQ(s.LAYERS, nullptr);
    // A key count of 0 followed by blend 2 and no key lines at all.
    ASSERT_EQ(parse("1\n0\nwhite.tga\n-\nl\n0\n2\n", &s, &e), 0) << e.reason;
    EXPECT_EQ(s.LAYERS[0].KEYS, 0);
    EXPECT_EQ(s.LAYERS[0].KEY, nullptr);
    IFE_RELEASE(&s);
}

TEST_F(IfeParse, LongestLineAndLongValuesAreCut)
{
    std::string name(300, 'n');
    // "#" plus IFE_MAXLINE - 1 characters is exactly IFE_MAXLINE long and is accepted; the
    // over-long case in MalformedFilesAreRefused is one character longer and is refused.
    std::string comment = "#" + std::string(IFE_MAXLINE - 1, 'c');
    ife_interface s{};
    ife_error e{};
    ASSERT_EQ(parse(comment + "\n1\n0\n" + name + "\n-\nl\n0\n0\n", &s, &e), 0) << e.reason;
    EXPECT_EQ(strlen(s.LAYERS[0].TEXTURENAME), size_t(IFE_MAXVALUE));
    IFE_RELEASE(&s);
}

TEST_F(IfeParse, RealsIgnoreTheLocale)
{
    const char *old = setlocale(LC_NUMERIC, nullptr);
    // The name is copied because the string setlocale returns may be overwritten by the next
    // setlocale call.
    std::string saved = old ? old : "C";
    if (!setlocale(LC_NUMERIC, "de_DE.UTF-8") && !setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no comma-decimal locale installed";
    ife_interface s{};
    ife_error e{};
    int rc = parse("1\n0\nwhite.tga\n-\nl\n1\n2\n0 0.5 0 0 0 1 1 0 0 0 0\n", &s, &e);
    // Restored before any assertion, so a failed ASSERT cannot leave a comma-decimal locale for
    // later tests.
    setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_EQ(rc, 0) << e.reason;
    EXPECT_FLOAT_EQ(s.LAYERS[0].KEY[0].X, 0.5f);
    IFE_RELEASE(&s);
}

// Every damaged file is refused at the line that is wrong, leaves the overlay empty and leaks nothing.
TEST_F(IfeParse, MalformedFilesAreRefused)
{
    const std::string head = "1\n0\nwhite.tga\n-\nl\n";
    const std::string key = "0 640 360 0 0 10 10 255 255 255 255\n";
    struct {
        const char *what;
        std::string text;
        int line;
        const char *reason;
    } cases[] = {
        {"empty file", "", 1, "end of file"},
        {"only comments", "# a\n# b\n", 3, "end of file"},
        {"blank count line", "\n0\n", 1, "layer count"},
        {"count not a number", "one\n0\n", 1, "layer count"},
        {"count with trailing text", "1 layer\n0\n", 1, "layer count"},
        {"hexadecimal count", "0x1\n0\n", 1, "layer count"},
        {"real count", "1.0\n0\n", 1, "layer count"},
        {"negative layer count", "-1\n0\n", 1, "layer count"},
        {"too many layers", "1002\n0\n", 1, "layer count"},
        {"count beyond 64 bits", "99999999999999999999999\n0\n", 1, "layer count"},
        {"missing header value", "1\n", 2, "end of file"},
        {"header value not a number", "1\nx\n", 2, "header value"},
        {"header value beyond 32 bits", "1\n4294967296\n", 2, "header value"},
        {"file ends in a layer", "1\n0\nwhite.tga\n-\n", 5, "end of file"},
        {"empty texture name", "1\n0\n\n-\nl\n1\n0\n" + key, 3, "texture name"},
        {"negative key count", head + "-3\n2\n", 6, "key count"},
        {"too many keys", head + "10002\n2\n", 6, "key count"},
        {"blend not a number", head + "1\nadd\n" + key, 7, "blend mode"},
        {"blank blend line", head + "1\n\n" + key, 7, "blend mode"},
        {"file ends in the keys", head + "2\n2\n" + key, 9, "end of file"},
        {"ten fields", head + "1\n2\n0 640 360 0 0 10 10 255 255 255\n", 8, "10 fields"},
        {"empty key line", head + "1\n2\n\n", 8, "field 1"},
        {"two spaces", head + "1\n2\n0 640  360 0 0 10 10 255 255 255 255\n", 8, "field 3"},
        {"comma decimal", head + "1\n2\n0 640,5 360 0 0 10 10 255 255 255 255\n", 8, "field 2"},
        {"not a number", head + "1\n2\n0 640 360 0 0 10 10 255 255 255 nan\n", 8, "field 11"},
        {"infinite", head + "1\n2\n0 640 360 0 0 10 10 255 inf 255 255\n", 8, "field 9"},
        {"overflowing real", head + "1\n2\n0 640 360 0 0 10 10 255 255 1e999 255\n", 8, "field 10"},
        {"sign only", head + "1\n2\n- 640 360 0 0 10 10 255 255 255 255\n", 8, "field 1"},
        {"double sign", head + "1\n2\n+-1 640 360 0 0 10 10 255 255 255 255\n", 8, "field 1"},
        {"tab separated", head + "1\n2\n0\t640 360 0 0 10 10 255 255 255 255\n", 8, "field 1"},
        {"keys going backwards", head + "2\n2\n100 0 0 0 0 1 1 0 0 0 0\n50 0 0 0 0 1 1 0 0 0 0\n", 9, "backwards"},
        {"over-long line", "#" + std::string(IFE_MAXLINE, 'x') + "\n1\n", 1, "longer than"},
        {"over-long key line", head + "1\n2\n0 640 360 0 0 10 10 255 255 255 255 " + std::string(600, '0') + "\n", 8,
         "longer than"},
        {"second layer broken", "2\n0\nwhite.tga\n-\nl\n1\n2\n" + key + "white.tga\n-\nl\n1\nx\n", 13, "blend mode"},
        {"many layers, file ends", "1001\n0\n", 3, "end of file"},
    };
    // The block count before any case. Each refused parse must come back to it, so partly built
    // layers and keys are freed on every error path.
    int blocks = SYS_MemBlocks();
    for (auto &c : cases) {
        ife_interface s{};
        ife_error e{};
        EXPECT_EQ(parse(c.text, &s, &e), -1) << c.what;
        EXPECT_EQ(e.line, c.line) << c.what << ": " << e.reason;
        EXPECT_NE(strstr(e.reason, c.reason), nullptr) << c.what << ": " << e.reason;
        EXPECT_EQ(s.NUMOFLAYERS, 0) << c.what;
        EXPECT_EQ(s.LAYERS, nullptr) << c.what;
        EXPECT_EQ(SYS_MemBlocks(), blocks) << c.what;
    }
}

// Matching is exact and case-sensitive: "BUF0.JPG" and "GLOW" stay out of the cache, but
// "buf0.jpg", "glow" and "RTX" go to it, and so do names with a directory.
TEST(IfeNames, OnlyOrdinaryNamesGoToTheCache)
{
    for (const char *n : {"white.tga", "BUF0.JPG", "BUF7.JPG", "BUF9.JPG", "BUFFER", "RT", "GLOW"})
        EXPECT_FALSE(IFE_CACHENAME(n)) << n;
    for (const char *n : {"brenlow.tga", "White.tga", "buf0.jpg", "RTX", "glow", "gfx/logo.tga"})
        EXPECT_TRUE(IFE_CACHENAME(n)) << n;
}
