// Writing rendered frames as PNG files.
#pragma once

#include <cstdint>

// RGB rows bottom first (as GL reads them); written top first. 0 or -1.
int SNAPSHOT_WRITEPNG(const char *path, int width, int height, const uint8_t *rgb);
