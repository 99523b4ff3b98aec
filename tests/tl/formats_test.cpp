// Format filters: round trips through our writers and the libraries, and refusal of bad files.
#include <png.h>
#include <jpeglib.h>

#include <cmath>

#include "img_env.h"
#include "tl/tl_int.h"

using fx::Bytes;
using fx::pat;

namespace {

// Every pixel of a blue-first (TXRGB order) record matches the pattern stored blue first.
void expectPattern(const Loaded &img, int c, bool swapped = false, int tol = 0)
{
    // ASSERT_NEAR returns only from this helper at the first mismatch, so the calling test carries
    // on with its next checks.
    for (int y = 0; y < img->height; y++)
        for (int x = 0; x < img->width; x++)
            for (int k = 0; k < c; k++) {
                // swapped reverses the first three channels, so k = 0 is compared with pattern
                // channel 2; a fourth channel stays in place. tol allows for lossy formats.
                int kk = (swapped && k < 3) ? 2 - k : k;
                ASSERT_NEAR(img.at(x, y, k), pat(x, y, kk), tol) << "x=" << x << " y=" << y << " k=" << k;
            }
}

class Formats : public ImgTest {};

TEST_F(Formats, TargaTopDownAndBottomUpLoadTheSamePixels)
{
    struct Case {
        int bpp;
        bool topdown;
        int subtype;
    };
    // Both row orders must give the same pattern, so bottom-up rows are reversed on load; 8 bits
    // gives TXLUMINANCE.
    for (Case c : {Case{24, true, TXRGB}, Case{24, false, TXRGB}, Case{32, true, TXRGBA}, Case{32, false, TXRGBA},
                   Case{8, false, TXLUMINANCE}}) {
        SCOPED_TRACE(testing::Message() << c.bpp << (c.topdown ? " top-down" : " bottom-up"));
        Loaded img(txLoad(write("a.tga", fx::tga(5, 3, c.bpp, c.topdown, "id text")).c_str()));
        ASSERT_TRUE(img);
        EXPECT_EQ(img->source, TXTGA);
        EXPECT_EQ(img->width, 5);
        EXPECT_EQ(img->height, 3);
        EXPECT_EQ(img->bpp, c.bpp);
        EXPECT_EQ(img->subtype, c.subtype);
        // Five by three at 24 bits is 45 bytes, with no row padding.
        EXPECT_EQ(img->imagesize[0], 5u * 3 * c.bpp / 8);
        expectPattern(img, c.bpp / 8);
    }
}

TEST_F(Formats, TargaColourMapExpandsToBlueFirstPixels)
{
    // The test expects index i to expand to (i, 255 − i, i / 2) in record order, with no palette
    // left on the record.
    Loaded img(txLoad(write("m.tga", fx::tgaMapped(4, 2)).c_str()));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->bpp, 24);
    EXPECT_EQ(img->subtype, TXRGB);
    EXPECT_EQ(img->palette, nullptr);
    uint8_t i = pat(3, 1, 0);
    EXPECT_EQ(img.at(3, 1, 0), i);
    EXPECT_EQ(img.at(3, 1, 1), 255 - i);
    EXPECT_EQ(img.at(3, 1, 2), i / 2);
}

TEST_F(Formats, TargaWriterRoundTripsEveryLayout)
{
    struct Case {
        int type, bpp;
    };
    // TXRGBA and TXLUMINANCE records are marked TXRGB, as a reader delivers them; only the TXBGR
    // record holds red first, and it comes back reversed.
    for (Case c : {Case{TXRGB, 24}, Case{TXRGBA, 32}, Case{TXLUMINANCE, 8}, Case{TXBGR, 24}}) {
        SCOPED_TRACE(c.type);
        PXBITMAP src = txCreateDummy(c.type, 6, 4);
        ASSERT_NE(src, nullptr);
        src->type = c.type == TXBGR ? TXBGR : TXRGB;  // channel order as a reader delivers it
        Bytes p = fx::pattern(6, 4, c.bpp / 8);
        memcpy(src->image[0], p.data(), p.size());
        std::string f = path("w.tga");
        ASSERT_EQ(txSave(TXTGA, f.c_str(), src), 0);
        // the writer swaps a red-first record for the file and back afterwards
        EXPECT_EQ(0, memcmp(src->image[0], p.data(), p.size()));
        txFree(&src);
        Loaded img(txLoad(f.c_str()));
        ASSERT_TRUE(img);
        EXPECT_EQ(img->bpp, c.bpp);
        expectPattern(img, c.bpp / 8, c.type == TXBGR);
    }
}

