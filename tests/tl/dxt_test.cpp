// DXT block decoding, the DDS reader and the DDZ container.
#include "img_env.h"
#include "tl/dxt.h"

using fx::Bytes;

namespace {

// One decoded pixel; a stays -1 for DXT1, whose decoder is given three-byte pixels.
struct Px {
    int r, g, b, a;
};

// Decodes one 4 × 4 block into 4-byte pixels (3 for DXT1).
std::vector<Px> decodeBlock(int kind, const Bytes &blk)
{
    // 64 bytes hold the 16 pixels at four bytes each; DXT1 fills only the first 48.
    uint8_t out[64] = {};
    // c * 8 gives the 24 or 32 bits per output pixel passed to the decoder. Kind 1 picks DXT1, 3
    // picks DXT3, and any other value picks DXT5.
    int c = kind == 1 ? 3 : 4;
    (kind == 1 ? dxt1Decompress : kind == 3 ? dxt3Decompress : dxt5Decompress)(blk.data(), out, 4, 4, c * 8);
    std::vector<Px> px;
    for (int i = 0; i < 16; i++)
        px.push_back({out[i * c], out[i * c + 1], out[i * c + 2], c == 4 ? out[i * c + 3] : -1});
    return px;
}

TEST(Dxt, ColourBlocksDecodeToKnownColours)
{
    // pixels 0..3 take colour numbers 0, 1, 2, 3
    Bytes four = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0};   // c0 red > c1 blue
    Bytes three = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0};  // c0 blue <= c1 red
    Bytes white = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    struct Case {
        Bytes blk;
        int pixel;
        Px want;
    };
    // c0 0xF800 expands to red 248 (31 << 3) and c1 0x001F to blue 248. With four colours, number
    // 2 is (2 c0 + c1) / 3 rounded: 496 / 3 gives red 165 and 248 / 3 gives blue 83; number 3
    // mirrors it. In three-colour mode number 2 is the mean, 124, and number 3 is black. The white
    // block has c0 == c1, so number 0 is 0xFFFF: 248, 252 (63 << 2), 248.
    Case cases[] = {
        {four, 0, {248, 0, 0, -1}},       {four, 1, {0, 0, 248, -1}},    {four, 2, {165, 0, 83, -1}},
        {four, 3, {83, 0, 165, -1}},      {three, 2, {124, 0, 124, -1}}, {three, 3, {0, 0, 0, -1}},
        {white, 15, {248, 252, 248, -1}},
    };
    for (Case &c : cases) {
        // Only r, g and b are compared, since a is always -1 for DXT1.
        Px p = decodeBlock(1, c.blk)[c.pixel];
        EXPECT_EQ(p.r, c.want.r) << c.pixel;
        EXPECT_EQ(p.g, c.want.g) << c.pixel;
        EXPECT_EQ(p.b, c.want.b) << c.pixel;
    }
}

TEST(Dxt, Dxt3AlphaNibbles)
{
    // Alpha nibbles are read low first. 0x10 gives pixels 0 and 1 the values 0 and 1, and 0xF2
    // gives pixels 2 and 3 the values 2 and 15. Each nibble n becomes n * 17, so 15 becomes 255.
    // Bytes 6 and 7 set pixels 12 to 15 to 255, and byte 2 leaves pixel 4 at 0.
    Bytes blk = {0x10, 0xF2, 0, 0, 0, 0, 0xFF, 0xFF};
    // The colour half is the four-colour block of the test above, so pixel 2 has red 165.
    fx::append(blk, Bytes{0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0});
    std::vector<Px> px = decodeBlock(3, blk);
    int want[] = {0, 17, 34, 255};
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(px[i].a, want[i]) << i;
    EXPECT_EQ(px[15].a, 255);
    EXPECT_EQ(px[4].a, 0);
    // DXT3 colour blocks always use four colours
    EXPECT_EQ(px[2].r, 165);
}

