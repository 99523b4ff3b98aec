// Pixel format shared by the texture uploads: chosen by the bytes each pixel really holds.
#pragma once

#include "gl/gl.h"

// GL pixel format for BYTES bytes per pixel; 0 when GL has none (the image is refused).
inline GLenum tmFormatForBytes(int bytes)
{
    switch (bytes) {
    case 1: return GL_LUMINANCE;
    case 2: return GL_LUMINANCE_ALPHA;
    case 3: return GL_RGB;
    case 4: return GL_RGBA;
    default: return 0;
    }
}
