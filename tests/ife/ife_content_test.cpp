// The show's own overlay files: they parse, every layer can be drawn, and each keeps the promise
// the show relies on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/file.h"
#include "ife/ife.h"
#include "ife/ife_anim.h"

namespace {

// Parses one overlay file from ORV_OVERLAY_DIR and releases it on destruction. A parse error names
// the file and the parser's line and reason.
struct Loaded {
    ife_interface s{};
    explicit Loaded(const char *name)
    {
        std::string path = std::string(ORV_OVERLAY_DIR) + "/" + name;
        SYS_FILE_P f = SYS_FileOpen(path.c_str(), SYS_FILE_TEXT);
        EXPECT_NE(f, nullptr) << path;
        ife_error e{};
        EXPECT_EQ(IFE_PARSE(&s, f, &e), 0) << name << ":" << e.line << ": " << e.reason;
        SYS_FileClose(f);
    }
    ~Loaded() { IFE_RELEASE(&s); }
    // An index past the layer count adds a failure and returns a zeroed state instead of reading
    // outside the array.
    ife_state at(int layer, float t) const
    {
        ife_state st{};
        if (layer >= s.NUMOFLAYERS) {
            ADD_FAILURE() << "no layer " << layer;
            return st;
        }
        EXPECT_TRUE(IFE_SAMPLE(s.LAYERS[layer], t, &st));
        return st;
    }
};

}  // namespace

TEST(IfeContent, EveryOverlayLoadsWithDrawableLayers)
{
    for (const char *name : {"loading.ife", "fadein.ife", "flash.ife", "drumflash.ife", "keret.ife", "vege.ife"}) {
        Loaded o(name);
        ASSERT_GT(o.s.NUMOFLAYERS, 0) << name;
        for (int i = 0; i < o.s.NUMOFLAYERS; i++) {
            const ife_layer &l = o.s.LAYERS[i];
            EXPECT_GT(l.KEYS, 0) << name << " layer " << i;
            // No frame-buffer layers (their texture is undefined) and no blend that inherits.
            EXPECT_NE(strncmp(l.TEXTURENAME, "BUF", 3), 0) << name;
            // BLEND at most 6 and curves at most 2 keep every key on a defined blend and curve.
            // The animation tests show that higher curve numbers only fall back to linear.
            EXPECT_LE(l.BLEND, 6) << name;
            for (int k = 0; k < l.KEYS; k++)
                EXPECT_LE(l.KEY[k].INTERPOLATION, 2) << name;
        }
    }
}

TEST(IfeContent, LoadingBarGrowsFromAFixedLeftEdge)
{
    Loaded o("loading.ife");
    // Flat layers only: it is loaded before the texture cache starts.
    for (int i = 0; i < o.s.NUMOFLAYERS; i++)
        EXPECT_STREQ(o.s.LAYERS[i].TEXTURENAME, "white.tga");
    float last = -1;
    for (float t : {9.61f, 250.f, 500.f, 999.44f}) {
        ife_state fill = o.at(1, t);
        // X is the bar's centre, so X - WIDTH / 2 is its left edge, held at 242 while the width
        // grows. At 1000 the bar ends at 242 + 796 = 1038.
        EXPECT_NEAR(fill.X - fill.WIDTH / 2, 242, 1e-3) << t;
        EXPECT_GT(fill.WIDTH, last);
        last = fill.WIDTH;
    }
    EXPECT_NEAR(o.at(1, 1000).WIDTH, 796, 1e-3);
}

TEST(IfeContent, FlashesEndAddingNothing)
{
    for (const char *name : {"flash.ife", "drumflash.ife"}) {
        Loaded o(name);
        for (int i = 0; i < o.s.NUMOFLAYERS; i++) {
            ASSERT_EQ(o.s.LAYERS[i].BLEND, 1) << name;
            // flash.ife is sampled long after it ends, and drumflash.ife at 0, where it is silent.
            float t = name[0] == 'f' ? 1e9f : 0;  // flash: long after; drum: silence
            ife_state st = o.at(i, t);
            // Every layer of both files uses blend 1, and all of its colour must be zero at these
            // times.
            EXPECT_EQ(st.R + st.G + st.B, 0) << name;
        }
    }
    Loaded f("flash.ife");
    ife_state start = f.at(0, 0);
    // The flash starts with red above 0.9 and covers at least a 1280 x 720 frame.
    EXPECT_GT(start.R, 0.9f);
    EXPECT_GE(start.WIDTH, 1280);
    EXPECT_GE(start.HEIGHT, 720);
}

TEST(IfeContent, FadeInAndClosingCardComeAndGo)
{
    Loaded in("fadein.ife");
    EXPECT_FLOAT_EQ(in.at(0, 0).A, 1);
    // Layer 0 of the fade-in goes from opaque at 0 to clear at 13713, and layer 1 is black by
    // then.
    EXPECT_FLOAT_EQ(in.at(0, 13713).A, 0);
    EXPECT_FLOAT_EQ(in.at(1, 13713).R, 0);

    Loaded end("vege.ife");
    EXPECT_STREQ(end.s.LAYERS[0].TEXTURENAME, "vegecard.tga");
    for (int i = 0; i < end.s.NUMOFLAYERS; i++) {
        // At 0, each closing layer is either transparent or of zero width. It is fully opaque at
        // 500 and clear again at 1000.
        EXPECT_FLOAT_EQ(end.at(i, 0).A * end.at(i, 0).WIDTH, 0);
        EXPECT_FLOAT_EQ(end.at(i, 500).A, 1);
        EXPECT_FLOAT_EQ(end.at(i, 1000).A, 0);
    }
}