TEST(Dxt, Dxt5AlphaTables)
{
    // pixels 0..3 take alpha numbers 0, 1, 2, 7
    struct Case {
        uint8_t a0, a1;
        int want[4];
    };
    // With a0 > a1 the eight-value table gives number 2 = (6·200 + 100) / 7 = 185.7, rounded to
    // 186, and number 7 = (200 + 6·100) / 7 = 114.3, rounded to 114. With a0 ≤ a1 the six-value
    // table gives number 2 = (4·100 + 200) / 5 = 120, and number 7 is 255.
    Case cases[] = {{200, 100, {200, 100, 186, 114}}, {100, 200, {100, 200, 120, 255}}};
    for (Case &c : cases) {
        // Index bytes 0x88 0x0E 0x00 form the little-endian value 0xE88, read three bits per pixel
        // from the low end: 0, 1, 2, 7.
        Bytes blk = {c.a0, c.a1, 0x88, 0x0E, 0x00, 0, 0, 0};
        Bytes col = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0};  // c0 <= c1 still gives four colours
        fx::append(blk, col);
        std::vector<Px> px = decodeBlock(5, blk);
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(px[i].a, c.want[i]) << int(c.a0) << " " << i;
        // Pixel 3 takes colour number 3, (c0 + 2 c1) / 3, with red 248 only in c1, giving 2·248 /
        // 3 = 165.
        EXPECT_EQ(px[3].r, 165);
    }
}

TEST(Dxt, PartialBlocksWriteOnlyInsidePixels)
{
    Bytes blk = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    // One spare byte sits past the 2 × 3 × 3 = 18 bytes of picture; with every byte preset to 7,
    // any write beyond the picture shows.
    uint8_t out[2 * 3 * 3 + 1];
    memset(out, 7, sizeof out);
    // Only 2 of the block's 4 columns and 3 of its 4 rows land in out.
    dxt1Decompress(blk.data(), out, 2, 3, 24);
    EXPECT_EQ(out[0], 248);
    // Byte 17 is the last channel of pixel (1, 2), the last pixel inside the picture.
    EXPECT_EQ(out[17], 248);
    EXPECT_EQ(out[18], 7);  // one past the 2 × 3 picture
}

class Dds : public ImgTest {};

// Every level is the same solid red DXT1 block; the level index is ignored.
Bytes solid1(int)
{
    return fx::dxt1Solid(0xF800);
}

TEST_F(Dds, QualityDropsLevels)
{
    // fx::dds takes width, height, fourcc, the number of levels written, the header's level count,
    // and a block maker per level. Here level i is solid green 0x07E0 with alpha 10 * i.
    Bytes file = fx::dds(256, 256, "DXT5", 9, 9, [](int i) { return fx::dxt5Solid(0x07E0, uint8_t(10 * i)); });
    std::string f = write("q.dds", file);
    struct Case {
        int quality;
        bool gpu;
        int size, levels;
    };
    // Each quality step below high halves the side and drops one leading level: medium keeps 128
    // and 8, low keeps 64 and 7. The GPU case checks that kept blocks shrink the same way.
    for (Case c : {Case{TXHQUALITY, false, 256, 9}, Case{TXMQUALITY, false, 128, 8}, Case{TXLQUALITY, false, 64, 7},
                   Case{TXLQUALITY, true, 64, 7}}) {
        SCOPED_TRACE(testing::Message() << c.quality << " gpu " << c.gpu);
        // txOptions settings are global and carry into the next iteration, so each case sets both
        // the quality and the DXT5 option it needs.
        txOptions(TXSETQUALITY, c.quality);
        txOptions(TXDXT5, c.gpu);
        Loaded img(txLoad(f.c_str()));
        ASSERT_TRUE(img);
        EXPECT_EQ(img->source, TXDDS);
        EXPECT_EQ(img->width, c.size);
        EXPECT_EQ(img->height, c.size);
        EXPECT_EQ(img->mipmap, c.levels);
        EXPECT_EQ(img->bpp, 32);
        // The fourcc is the four letters packed low byte first.
        EXPECT_EQ(img->fourcc, int32_t('D' | 'X' << 8 | 'T' << 16 | '5' << 24));
        if (c.gpu) {
            EXPECT_EQ(img->type, TXCOMPRESSED);
            EXPECT_EQ(img->subtype, 0x83F3);
            // 64 × 64 in 4 × 4 blocks is 16 × 16 blocks of 16 bytes, 4096 bytes.
            EXPECT_EQ(img->imagesize[0], 16u * 16 * 16);
        } else {
            EXPECT_EQ(img->type, TXBGR);
            EXPECT_EQ(img->subtype, TXRGBA);
            EXPECT_EQ(img->imagesize[0], uint32_t(c.size * c.size * 4));
            // first kept level is file level 9 - levels; its alpha says which
            EXPECT_EQ(img.at(0, 0, 3), 10 * (9 - c.levels));
            // Green 0x07E0 has all six green bits set: 63 << 2 = 252.
            EXPECT_EQ(img.at(0, 0, 1), 252);
        }
    }
}

