// Writes the fuzzers' seed files when ORV_WRITE_CORPUS names a directory (tests/fuzz/corpus);
// otherwise it only checks that every seed loads.
#include <sys/stat.h>

#include "img_env.h"

using fx::Bytes;

namespace {

// Collects seeds in the order they are added; each key is "target/name", used both as the failure
// message in the load check and as the output path below ORV_WRITE_CORPUS.
class Corpus : public ImgTest {
public:
    // name → bytes of each seed, grouped by target
    std::vector<std::pair<std::string, Bytes>> seeds;

    // Duplicate keys are not merged: both entries are load-checked, and the later one overwrites
    // the earlier file when the corpus is written.
    void add(const std::string &target, const std::string &name, const Bytes &b)
    {
        seeds.push_back({target + "/" + name, b});
    }
    // Saves b with the given filter to a temporary path and returns that file's bytes; a failed
    // save is recorded against name, but the read still runs.
    Bytes saved(int filter, PXBITMAP b, const std::string &name)
    {
        std::string p = path(name);
        EXPECT_EQ(txSave(filter, p.c_str(), b), 0) << name;
        return read(p);
    }
    // Fills level 0 with fx::pattern at bpp / 8 bytes a pixel (32 bits gives 4). It then marks the
    // record TXBGR only when type is TXBGR, and TXRGB for every other layout, including TXRGBA and
    // TXLUMINANCE.
    PXBITMAP pattern(int type, int w, int h)
    {
        PXBITMAP b = txCreateDummy(type, w, h);
        Bytes p = fx::pattern(w, h, b->bpp / 8);
        memcpy(b->image[0], p.data(), p.size());
        b->type = type == TXBGR ? TXBGR : TXRGB;
        return b;
    }
};

TEST_F(Corpus, SeedsLoad)
{
    add("fuzz_tga", "rgb24", fx::tga(8, 4, 24, true, "id"));
    add("fuzz_tga", "rgba32_bottomup", fx::tga(4, 4, 32, false));
    add("fuzz_tga", "grey", fx::tga(5, 3, 8, false));
    add("fuzz_tga", "mapped", fx::tgaMapped(4, 4));
    add("fuzz_bmp", "rgb24_w3", fx::bmp(3, 3, 24));
    add("fuzz_bmp", "rgba32", fx::bmp(4, 2, 32));
    add("fuzz_bmp", "pal8", fx::bmp(5, 2, 8, true));
    add("fuzz_pnm", "p6", fx::pnm(4, 3, true));
    add("fuzz_pnm", "p5", fx::pnm(5, 2, false, "# more\n"));
    add("fuzz_dicom", "grey", fx::dicom(4, 4));
    fx::DicomSpec dcm;
    dcm.pixelVr = "OB";
    dcm.fullMeta = false;
    add("fuzz_dicom", "minimal", fx::dicom(dcm));
    dcm.fullMeta = true;
    dcm.iconSequence = true;
    add("fuzz_dicom", "icon_sequence", fx::dicom(dcm));
    dcm.implicit = true;
    add("fuzz_dicom", "implicit", fx::dicom(dcm));
    PXBITMAP rgb = pattern(TXRGB, 8, 8), grey = pattern(TXLUMINANCE, 8, 8), rgba = pattern(TXRGBA, 4, 4);
    add("fuzz_png", "rgb", saved(TXPNG, rgb, "a.png"));
    add("fuzz_png", "grey", saved(TXPNG, grey, "b.png"));
    add("fuzz_png", "rgba", saved(TXPNG, rgba, "c.png"));
    // The progressive option is global and stays at 1 after the second save, so the grey JPEG seed
    // below is written progressive too.
    txOptions(TXJPEGPROGRESSIVE, 0);
    add("fuzz_jpeg", "baseline", saved(TXJPEG, rgb, "a.jpg"));
    txOptions(TXJPEGPROGRESSIVE, 1);
    add("fuzz_jpeg", "progressive", saved(TXJPEG, rgb, "b.jpg"));
    add("fuzz_jpeg", "grey", saved(TXJPEG, grey, "c.jpg"));
    txFree(&rgb);
    txFree(&grey);
    txFree(&rgba);
    // Level i gets colour 0x1234 * (i + 1), cut to 16 bits, and alpha 40 * i. For example, i = 2
    // gives 0x369C and 80, so every level differs.
    auto level = [](int i) { return fx::dxt5Solid(uint16_t(0x1234 * (i + 1)), uint8_t(40 * i)); };
    // DXT1 levels shift the colour right by their index: 0xF800, 0x7C00, 0x3E00, 0x1F00.
    Bytes dxt1 = fx::dds(8, 8, "DXT1", 4, 4, [](int i) { return fx::dxt1Solid(uint16_t(0xF800 >> i)); });
    Bytes dxt3 = fx::dds(8, 4, "DXT3", 2, 2, level);
    Bytes dxt5 = fx::dds(16, 16, "DXT5", 5, 5, level);
    add("fuzz_dds", "dxt1", dxt1);
    add("fuzz_dds", "dxt3", dxt3);
    add("fuzz_dds", "dxt5", dxt5);
    // With the DXT1 and DXT5 options at 1, the loaded DDS keeps its blocks, which the DDZ writer
    // needs; only these two seeds are converted.
    txOptions(TXDXT1, 1);
    txOptions(TXDXT5, 1);
    for (auto &d : {std::pair<const char *, Bytes *>{"dxt1", &dxt1}, {"dxt5", &dxt5}}) {
        PXBITMAP b = txLoad(write("in.dds", *d.second).c_str());
        ASSERT_NE(b, nullptr);
        add("fuzz_ddz", d.first, saved(TXDDZ, b, "out.ddz"));
        txFree(&b);
    }
    // every seed loads; the DDS/DDZ seeds both kept and decoded
    for (int gpu = 0; gpu < 2; gpu++) {
        txOptions(TXDXT1, gpu);
        txOptions(TXDXT3, gpu);
        txOptions(TXDXT5, gpu);
        for (auto &s : seeds) {
            PXBITMAP b = txLoad(write("seed", s.second).c_str());
            EXPECT_NE(b, nullptr) << s.first;
            if (b)
                txFree(&b);
        }
    }
    // Without the variable the test ends after the load check and writes nothing.
    const char *out = getenv("ORV_WRITE_CORPUS");
    if (!out)
        return;
    for (auto &s : seeds) {
        std::string p = std::string(out) + "/" + s.first;
        // Creates only the last directory level and ignores the result. An existing target
        // directory is fine, but the ORV_WRITE_CORPUS directory itself must already exist, or the
        // fopen assertion fails.
        mkdir(p.substr(0, p.rfind('/')).c_str(), 0755);
        FILE *f = fopen(p.c_str(), "wb");
        ASSERT_NE(f, nullptr) << p;
        fwrite(s.second.data(), 1, s.second.size(), f);
        fclose(f);
    }
}

}  // namespace