TEST_F(Formats, WritersRefuseLayoutsTheyCannotStore)
{
    PXBITMAP src = txCreateDummy(TXRGB, 2, 2);
    // For a paletted record, TGA, PNG and JPEG refuse with 1005 and PPM with 1000; BMP refuses any
    // save with 1000.
    src->subtype = TXPALETTED;
    EXPECT_EQ(txSave(TXTGA, path("x.tga").c_str(), src), -1);
    EXPECT_EQ(txGetResult(), 1005);
    EXPECT_EQ(txSave(TXPNG, path("x.png").c_str(), src), -1);
    EXPECT_EQ(txGetResult(), 1005);
    EXPECT_EQ(txSave(TXJPEG, path("x.jpg").c_str(), src), -1);
    EXPECT_EQ(txGetResult(), 1005);
    EXPECT_EQ(txSave(TXPPM, path("x.ppm").c_str(), src), -1);
    EXPECT_EQ(txGetResult(), 1000);
    EXPECT_EQ(txSave(TXBMP, path("x.bmp").c_str(), src), -1);  // read-only format
    EXPECT_EQ(txGetResult(), 1000);
    src->subtype = TXRGB;
    // A missing directory gives a different code per writer: 2 from Targa, 9 from PNG.
    EXPECT_EQ(txSave(TXTGA, (dir + "/no/such/dir/x.tga").c_str(), src), -1);
    EXPECT_EQ(txGetResult(), 2);
    EXPECT_EQ(txSave(TXPNG, (dir + "/no/such/dir/x.png").c_str(), src), -1);
    EXPECT_EQ(txGetResult(), 9);
    txFree(&src);
}

TEST_F(Formats, BitmapRowsAndPalettes)
{
    struct Case {
        int w, bpp;
        bool clr;
        int subtype;
    };
    // width 3 at 24 bits has padded rows; 8-bit with and without colours-used
    for (Case c : {Case{4, 24, false, TXRGB}, Case{3, 24, false, TXRGB}, Case{5, 32, false, TXRGBA},
                   Case{6, 8, true, TXPALETTED}, Case{7, 8, false, TXLUMINANCE}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.bpp);
        Loaded img(txLoad(write("b.bmp", fx::bmp(c.w, 3, c.bpp, c.clr)).c_str()));
        ASSERT_TRUE(img);
        EXPECT_EQ(img->source, TXBMP);
        EXPECT_EQ(img->subtype, c.subtype);
        EXPECT_EQ(img->imagesize[0], uint32_t(c.w * 3 * c.bpp / 8));
        expectPattern(img, c.bpp / 8);
        if (c.clr) {
            ASSERT_NE(img->palette, nullptr);
            // Palette entries take 4 bytes, and the test expects entry 200 to begin with 200.
            EXPECT_EQ(img->palette[4 * 200], 200);
        }
    }
}

TEST_F(Formats, BadBitmapsAreRefused)
{
    // Offsets follow the BMP header: 10 is the data offset, 18 the width, 28 the bits per pixel,
    // 30 the compression.
    Bytes four = fx::bmp(8, 2, 8);
    fx::put16(four, 28, 4);
    Bytes rle = fx::bmp(4, 2, 24);
    fx::put32(rle, 30, 1);
    Bytes shortdata = fx::bmp(4, 4, 24);
    shortdata.resize(shortdata.size() - 1);
    Bytes huge = fx::bmp(4, 4, 24);
    // A width of 0x7fffffff times 3 bytes a pixel is already past 32 bits.
    fx::put32(huge, 18, 0x7fffffff);
    Bytes negw = fx::bmp(4, 4, 24);
    fx::put32(negw, 18, uint32_t(-4));
    Bytes badoff = fx::bmp(4, 4, 24);
    fx::put32(badoff, 10, 0xfffffff0u);
    struct Case {
        const char *what;
        Bytes b;
        int code;
    };
    // Only the four-byte file reports 1002 and the 4-bit file 1004; every other refusal is 1000.
    Case cases[] = {{"header only", Bytes{'B', 'M', 0, 0}, 1002},
                    {"4 bits", four, 1004},
                    {"run-length", rle, 1000},
                    {"short data", shortdata, 1000},
                    {"huge width", huge, 1000},
                    {"negative width", negw, 1000},
                    {"offset past end", badoff, 1000}};
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(txLoad(write("bad.bmp", c.b).c_str()), nullptr);
        EXPECT_EQ(txGetResult(), c.code);
    }
}

