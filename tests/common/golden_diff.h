// Comparing rendered pictures with stored reference pictures (PNG, 8-bit RGB).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GOLDEN_IMAGE {
    int WIDTH = 0, HEIGHT = 0;
    std::vector<uint8_t> RGB;  // rows top first, packed
};

// 0, or -1 with a reason in ERR (missing, not a PNG, truncated, too large).
int GOLDEN_READPNG(const char *PATH, GOLDEN_IMAGE &IMG, std::string &ERR);
// With the show's snapshot writer (highest compression: the references live in git). 0 or -1.
int GOLDEN_WRITEPNG(const char *PATH, const GOLDEN_IMAGE &IMG);

// Per channel, a difference up to this is rounding and counts as none.
constexpr int GOLDEN_TOLERANCE = 2;
// Side of the square blocks over which differences are averaged: one odd pixel (a point sprite that
// rounds the other way) stays small, a changed feature of a few pixels does not.
constexpr int GOLDEN_BLOCK = 8;

struct GOLDEN_DIFF {
    // Differences beyond the tolerance:
    double MEAN = 0;               // mean over every channel of every pixel (0 ... 255)
    double BLOCK = 0;              // largest mean over one block of the pixels' largest channel difference
    int BLOCK_X = 0, BLOCK_Y = 0;  // top-left pixel of that block
    int PIXEL = 0;                 // largest single channel difference (before the tolerance), for the report only
};

struct GOLDEN_BOUNDS {
    double MEAN;
    double BLOCK;
};
// Absorbs the rounding of a software rasteriser; a wrong scene, a missing overlay or a moved
// camera is far above.
extern const GOLDEN_BOUNDS GOLDEN_DEFAULT_BOUNDS;

// False when the sizes differ (then D is untouched). Channel differences up to TOLERANCE count as none;
// with 0 every difference counts.
bool GOLDEN_COMPARE(const GOLDEN_IMAGE &A, const GOLDEN_IMAGE &B, GOLDEN_DIFF &D, int TOLERANCE = GOLDEN_TOLERANCE);
bool GOLDEN_WITHIN(const GOLDEN_DIFF &D, const GOLDEN_BOUNDS &BOUNDS);

// Structural similarity of the luminance (0.299 R + 0.587 G + 0.114 B) of two pictures of one
// size, over the whole 8 x 8 windows that tile them (a partial row or column at the edge is left
// out), with the usual constants for 8-bit values: 1 for equal pictures, lower as local structure,
// contrast or brightness differ. Sizes that differ or pictures smaller than a window give 0.
double GOLDEN_SSIM(const GOLDEN_IMAGE &A, const GOLDEN_IMAGE &B);

// |A - B| per channel times GAIN, saturated; the sizes must match.
GOLDEN_IMAGE GOLDEN_DIFFIMAGE(const GOLDEN_IMAGE &A, const GOLDEN_IMAGE &B, int GAIN);
