// Writing rendered frames as PNG files, through the image loader's PNG writer.
#pragma once

#include <cstdint>

// RGB rows top first, packed, at zlib LEVEL (0 .. 9). 0, or -1 when the size is unusable or the
// file cannot be written.
int SNAPSHOT_WritePng(const char *path, int width, int height, const uint8_t *rgb, int level);