TEST_F(Formats, BadTargasAreRefused)
{
    Bytes shortdata = fx::tga(4, 4, 24, true);
    shortdata.resize(shortdata.size() - 1);
    // Targa header offsets: 5 is the colour map length, 7 the map entry size in bits, 12 the
    // width. A full header is 18 bytes, so 12 bytes is a cut header.
    Bytes bigmap = fx::tgaMapped(2, 2);
    fx::put16(bigmap, 5, 512);  // detector accepts it, a 256-entry palette cannot hold it
    Bytes map16 = fx::tgaMapped(2, 2);
    map16[7] = 16;
    Bytes zero = fx::tga(4, 4, 24, true);
    fx::put16(zero, 12, 0);
    Bytes cut = fx::tga(2, 2, 24, true);
    cut.resize(12);
    struct Case {
        const char *what;
        Bytes b;
        int code;
    };
    Case cases[] = {{"header cut", cut, 1002},
                    {"short data", shortdata, 1000},
                    {"512-entry map", bigmap, 1000},
                    {"16-bit map", map16, 1000},
                    {"zero width", zero, 1000}};
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(txLoad(write("bad.tga", c.b).c_str()), nullptr);
        EXPECT_EQ(txGetResult(), c.code);
    }
}

TEST_F(Formats, PixmapRoundTripAndHeaders)
{
    // Each layout is written, checked to leave the record untouched, and read back; luminance uses
    // one channel and loads as TXLUMINANCE.
    for (int type : {TXRGB, TXBGR, TXLUMINANCE}) {
        SCOPED_TRACE(type);
        int c = type == TXLUMINANCE ? 1 : 3;
        PXBITMAP src = txCreateDummy(type, 5, 4);
        Bytes p = fx::pattern(5, 4, c);
        memcpy(src->image[0], p.data(), p.size());
        std::string f = path("w.ppm");
        ASSERT_EQ(txSave(TXPPM, f.c_str(), src), 0);
        EXPECT_EQ(0, memcmp(src->image[0], p.data(), p.size()));
        txFree(&src);
        Loaded img(txLoad(f.c_str()));
        ASSERT_TRUE(img);
        EXPECT_EQ(img->source, TXPPM);
        EXPECT_EQ(img->subtype, c == 1 ? TXLUMINANCE : TXRGB);
        expectPattern(img, c, type == TXBGR);
    }
    // the file is red first, the record blue first
    Loaded six(txLoad(write("p.ppm", fx::pnm(3, 2, true)).c_str()));
    ASSERT_TRUE(six);
    EXPECT_EQ(six.at(2, 1, 0), pat(2, 1, 2));
}

TEST_F(Formats, BadPixmapsAreRefused)
{
    std::string longline(200, '#');
    struct Case {
        const char *what;
        std::string text;
    };
    // Every case fails with 1000: a maximum other than 255, a second kind line where the size
    // belongs, a comment instead of a size, a negative size, 4 bytes where 16 are needed, a
    // 200-character line, and no line end after 255.
    Case cases[] = {{"no 255 line", "P6\n2 2\n65535\n"},  {"ascii kind", "P6\nP3\n"},
                    {"no size", "P5\n# c\nabc\n255\n"},   {"negative size", "P5\n-2 2\n255\n0000"},
                    {"short data", "P5\n4 4\n255\n0123"}, {"overlong line", "P5\n" + longline + "\n2 2\n255\n0000"},
                    {"no line end", "P5\n2 2\n255"}};
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(txLoad(write("bad.ppm", Bytes(c.text.begin(), c.text.end())).c_str()), nullptr);
        EXPECT_EQ(txGetResult(), 1000);
    }
}

