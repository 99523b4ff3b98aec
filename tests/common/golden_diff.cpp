/*
 * Reads and writes reference pictures as packed 8-bit RGB and measures how far two of one size
 * differ. GOLDEN_COMPARE makes a single pass: each channel's absolute difference updates the raw
 * worst pixel, then has the tolerance removed and is summed for the mean, while each pixel's
 * largest remaining channel difference is added to its 8 x 8 block. Block sums are divided by the
 * pixels each block really holds. GOLDEN_SSIM is computed separately on luminance over whole
 * windows only.
 */
#include "golden_diff.h"

#include "tl/tx.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>

// Measured against renders with llvmpipe held to SSE4.1 (no AVX, no FMA): greetings with banded
// contour lines move most (mean 0.1, worst block 11.7); a picture of points moved by one pixel gives
// a mean above 1 and blocks above 25, a missing frame overlay blocks of 70.
const GOLDEN_BOUNDS GOLDEN_DEFAULT_BOUNDS = {0.5, 24.0};

// Checked before any buffer is allocated; at this limit a picture takes 16384 x 16384 x 3 =
// 805,306,368 bytes.
static const png_uint_32 MAX_SIDE = 16384;

int GOLDEN_READPNG(const char *PATH, GOLDEN_IMAGE &IMG, std::string &ERR)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, PATH)) {
        ERR = png.message;
        return -1;
    }
    if (png.width == 0 || png.height == 0 || png.width > MAX_SIDE || png.height > MAX_SIDE) {
        png_image_free(&png);
        ERR = "unreasonable picture size";
        return -1;
    }
    // Whatever colour type the file stores, libpng is asked for 8-bit RGB; a row stride of 0 below
    // means packed rows.
    png.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) {
        ERR = png.message;
        png_image_free(&png);
        return -1;
    }
    IMG.WIDTH = (int)png.width;
    IMG.HEIGHT = (int)png.height;
    // IMG is only touched here, so on every failure path it keeps its previous content.
    IMG.RGB.swap(rgb);
    return 0;
}

int GOLDEN_WRITEPNG(const char *PATH, const GOLDEN_IMAGE &IMG)
{
    // Compression level 9; a buffer that does not match the stated size is refused with -1.
    if (IMG.WIDTH <= 0 || IMG.HEIGHT <= 0 || IMG.RGB.size() != (size_t)IMG.WIDTH * IMG.HEIGHT * 3)
        return -1;
    return txSavePNG(PATH, IMG.WIDTH, IMG.HEIGHT, IMG.RGB.data(), 9);
}

bool GOLDEN_COMPARE(const GOLDEN_IMAGE &A, const GOLDEN_IMAGE &B, GOLDEN_DIFF &D, int TOLERANCE)
{
    const int w = A.WIDTH, h = A.HEIGHT;
    if (w != B.WIDTH || h != B.HEIGHT || A.RGB.size() != B.RGB.size() || A.RGB.size() != (size_t)w * h * 3)
        return false;
    GOLDEN_DIFF d;
    // Blocks per row, rounded up: a width of 320 gives 40, 321 gives 41.
    const int bw = (w + GOLDEN_BLOCK - 1) / GOLDEN_BLOCK;
    std::vector<double> blocks((size_t)bw * ((h + GOLDEN_BLOCK - 1) / GOLDEN_BLOCK), 0.0);
    double sum = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const uint8_t *a = &A.RGB[((size_t)y * w + x) * 3];
            const uint8_t *b = &B.RGB[((size_t)y * w + x) * 3];
            int big = 0;
            for (int c = 0; c < 3; c++) {
                int e = std::abs(a[c] - b[c]);
                d.PIXEL = std::max(d.PIXEL, e);
                // With tolerance 2 a difference of 5 counts as 3 and a difference of 2 as nothing;
                // PIXEL was taken before this.
                e = std::max(0, e - TOLERANCE);
                sum += e;
                big = std::max(big, e);
            }
            blocks[(size_t)(y / GOLDEN_BLOCK) * bw + x / GOLDEN_BLOCK] += big;
        }
    d.MEAN = sum / ((double)w * h * 3);
    for (size_t i = 0; i < blocks.size(); i++) {
        // Edge blocks may be partial: average over the pixels they really hold.
        int bx = (int)(i % bw) * GOLDEN_BLOCK, by = (int)(i / bw) * GOLDEN_BLOCK;
        // For a width of 21 the last block column starts at 16 and holds 5 columns, so a
        // full-height edge block averages over 40 pixels.
        int n = std::min(GOLDEN_BLOCK, w - bx) * std::min(GOLDEN_BLOCK, h - by);
        double m = blocks[i] / n;
        // Strict comparison keeps the first worst block in row order on ties; with no differences
        // BLOCK stays 0 at (0, 0).
        if (m > d.BLOCK) {
            d.BLOCK = m;
            d.BLOCK_X = bx;
            d.BLOCK_Y = by;
        }
    }
    D = d;
    return true;
}

