/*
 * Writes an 8-bit RGB PNG through libpng from packed rows, writing the buffer's last row first so
 * that a bottom-first GL read comes out upright.
 */
#include "show/offline/snapshot.h"

#include <png.h>

#include <cstdio>

int SNAPSHOT_WRITEPNG(const char *path, int width, int height, const uint8_t *rgb)
{
    FILE *f = std::fopen(path, "wb");
    if (!f)
        return -1;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by longjmp back to here; the structs and the file are released and -1
    // is returned.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(f);
        return -1;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = height - 1; y >= 0; y--)
        png_write_row(png, (png_const_bytep)(rgb + (size_t)y * width * 3));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // A failing close can still lose buffered data, so it decides the result.
    return std::fclose(f) == 0 ? 0 : -1;
}