TEST_F(Formats, DicomFilesAsToolsWriteThemLoad)
{
    struct Case {
        const char *what;
        fx::DicomSpec s;
    };
    auto spec = [](auto set) {
        fx::DicomSpec s;
        set(s);
        return s;
    };
    // Each variant must load as an 8-bit luminance picture of the spec's size; imagesize may
    // exceed w × h where an odd size is padded.
    Case cases[] = {
        {"OW pixel data, odd size padded", spec([](fx::DicomSpec &) {})},
        {"OB pixel data", spec([](fx::DicomSpec &s) { s.pixelVr = "OB"; })},
        {"even size", spec([](fx::DicomSpec &s) {
             s.w = 6;
             s.h = 4;
         })},
        {"implicit VR", spec([](fx::DicomSpec &s) { s.implicit = true; })},
        {"icon sequence before the pixels", spec([](fx::DicomSpec &s) { s.iconSequence = true; })},
        {"icon sequence, implicit VR", spec([](fx::DicomSpec &s) { s.iconSequence = s.implicit = true; })},
        {"private UN element over 64 KiB", spec([](fx::DicomSpec &s) { s.privateLength = 70000; })},
        {"no transfer syntax", spec([](fx::DicomSpec &s) { s.fullMeta = false; })},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Loaded img(txLoad(write("d.dcm", fx::dicom(c.s)).c_str()));
        if (!img) {
            // ADD_FAILURE with continue keeps the other variants running and prints the last
            // result code.
            ADD_FAILURE() << "not loaded, last error " << txGetResult();
            continue;
        }
        EXPECT_EQ(img->source, TXDICOM);
        EXPECT_EQ(img->width, c.s.w);
        EXPECT_EQ(img->height, c.s.h);
        EXPECT_EQ(img->bpp, 8);
        EXPECT_EQ(img->subtype, TXLUMINANCE);
        EXPECT_GE(img->imagesize[0], uint32_t(c.s.w * c.s.h));
        expectPattern(img, 1);
    }
}

TEST_F(Formats, DicomRefusesWhatItCannotShow)
{
    struct Case {
        const char *what;
        fx::DicomSpec s;
    };
    // Every refusal case starts from OB pixel data, changes one field, and must fail with 1000.
    auto spec = [](auto set) {
        fx::DicomSpec s;
        s.pixelVr = "OB";
        set(s);
        return s;
    };
    Case cases[] = {
        {"encapsulated pixel data", spec([](fx::DicomSpec &s) { s.pixelLength = 0xFFFFFFFFu; })},
        {"pixel data past the end", spec([](fx::DicomSpec &s) { s.pixelLength = 0xFFFFFFF0u; })},
        {"pixel data one byte past the end", spec([](fx::DicomSpec &s) { s.pixelLength = 17; })},
        {"more rows than pixels", spec([](fx::DicomSpec &s) { s.rows = 4; })},
        {"no rows", spec([](fx::DicomSpec &s) { s.rows = 0; })},
        {"no pixel data", spec([](fx::DicomSpec &s) { s.pixels = false; })},
        {"16 bits allocated", spec([](fx::DicomSpec &s) { s.bits = 16; })},
        {"sequence of undefined length", spec([](fx::DicomSpec &s) {
             s.iconSequence = true;
             s.sequenceLength = 0xFFFFFFFFu;
         })},
        {"sequence past the end", spec([](fx::DicomSpec &s) {
             s.iconSequence = true;
             s.sequenceLength = 0x10000;
         })},
        {"big endian", spec([](fx::DicomSpec &s) { s.syntax = "1.2.840.10008.1.2.2"; })},
        {"JPEG compressed", spec([](fx::DicomSpec &s) { s.syntax = "1.2.840.10008.1.2.4.50"; })},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(txLoad(write("bad.dcm", fx::dicom(c.s)).c_str()), nullptr);
        EXPECT_EQ(txGetResult(), 1000);
    }
}

// Every cut of a file is refused without reading past the bytes it was given (an exact-size buffer,
// so the address checker sees any over-read).
TEST_F(Formats, DicomTruncatedAnywhereIsRefused)
{
    for (bool implicit : {false, true}) {
        fx::DicomSpec s;
        s.implicit = implicit;
        s.iconSequence = true;
        Bytes whole = fx::dicom(s);
        // Every prefix from 0 up to one byte short of the whole file is tried, for explicit and
        // implicit VR, each with an icon sequence.
        for (size_t n = 0; n < whole.size(); n++) {
            // The vector holds exactly n chars, so any read past it is out of bounds; for n = 0,
            // data() may be null.
            std::vector<char> cut(whole.begin(), whole.begin() + long(n));
            PXBITMAP b = read_img(cut.data(), long(n));
            EXPECT_EQ(b, nullptr) << n << " bytes";
            if (b)
                txFree(&b);
        }
    }
}

