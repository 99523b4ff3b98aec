// 8-bit images, a float canvas to paint on, and TGA/PNG files.
// The tools keep their own reading and writing beside the framework's image loader (src/tl): the
// loader reads only, while the generators write these files; it reads through the file layer and
// the process-wide options (byte order, flips, block compression) of a started framework, which these
// plain commands do not start; and the content tests read the generated files with these readers,
// apart from the loader the show reads them with, so that a fault in either shows against the other.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace orvtool {

// Rows top first, channels R, G, B[, A].
struct Image {
    int w = 0, h = 0, channels = 3;
    std::vector<uint8_t> data;
    uint8_t *px(int x, int y) { return &data[(size_t(y) * w + x) * channels]; }
    const uint8_t *px(int x, int y) const { return &data[(size_t(y) * w + x) * channels]; }
};

Image makeImage(int w, int h, int channels);

// Float RGBA painting surface, rows top first.
struct Canvas {
    int w = 0, h = 0;
    std::vector<float> rgba;
    float *px(int x, int y) { return &rgba[(size_t(y) * w + x) * 4]; }
    const float *px(int x, int y) const { return &rgba[(size_t(y) * w + x) * 4]; }
};

Canvas makeCanvas(int w, int h, float r, float g, float b, float a);
// Clamps to 0..1 and rounds to the nearest byte.
Image toImage(const Canvas &c, int channels);
uint8_t toByte(float v);

// Uncompressed type-2 TGA, no ID field; bottomUp selects descriptor bit 5 clear.
std::vector<uint8_t> encodeTga(const Image &img, bool bottomUp);
bool writeTga(const std::string &path, const Image &img, bool bottomUp);
// Reads type-2 24/32-bit TGAs of either row order into a top-first image.
bool decodeTga(const std::vector<uint8_t> &file, Image &out, std::string &err);

// 8-bit RGB or RGBA, non-interlaced, through libpng's one-call writer; a failed write leaves no file.
bool writePng(const std::string &path, const Image &img);
bool readPng(const std::string &path, Image &out, std::string &err);

// Loads a TGA or PNG by its extension.
bool readImageFile(const std::string &path, Image &out, std::string &err);

}  // namespace orvtool
