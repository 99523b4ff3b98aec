// Images come through the file layer: a pack entry and its companion load like plain files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "pack_builder.h"
#include "base/file.h"
#include "img_fixtures.h"
#include "scratch_dir.h"
#include "tl/tx.h"

// Both files are 4x2, so the 8-bit grey pk_tree_a.tga has one byte per pixel to pair with
// pk_tree.tga's colour pixels.
TEST(ImagePack, LoadsFromAPackWithItsCompanion)
{
    ScratchDir dir("orv_imgpack_");
    std::string pack = dir.path("images.dat");
    PackBytes p =
        buildPack({{"pk_tree.tga", fx::tga(4, 2, 24, false), true}, {"pk_tree_a.tga", fx::tga(4, 2, 8, true)}});
    FILE *f = fopen(pack.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(p.bytes.data(), 1, p.bytes.size(), f);
    fclose(f);
    ASSERT_EQ(SYS_FilePackOpen(pack.c_str()), 0);
    txInit(nullptr);
    PXBITMAP img = txLoad("pk_tree.tga");
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->bpp, 32);
    // Pixel (1, 1) of the 4-wide 32-bit rows starts at byte 20. Byte 3 equals the grey file's
    // pat(1, 1, 0), so the companion supplied alpha. Matching row 1 also shows the bottom-up file
    // was turned top first.
    EXPECT_EQ(img->image[0][4 * 5 + 1], fx::pat(1, 1, 1));
    EXPECT_EQ(img->image[0][4 * 5 + 3], fx::pat(1, 1, 0));
    txFree(&img);
}