TEST_F(Dds, SmallLevelsAndCounts)
{
    // Blocks are decoded for every load in this test.
    txOptions(TXDXT1, 0);
    {
        Loaded img(txLoad(write("z.dds", fx::dds(8, 8, "DXT1", 1, 0, solid1)).c_str()));  // count 0 means 1
        ASSERT_TRUE(img);
        EXPECT_EQ(img->mipmap, 1);
        EXPECT_EQ(img->subtype, TXRGB);
    }
    {
        // 4x4 → 2x2 → 1x1; a count of 1000 stops when the sides reach zero
        Loaded img(txLoad(write("s.dds", fx::dds(4, 4, "DXT1", 3, 1000, solid1)).c_str()));
        ASSERT_TRUE(img);
        EXPECT_EQ(img->mipmap, 3);
        // Each level reports 64 bytes, one whole 4 × 4 block at 4 bytes a pixel, even the 2 × 2
        // and 1 × 1 levels and even though the subtype is TXRGB.
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(img->imagesize[i], 64u) << i;
    }
    {
        // 8192 wide claims 14 levels; only 13 slots, and only what is in the file is kept
        Loaded img(txLoad(write("w.dds", fx::dds(8192, 4, "DXT1", 14, 14, solid1)).c_str()));
        ASSERT_TRUE(img);
        EXPECT_EQ(img->mipmap, 13);
    }
    {
        // header says 9 levels, file holds 2: quality never drops every level
        txOptions(TXSETQUALITY, TXLQUALITY);
        Loaded img(txLoad(write("t.dds", fx::dds(16, 16, "DXT1", 2, 9, solid1)).c_str()));
        ASSERT_TRUE(img);
        EXPECT_EQ(img->mipmap, 1);
        EXPECT_EQ(img->height, img->width);
    }
}

TEST_F(Dds, BadFilesAreRefused)
{
    // A 64 × 64 DXT1 level 0 is 16 × 16 blocks of 8 bytes, 2048 bytes; removing the last byte
    // leaves it incomplete.
    Bytes cut = fx::dds(64, 64, "DXT1", 1, 1, solid1);
    cut.resize(cut.size() - 1);
    Bytes huge = fx::dds(4, 4, "DXT1", 1, 1, solid1);
    // Offset 16 of a DDS file is the header's width field, set here to 0xFFFFFFFF.
    fx::put32(huge, 16, 0xFFFFFFFFu);
    struct Case {
        const char *what;
        Bytes b;
        int code;
    };
    // Only the six-byte header cut reports 1002; the others get past the header and fail with
    // 1000. DXT2 is not an accepted fourcc.
    Case cases[] = {{"header cut", Bytes{'D', 'D', 'S', ' ', 0, 0}, 1002},
                    {"unknown fourcc", fx::dds(4, 4, "DXT2", 1, 1, solid1), 1000},
                    {"level 0 cut", cut, 1000},
                    {"huge width", huge, 1000}};
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(txLoad(write("bad.dds", c.b).c_str()), nullptr);
        EXPECT_EQ(txGetResult(), c.code);
    }
}

TEST_F(Dds, CompressedImagesGetNoPostProcessing)
{
    write("c_a.dds", fx::dds(8, 8, "DXT1", 1, 1, solid1));
    // Block bytes 1..8 are arbitrary; because the blocks are kept, they are never decoded.
    Bytes file = fx::dds(8, 8, "DXT1", 1, 1, [](int) { return Bytes{1, 2, 3, 4, 5, 6, 7, 8}; });
    txOptions(TXDXT1, 1);
    // Flip and low quality are both set, yet the kept image keeps width 8. Its 32 bytes (4 blocks
    // of 8) must match the file from offset 128, past the four-byte magic and 124-byte header.
    txOptions(TXHORIZONTALFLIP, 1);
    txOptions(TXSETQUALITY, TXLQUALITY);
    Loaded img(txLoad(write("c.dds", file).c_str()));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->type, TXCOMPRESSED);
    EXPECT_EQ(img->width, 8);
    ASSERT_EQ(img->imagesize[0], 32u);
    EXPECT_EQ(0, memcmp(img->image[0], file.data() + 128, 32));
}

