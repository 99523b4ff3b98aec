// Test scaffolding: a scratch directory and loader settings reset for every test.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "img_fixtures.h"
#include "read_file.h"
#include "scratch_dir.h"
#include "tl/tx.h"

// Each test gets its own scratch directory and a loader reinitialised with fixed options, so
// options set by one test never carry into the next. The directory lives in an optional so it is
// created in SetUp and removed in TearDown.
class ImgTest : public ::testing::Test {
public:
    std::optional<ScratchDir> scratch;
    std::string dir;

    void SetUp() override
    {
        scratch.emplace("orv_img_");
        dir = scratch->dir.string();
        txInit(nullptr);
        txOptions(TXSETBYTEORDER, TXRGB);
        txOptions(TXSETQUALITY, TXHQUALITY);
        txOptions(TXHORIZONTALFLIP, 0);
        txOptions(TXDECOMPRESSDDS, TXNODECOMPRESS);
        txOptions(TXDXT1, 0);
        txOptions(TXDXT3, 0);
        txOptions(TXDXT5, 0);
    }
    void TearDown() override { scratch.reset(); }
    std::string path(const std::string &name) const { return dir + "/" + name; }
    // Returns the path even when the file could not be opened, leaving the EXPECT to fail the
    // test; empty bytes give an empty file.
    std::string write(const std::string &name, const fx::Bytes &b) const
    {
        std::string p = path(name);
        FILE *f = fopen(p.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f) {
            if (!b.empty())
                fwrite(b.data(), 1, b.size(), f);
            fclose(f);
        }
        return p;
    }
    fx::Bytes read(const std::string &p) const { return ReadBytes(p); }
};

// Loads and checks size and depth; frees with the guard.
struct Loaded {
    // Owns the bitmap and frees it once at destruction.
    PXBITMAP bmp;
    explicit Loaded(PXBITMAP b) : bmp(b) {}
    ~Loaded()
    {
        if (bmp)
            txFree(&bmp);
    }
    PXBITMAP operator->() const { return bmp; }
    explicit operator bool() const { return bmp != nullptr; }
    // Reads level 0, packed rows of width pixels at bpp / 8 bytes each: at(2, 1, k) on a 5-wide
    // 24-bit picture reads byte (5 + 2) * 3 + k = 21 + k.
    uint8_t at(int x, int y, int k) const { return bmp->image[0][(size_t(y) * bmp->width + x) * (bmp->bpp / 8) + k]; }
};