// Writes a PNG with libpng itself.
void writePng(const std::string &f, int w, int h, int depth, int ctype, int channels)
{
    FILE *fp = fopen(f.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, fp);
    png_set_IHDR(png, info, w, h, depth, ctype, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Four palette entries; the pattern bytes are masked to 0..3 below, so every index names one
    // of them.
    png_color pal[4] = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}};
    if (ctype == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, pal, 4);
    png_write_info(png, info);
    // Bytes per pixel; for example, 16-bit RGB gives 3 × 16 / 8 = 6. The pattern is written as raw
    // bytes, so each 16-bit sample is whatever two pattern bytes form.
    int bytes = channels * depth / 8;
    Bytes p = fx::pattern(w, h, bytes);
    if (ctype == PNG_COLOR_TYPE_PALETTE)
        for (auto &v : p)
            v &= 3;
    for (int y = 0; y < h; y++)
        png_write_row(png, p.data() + size_t(y) * w * bytes);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    fclose(fp);
}

TEST_F(Formats, PngFromLibpngKeepsSamplesAsStored)
{
    struct Case {
        int depth, ctype, channels, bpp, subtype;
    };
    // Layouts the record has no subtype for (grey with alpha, and 16-bit colour) load as TXUNKNOWN
    // with bpp = channels × depth.
    Case cases[] = {{8, PNG_COLOR_TYPE_RGB, 3, 24, TXRGB},        {8, PNG_COLOR_TYPE_RGB_ALPHA, 4, 32, TXRGBA},
                    {8, PNG_COLOR_TYPE_GRAY, 1, 8, TXLUMINANCE},  {8, PNG_COLOR_TYPE_GRAY_ALPHA, 2, 16, TXUNKNOWN},
                    {16, PNG_COLOR_TYPE_RGB, 3, 48, TXUNKNOWN},   {16, PNG_COLOR_TYPE_RGB_ALPHA, 4, 64, TXUNKNOWN},
                    {8, PNG_COLOR_TYPE_PALETTE, 1, 8, TXPALETTED}};
    for (Case &c : cases) {
        SCOPED_TRACE(c.bpp);
        std::string f = path("l.png");
        writePng(f, 5, 3, c.depth, c.ctype, c.channels);
        Loaded img(txLoad(f.c_str()));
        ASSERT_TRUE(img);
        EXPECT_EQ(img->source, TXPNG);
        EXPECT_EQ(img->type, TXBGR);
        EXPECT_EQ(img->bpp, c.bpp);
        EXPECT_EQ(img->subtype, c.subtype);
        EXPECT_EQ(img->imagesize[0], uint32_t(5 * 3 * c.bpp / 8));
        if (c.ctype == PNG_COLOR_TYPE_PALETTE) {
            ASSERT_NE(img->palette, nullptr);
            // Record palette entries take 4 bytes; entry 2's second byte is the green 80 written
            // above, and the pixel keeps its index.
            EXPECT_EQ(img->palette[4 * 2 + 1], 80);
            EXPECT_EQ(img.at(1, 2, 0), pat(1, 2, 0) & 3);
        } else if (c.depth == 8) {
            // 16-bit files are checked only for layout and size, not for sample values.
            expectPattern(img, c.channels, c.channels >= 3);  // swapped to the default blue-first order
        }
    }
}

TEST_F(Formats, PngWriterRoundTrip)
{
    // byte order TXBGR: PNG data arrives red first and stays as it is
    txOptions(TXSETBYTEORDER, TXBGR);
    struct Case {
        int type, bpp;
        bool swapped;
    };
    // Under TXBGR order the loaded record is red first, so blue-first TXRGB and TXRGBA records
    // come back reversed, while TXBGR and grey do not.
    for (Case c :
         {Case{TXRGB, 24, true}, Case{TXBGR, 24, false}, Case{TXRGBA, 32, true}, Case{TXLUMINANCE, 8, false}}) {
        SCOPED_TRACE(c.type);
        PXBITMAP src = txCreateDummy(c.type, 7, 3);
        src->type = c.type == TXBGR ? TXBGR : TXRGB;
        Bytes p = fx::pattern(7, 3, c.bpp / 8);
        memcpy(src->image[0], p.data(), p.size());
        std::string f = path("w.png");
        ASSERT_EQ(txSave(TXPNG, f.c_str(), src), 0);
        txFree(&src);
        Loaded img(txLoad(f.c_str()));
        ASSERT_TRUE(img);
        EXPECT_EQ(img->bpp, c.bpp);
        expectPattern(img, c.bpp / 8, c.swapped);
    }
}