bool GOLDEN_WITHIN(const GOLDEN_DIFF &D, const GOLDEN_BOUNDS &BOUNDS)
{
    return D.MEAN <= BOUNDS.MEAN && D.BLOCK <= BOUNDS.BLOCK;
}

GOLDEN_IMAGE GOLDEN_DIFFIMAGE(const GOLDEN_IMAGE &A, const GOLDEN_IMAGE &B, int GAIN)
{
    GOLDEN_IMAGE out;
    // Pictures of different sizes give an empty image of width 0, which GOLDEN_WRITEPNG then
    // refuses.
    if (A.WIDTH != B.WIDTH || A.HEIGHT != B.HEIGHT || A.RGB.size() != B.RGB.size())
        return out;
    out.WIDTH = A.WIDTH;
    out.HEIGHT = A.HEIGHT;
    out.RGB.resize(A.RGB.size());
    for (size_t i = 0; i < A.RGB.size(); i++)
        out.RGB[i] = (uint8_t)std::min(255, std::abs(A.RGB[i] - B.RGB[i]) * GAIN);
    return out;
}

static double luma(const GOLDEN_IMAGE &img, int x, int y)
{
    const uint8_t *p = &img.RGB[((size_t)y * img.WIDTH + x) * 3];
    return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
}

// SSIM of one window with top-left pixel (X0, Y0).
static double window_ssim(const GOLDEN_IMAGE &A, const GOLDEN_IMAGE &B, int x0, int y0)
{
    // These equal 6.5025 and 58.5225; they keep flat windows finite: two equal flat windows have
    // zero variance and covariance and give exactly 1.
    const double c1 = (0.01 * 255) * (0.01 * 255), c2 = (0.03 * 255) * (0.03 * 255);
    const int n = GOLDEN_BLOCK * GOLDEN_BLOCK;
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    for (int y = y0; y < y0 + GOLDEN_BLOCK; y++)
        for (int x = x0; x < x0 + GOLDEN_BLOCK; x++) {
            const double a = luma(A, x, y), b = luma(B, x, y);
            sa += a;
            sb += b;
            saa += a * a;
            sbb += b * b;
            sab += a * b;
        }
    const double ma = sa / n, mb = sb / n;
    // Population variances and covariance from the running sums, dividing by n rather than n - 1.
    const double va = saa / n - ma * ma, vb = sbb / n - mb * mb, cov = sab / n - ma * mb;
    return (2 * ma * mb + c1) * (2 * cov + c2) / ((ma * ma + mb * mb + c1) * (va + vb + c2));
}

double GOLDEN_SSIM(const GOLDEN_IMAGE &A, const GOLDEN_IMAGE &B)
{
    if (A.WIDTH != B.WIDTH || A.HEIGHT != B.HEIGHT)
        return 0;
    // Integer division drops partial windows: a 21-pixel-wide picture has 2 window columns.
    const int wx = A.WIDTH / GOLDEN_BLOCK, wy = A.HEIGHT / GOLDEN_BLOCK;
    if (wx == 0 || wy == 0)
        return 0;
    double sum = 0;
    for (int j = 0; j < wy; j++)
        for (int i = 0; i < wx; i++)
            sum += window_ssim(A, B, i * GOLDEN_BLOCK, j * GOLDEN_BLOCK);
    return sum / ((double)wx * wy);
}