class Ddz : public ImgTest {};

// Loads a DDS with its blocks kept, writes it as DDZ and returns the DDZ file name.
std::string makeDdz(ImgTest *t, const std::string &ddsname, const Bytes &dds)
{
    // These options stay set after return, so a later load of the DDZ also keeps its blocks unless
    // the caller turns DXT1 or DXT5 off.
    txOptions(TXDXT1, 1);
    txOptions(TXDXT5, 1);
    PXBITMAP src = txLoad(t->write(ddsname, dds).c_str());
    EXPECT_NE(src, nullptr);
    std::string out = t->path(ddsname + ".ddz");
    EXPECT_EQ(txSave(TXDDZ, out.c_str(), src), 0);
    txFree(&src);
    return out;
}

// DDZ level lengths in file order.
std::vector<int32_t> levelLengths(const Bytes &f)
{
    std::vector<int32_t> out;
    // The header is "KRV ", then width and height as 16-bit values at offsets 4 and 6, the fourcc
    // at 8 and the level count at 12, so levels start at 14. Each level is a 32-bit length
    // followed by its bytes.
    size_t pos = 14;
    // The count is read signed, so a negative count yields no entries; the loop also stops when
    // fewer than four bytes remain.
    for (int i = 0; i < int16_t(f[12] | f[13] << 8) && pos + 4 <= f.size(); i++) {
        int32_t n = int32_t(f[pos] | f[pos + 1] << 8 | f[pos + 2] << 16 | uint32_t(f[pos + 3]) << 24);
        out.push_back(n);
        // A positive length counts deflated bytes and a negative one stored bytes, so the step is
        // the magnitude. Widening to 64 bits keeps INT32_MIN from overflowing when negated.
        pos += 4 + size_t(n < 0 ? -int64_t(n) : n);
    }
    return out;
}

TEST_F(Ddz, RoundTripKeepsEveryLevelsBlocks)
{
    // 64 × 64 gives 7 levels, from 64 down to 1. Level i has colour 0x1234 + i and alpha i, so no
    // two levels match.
    Bytes dds = fx::dds(64, 64, "DXT5", 7, 7, [](int i) { return fx::dxt5Solid(uint16_t(0x1234 + i), uint8_t(i)); });
    std::string f = makeDdz(this, "r.dds", dds);
    Bytes file = read(f);
    ASSERT_GE(file.size(), 14u);
    EXPECT_EQ(0, memcmp(file.data(), "KRV ", 4));
    std::vector<int32_t> lens = levelLengths(file);
    ASSERT_EQ(lens.size(), 7u);
    EXPECT_GT(lens[0], 0);  // 4 KiB of one block repeated deflates
    EXPECT_LE(lens[6], 0);  // one 16-byte block does not
    Loaded img(txLoad(f.c_str()));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->source, TXDDZ);
    EXPECT_EQ(img->type, TXCOMPRESSED);
    EXPECT_EQ(img->fourcc, 0);
    EXPECT_EQ(img->mipmap, 7);
    // DDS level data starts at offset 128 and is compared level by level in file order. Sizes come
    // from dxtLevel with 16-byte blocks: 4096 for 64 × 64, down to 16 for 1 × 1.
    size_t pos = 128;
    for (int i = 0; i < 7; i++) {
        uint32_t n = uint32_t(fx::dxtLevel(64 >> i, 64 >> i, Bytes(16)).size());
        ASSERT_EQ(img->imagesize[i], n) << i;
        EXPECT_EQ(0, memcmp(img->image[i], dds.data() + pos, n)) << i;
        pos += n;
    }
}

TEST_F(Ddz, DecompressionSettingDecodesDdzButNotDds)
{
    Bytes dds = fx::dds(8, 8, "DXT1", 1, 1, solid1);
    std::string f = makeDdz(this, "d.dds", dds);
    // makeDdz left DXT1 at 1, so this setting alone makes the DDZ decode, while the plain DDS
    // below stays compressed.
    txOptions(TXDECOMPRESSDDS, TXDECOMPRESS);
    Loaded z(txLoad(f.c_str()));
    ASSERT_TRUE(z);
    EXPECT_EQ(z->type, TXBGR);
    EXPECT_EQ(z->subtype, TXRGB);
    // red first, then swapped to the default blue-first order by the loader
    EXPECT_EQ(z.at(7, 7, 2), 248);
    Loaded d(txLoad(path("d.dds").c_str()));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->type, TXCOMPRESSED);
}