// Packed RGB rows as GL reads them (red first, top row first) load back unchanged; sizes that cannot
// be stored and paths that cannot be written are refused.
TEST_F(Formats, PngFromPackedRgbRows)
{
    const int w = 7, h = 3;
    Bytes rgb = fx::pattern(w, h, 3);
    std::string f = path("rows.png");
    ASSERT_EQ(txSavePNG(f.c_str(), w, h, rgb.data(), 6), 0);
    // With TXBGR order the red-first rows load unswapped, so the plain pattern check applies.
    txOptions(TXSETBYTEORDER, TXBGR);
    Loaded img(txLoad(f.c_str()));
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width, w);
    ASSERT_EQ(img->height, h);
    ASSERT_EQ(img->bpp, 24);
    expectPattern(img, 3);

    struct Case {
        const char *what, *name;
        int w, h;
        bool rows;
    } refused[] = {
        {"no name", nullptr, w, h, true},
        {"no rows", "a.png", w, h, false},
        {"no width", "b.png", 0, h, true},
        {"negative height", "c.png", w, -1, true},
        {"past 4 GiB", "d.png", 65536, 32768, true},
    };
    for (const Case &c : refused) {
        std::string p = c.name ? path(c.name) : "";
        EXPECT_EQ(txSavePNG(c.name ? p.c_str() : nullptr, c.w, c.h, c.rows ? rgb.data() : nullptr, 6), -1) << c.what;
    }
    EXPECT_EQ(txSavePNG((dir + "/no/such/dir/x.png").c_str(), w, h, rgb.data(), 6), -1);
}

TEST_F(Formats, TruncatedAndCorruptPngFailCleanly)
{
    PXBITMAP src = txCreateDummy(TXRGB, 16, 16);
    Bytes p = fx::pattern(16, 16, 3);
    memcpy(src->image[0], p.data(), p.size());
    std::string f = path("t.png");
    ASSERT_EQ(txSave(TXPNG, f.c_str(), src), 0);
    txFree(&src);
    Bytes whole = read(f);
    // Cuts after the 8-byte signature, inside the header, midway and 20 bytes from the end all
    // give 5.
    for (size_t cut : {size_t(8), size_t(20), size_t(40), whole.size() / 2, whole.size() - 20}) {
        SCOPED_TRACE(cut);
        Bytes b(whole.begin(), whole.begin() + cut);
        EXPECT_EQ(txLoad(write("cut.png", b).c_str()), nullptr);
        EXPECT_EQ(txGetResult(), 5);
    }
    Bytes huge = whole;
    fx::put32(huge, 16, 0x00ffffff);  // IHDR width, CRC now wrong as well
    EXPECT_EQ(txLoad(write("huge.png", huge).c_str()), nullptr);
}

TEST_F(Formats, JpegRoundTripWithinTolerance)
{
    txOptions(TXJPEGQUALITY, 100);
    struct Case {
        int type, c;
    };
    for (Case c : {Case{TXBGR, 3}, Case{TXRGB, 3}, Case{TXLUMINANCE, 1}}) {
        SCOPED_TRACE(c.type);
        PXBITMAP src = txCreateDummy(c.type, 16, 8);
        src->type = c.type == TXBGR ? TXBGR : TXRGB;
        // smooth content: JPEG keeps it within a few levels
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 16; x++)
                for (int k = 0; k < c.c; k++)
                    src->image[0][(y * 16 + x) * c.c + k] = uint8_t(40 + x * 8 + y * 4 + k * 30);
        Bytes orig(src->image[0], src->image[0] + src->imagesize[0]);
        std::string f = path("w.jpg");
        ASSERT_EQ(txSave(TXJPEG, f.c_str(), src), 0);
        EXPECT_EQ(0, memcmp(src->image[0], orig.data(), orig.size()));
        txFree(&src);
        Loaded img(txLoad(f.c_str()));
        ASSERT_TRUE(img);
        EXPECT_EQ(img->source, TXJPEG);
        EXPECT_EQ(img->bpp, c.c * 8);
        // loaded red first, delivered blue first (byte order TXRGB)
        for (size_t i = 0; i < orig.size(); i++) {
            size_t px = i / c.c, k = i % c.c;
            // A TXBGR source is red first, so loaded channel k of pixel px matches source channel
            // 2 − k; grey and TXRGB sources compare byte for byte.
            size_t from = c.c == 3 && c.type == TXBGR ? px * 3 + (2 - k) : i;
            ASSERT_NEAR(img->image[0][i], orig[from], 6) << i;
        }
    }
}

