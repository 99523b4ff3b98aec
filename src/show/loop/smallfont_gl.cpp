/*
 * Uploads the font's texels as a 64 x 64 one-channel texture, stored in LOOP.MINIFONTTXT, and
 * draws characters from it as immediate-mode quads. SMALLFONT_Build needs a current GL context.
 * The drawing functions bind nothing, so the texture must already be bound when they run.
 */
#include "show/loop/smallfont.h"

#include "gl/gl.h"

#include <cstring>

void SMALLFONT_Build()
{
    static uint8_t texels[4096];
    SMALLFONT_Texels(texels);
    GLuint tex = 0;
    glGenTextures(1, &tex);
    LOOP.MINIFONTTXT = tex;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, 1, 64, 64, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, texels);
}

void DRAWSMALLCHAR(char C, float X, float Y, bool PIXEL)
{
    int g = SMALLFONT_Cell((unsigned char)C);
    // Cells map 200 columns and 100 rows onto device space: column 50, row 10 gives left -0.5, top
    // 0.8; with PIXEL, X and Y are device coordinates already, and the quad is 0.01 x 0.02 device
    // units either way.
    float left = PIXEL ? X : X * 0.01f - 1, top = PIXEL ? Y : 1 - Y * 0.02f;
    // Sixteen 4 x 6 texel cells a row: 'A', cell 33, gives s 0.0625, t 0.1875.
    float s = (g % 16) * 0.0625f, t = (g / 16) * 0.09375f;
    glBegin(GL_QUADS);
    glTexCoord2f(s, t);
    glVertex2f(left, top);
    glTexCoord2f(s + 0.0625f, t);
    glVertex2f(left + 0.01f, top);
    glTexCoord2f(s + 0.0625f, t + 0.09375f);
    glVertex2f(left + 0.01f, top - 0.02f);
    glTexCoord2f(s, t + 0.09375f);
    glVertex2f(left, top - 0.02f);
    glEnd();
}

void DRAWSMALLSTRING(const char *S, float X, float Y, bool PIXEL)
{
    size_t n = S ? std::strlen(S) : 0;
    for (size_t i = 0; i < n; i++) {
        if (PIXEL)
            DRAWSMALLCHAR(S[i], X + i * 0.01f, Y, true);
        else
            DRAWSMALLCHAR(S[i], X + i, Y, false);
    }
}