TEST_F(Ddz, SingleLevelAtLowQualityShrinksOnlyWhenDecoded)
{
    std::string f = makeDdz(this, "one.dds", fx::dds(16, 16, "DXT1", 1, 1, solid1));
    // makeDdz left DXT1 at 1, so the first load keeps blocks and low quality leaves its width
    // alone.
    txOptions(TXSETQUALITY, TXLQUALITY);
    {
        Loaded img(txLoad(f.c_str()));
        ASSERT_TRUE(img);
        EXPECT_EQ(img->width, 16);
    }
    // Once decoded, low quality halves the side twice, 16 to 8 to 4, even though the file holds
    // one level.
    txOptions(TXDXT1, 0);
    Loaded img(txLoad(f.c_str()));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 4);
    EXPECT_EQ(img->height, 4);
}

TEST_F(Ddz, WriterOnlyTakesKeptDdsBlocks)
{
    // A TGA record and a decoded DDS both fail with -1 and result 1000; the writer takes only
    // blocks the DDS loader kept.
    PXBITMAP tga = txLoad(write("a.tga", fx::tga(4, 4, 24, true)).c_str());
    ASSERT_NE(tga, nullptr);
    EXPECT_EQ(txSave(TXDDZ, path("a.ddz").c_str(), tga), -1);
    EXPECT_EQ(txGetResult(), 1000);
    txFree(&tga);
    txOptions(TXDXT1, 0);
    PXBITMAP dec = txLoad(write("a.dds", fx::dds(4, 4, "DXT1", 1, 1, solid1)).c_str());
    ASSERT_NE(dec, nullptr);
    EXPECT_EQ(txSave(TXDDZ, path("b.ddz").c_str(), dec), -1);
    EXPECT_EQ(txGetResult(), 1000);
    txFree(&dec);
}

TEST_F(Ddz, BadFilesAreRefused)
{
    txOptions(TXDXT1, 1);
    // Builds a DDZ from its parts: header fields, then a 32-bit length before each level's bytes.
    // A negative length marks a stored level.
    auto ddz = [](int16_t w, int16_t h, const char *cc, int16_t count, std::vector<std::pair<int32_t, Bytes>> lv) {
        Bytes b = {'K', 'R', 'V', ' '};
        fx::put16(b, 4, uint16_t(w));
        fx::put16(b, 6, uint16_t(h));
        b.insert(b.end(), cc, cc + 4);
        fx::put16(b, 12, uint16_t(count));
        for (auto &l : lv) {
            fx::put32(b, b.size(), uint32_t(l.first));
            fx::append(b, l.second);
        }
        return b;
    };
    Bytes blk = fx::dxt1Solid(0xF800);
    Bytes badblock = {64, 0, 0, 0, 0xff, 0xff, 0, 0, 0, 0, 0, 0, 1, 2, 3};  // stream length past the level
    struct Case {
        const char *what;
        Bytes b;
        int code;
    };
    // "Stored level too short" gives 8 bytes where 8 × 8 DXT1 needs 4 blocks of 8, 32 bytes.
    // INT32_MIN has no positive counterpart in 32 bits.
    Case cases[] = {
        {"header cut", Bytes{'K', 'R', 'V', ' ', 4, 0}, 1002},
        {"unknown fourcc", ddz(4, 4, "DXT9", 1, {{-8, blk}}), 1000},
        {"negative width", ddz(-4, 4, "DXT1", 1, {{-8, blk}}), 1000},
        {"most negative length", ddz(4, 4, "DXT1", 1, {{INT32_MIN, blk}}), 1000},
        {"stored level too short", ddz(8, 8, "DXT1", 1, {{-8, blk}}), 1000},
        {"block stream past its level", ddz(4, 4, "DXT1", 1, {{int32_t(badblock.size()), badblock}}), 1000},
        {"no levels", ddz(4, 4, "DXT1", 0, {}), 1000},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(txLoad(write("bad.ddz", c.b).c_str()), nullptr);
        EXPECT_EQ(txGetResult(), c.code);
    }
    // a count beyond the stored levels keeps the levels that are there
    Loaded img(txLoad(write("more.ddz", ddz(8, 8, "DXT1", 4, {{-32, fx::dxtLevel(8, 8, blk)}, {-8, blk}})).c_str()));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->mipmap, 2);
}

}  // namespace
