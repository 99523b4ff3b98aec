/*
 * Moves pictures between 8-bit Images and float Canvases, and reads and writes them as TGA or PNG.
 * Generators paint a Canvas in floats, and toImage turns each channel into a byte through toByte.
 * The TGA code writes and reads the 18-byte header itself and swaps between the in-memory R, G, B
 * order and the file's B, G, R. PNG goes through libpng's simplified png_image calls.
 * readImageFile chooses a reader by the path's extension.
 */
#include "common/image.h"

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>

#include "common/fileio.h"

namespace orvtool {

Image makeImage(int w, int h, int channels)
{
    Image img;
    img.w = w;
    img.h = h;
    img.channels = channels;
    // The size is widened to size_t before multiplying, so w * h * channels is computed in size_t
    // rather than int.
    img.data.assign(size_t(w) * h * channels, 0);
    return img;
}

Canvas makeCanvas(int w, int h, float r, float g, float b, float a)
{
    Canvas c;
    c.w = w;
    c.h = h;
    c.rgba.resize(size_t(w) * h * 4);
    for (size_t i = 0; i < c.rgba.size(); i += 4) {
        c.rgba[i] = r;
        c.rgba[i + 1] = g;
        c.rgba[i + 2] = b;
        c.rgba[i + 3] = a;
    }
    return c;
}

uint8_t toByte(float v)
{
    // Written as !(v > 0) so that NaN, as well as zero and negatives, gives 0.
    if (!(v > 0.f))
        return 0;
    if (v >= 1.f)
        return 255;
    // Rounds to the nearest byte: 0.5 gives 127.5, which lround makes 128.
    return uint8_t(std::lround(v * 255.f));
}

// With channels 3 the canvas alpha is dropped, and with 4 it is kept.
Image toImage(const Canvas &c, int channels)
{
    Image img = makeImage(c.w, c.h, channels);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            for (int k = 0; k < channels; ++k)
                img.px(x, y)[k] = toByte(c.px(x, y)[k]);
    return img;
}

std::vector<uint8_t> encodeTga(const Image &img, bool bottomUp)
{
    const int ch = img.channels;
    // 18 header bytes with no ID field and no colour map, followed by exactly the pixel bytes.
    std::vector<uint8_t> out(18 + img.data.size());
    // Image type 2 is uncompressed true colour; the other header bytes stay 0.
    out[2] = 2;
    out[12] = uint8_t(img.w);
    out[13] = uint8_t(img.w >> 8);
    out[14] = uint8_t(img.h);
    out[15] = uint8_t(img.h >> 8);
    out[16] = uint8_t(ch * 8);
    // Bit 0x20 of the descriptor marks top-first rows, and the low bits give 8 alpha bits for
    // RGBA.
    out[17] = uint8_t((bottomUp ? 0x00 : 0x20) | (ch == 4 ? 8 : 0));
    uint8_t *p = out.data() + 18;
    for (int row = 0; row < img.h; ++row) {
        // A bottom-up file stores the image's last row first.
        int y = bottomUp ? img.h - 1 - row : row;
        for (int x = 0; x < img.w; ++x, p += ch) {
            const uint8_t *s = img.px(x, y);
            p[0] = s[2];
            p[1] = s[1];
            p[2] = s[0];
            if (ch == 4)
                p[3] = s[3];
        }
    }
    return out;
}

bool writeTga(const std::string &path, const Image &img, bool bottomUp)
{
    std::vector<uint8_t> bytes = encodeTga(img, bottomUp);
    return writeFile(path, bytes.data(), bytes.size());
}

bool decodeTga(const std::vector<uint8_t> &f, Image &out, std::string &err)
{
    if (f.size() < 18)
        return err = "shorter than a TGA header", false;
    if (f[1] != 0 || f[2] != 2)
        return err = "not an uncompressed true-colour TGA", false;
    // Width and height are little-endian 16-bit fields, so at most 65535 each.
    int w = f[12] | f[13] << 8, h = f[14] | f[15] << 8, bpp = f[16];
    if (bpp != 24 && bpp != 32)
        return err = "not 24 or 32 bits per pixel", false;
    int ch = bpp / 8;
    // f[0] is the length of the ID field, which sits between the header and the pixels and is
    // skipped.
    size_t start = 18 + size_t(f[0]);
    // The pixel data is checked for length before any read: a 512 x 512 32-bit file needs at least
    // 18 + 1048576 bytes plus its ID field.
    if (f.size() < start + size_t(w) * h * ch)
        return err = "pixel data truncated", false;
    bool topFirst = (f[17] & 0x20) != 0;
    out = makeImage(w, h, ch);
    const uint8_t *p = f.data() + start;
    for (int row = 0; row < h; ++row) {
        // A bottom-up file fills the image from its last row, so out is always top first.
        int y = topFirst ? row : h - 1 - row;
        for (int x = 0; x < w; ++x, p += ch) {
            uint8_t *d = out.px(x, y);
            d[0] = p[2];
            d[1] = p[1];
            d[2] = p[0];
            if (ch == 4)
                d[3] = p[3];
        }
    }
    return true;
}

bool writePng(const std::string &path, const Image &img)
{
    png_image im{};
    im.version = PNG_IMAGE_VERSION;
    im.width = (png_uint_32)img.w;
    im.height = (png_uint_32)img.h;
    im.format = img.channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // A row stride of 0 lets libpng use tightly packed rows, which matches Image's layout. A
    // nonzero return means success.
    if (png_image_write_to_file(&im, path.c_str(), 0, img.px(0, 0), 0, nullptr))
        return true;
    png_image_free(&im);
    // Any partly written file is removed, so a failed write leaves no output.
    std::remove(path.c_str());
    return false;
}

bool readPng(const std::string &path, Image &out, std::string &err)
{
    png_image im{};
    im.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&im, path.c_str()))
        return err = im.message, false;
    bool alpha = (im.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // The read is asked for 8-bit RGB or RGBA, and libpng converts other PNG formats to it.
    im.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    out = makeImage(int(im.width), int(im.height), alpha ? 4 : 3);
    if (!png_image_finish_read(&im, nullptr, out.data.data(), 0, nullptr)) {
        err = im.message;
        png_image_free(&im);
        return false;
    }
    return true;
}

bool readImageFile(const std::string &path, Image &out, std::string &err)
{
    // Only a lower-case ".png" after at least one character selects PNG; every other path is
    // decoded as TGA.
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0)
        return readPng(path, out, err);
    std::vector<uint8_t> bytes;
    if (!readFile(path, bytes))
        return err = "cannot read " + path, false;
    return decodeTga(bytes, out, err);
}

}  // namespace orvtool