TEST_F(Formats, JpegOfRgbaWritesACompanionThatLoadsBackAsAlpha)
{
    txOptions(TXJPEGQUALITY, 100);
    PXBITMAP src = txCreateDummy(TXRGBA, 8, 8);
    src->type = TXRGB;
    for (size_t i = 0; i < src->imagesize[0]; i++)
        src->image[0][i] = (i % 4 == 3) ? 200 : 100;
    std::string f = path("tree.jpg");
    // Saving RGBA writes the colour to tree.jpg and a second file, tree_a.jpg, beside it; loading
    // tree.jpg brings that file back as alpha.
    ASSERT_EQ(txSave(TXJPEG, f.c_str(), src), 0);
    txFree(&src);
    EXPECT_FALSE(read(path("tree_a.jpg")).empty());
    Loaded img(txLoad(f.c_str()));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->bpp, 32);
    EXPECT_EQ(img->subtype, TXRGBA);
    EXPECT_NEAR(img.at(3, 3, 3), 200, 3);
    EXPECT_NEAR(img.at(3, 3, 0), 100, 3);
}

TEST_F(Formats, JpegWithoutJfifIsNotRecognisedAndCutJpegDoesNotHang)
{
    PXBITMAP src = txCreateDummy(TXRGB, 32, 32);
    std::string f = path("j.jpg");
    ASSERT_EQ(txSave(TXJPEG, f.c_str(), src), 0);
    txFree(&src);
    Bytes whole = read(f);
    Bytes exif = whole;
    // Bytes 6..9 of a JFIF file hold its APP0 identifier; writing Exif there makes detection fail
    // with 1000.
    memcpy(&exif[6], "Exif", 4);
    EXPECT_EQ(txLoad(write("e.jpg", exif).c_str()), nullptr);
    EXPECT_EQ(txGetResult(), 1000);
    // Each cut either loads at full size or fails with 5; the loop finishing shows that no cut
    // hangs.
    for (size_t cut : {size_t(12), size_t(30), whole.size() / 2, whole.size() - 2}) {
        SCOPED_TRACE(cut);
        PXBITMAP b = txLoad(write("cut.jpg", Bytes(whole.begin(), whole.begin() + cut)).c_str());
        if (b) {
            EXPECT_EQ(b->width, 32);  // a cut scan ends in an inserted end of image
            txFree(&b);
        } else {
            EXPECT_EQ(txGetResult(), 5);
        }
    }
}

TEST_F(Formats, DetectionOrder)
{
    struct Case {
        Bytes b;
        int id;
    };
    Bytes dcm = fx::dicom(2, 2);
    Case cases[] = {
        {fx::bmp(4, 1, 24), TXBMP}, {fx::tga(2, 2, 24, true), TXTGA}, {fx::pnm(2, 2, false), TXPPM}, {dcm, TXDICOM}};
    for (Case &c : cases) {
        // txImageType gets only a pointer, so each buffer gets 132 zero bytes appended, and
        // detection must still pick the right format.
        c.b.resize(c.b.size() + 132);
        tx_register_t *m = txImageType(reinterpret_cast<const char *>(c.b.data()));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->type, c.id);
    }
    // 200 bytes of 0x55 match no format.
    Bytes junk(200, 0x55);
    EXPECT_EQ(txImageType(reinterpret_cast<const char *>(junk.data())), nullptr);
    EXPECT_EQ(txGetResult(), 1000);
    EXPECT_EQ(txLoad(write("junk.bin", junk).c_str()), nullptr);
    EXPECT_EQ(txGetResult(), 1000);
    // An empty file is refused with 1000, and a missing one with 1.
    EXPECT_EQ(txLoad(write("empty.tga", Bytes()).c_str()), nullptr);
    EXPECT_EQ(txGetResult(), 1000);
    EXPECT_EQ(txLoad(path("missing.tga").c_str()), nullptr);
    EXPECT_EQ(txGetResult(), 1);
}

}  // namespace
