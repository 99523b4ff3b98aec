#include "show/loop/smallfont.h"
#include "show/loop/timeline.h"

#include "gl/gl.h"

#include <cstring>

namespace {

struct Vertex {
    float x, y;
    float s, t;
    uint8_t rgba[4];
};

// Four corners a shape or a character; the text at most fills every text's room.
enum { TEXT_CHARS = TIMELINE_MAX_TEXTS * sizeof(TIMELINE_TEXT::text) };
Vertex shapes[TIMELINE_MAX_RECTS * 4];
Vertex glyphs[TEXT_CHARS * 4];

uint8_t byte_of(float v)
{
    return (uint8_t)(v <= 0 ? 0 : v >= 1 ? 255 : v * 255 + 0.5f);
}

void corners(Vertex *v, float x0, float y0, float x1, float y1, float s0, float t0, float s1, float t1,
             const uint8_t rgba[4])
{
    v[0] = {x0, y0, s0, t0, {rgba[0], rgba[1], rgba[2], rgba[3]}};
    v[1] = {x1, y0, s1, t0, {rgba[0], rgba[1], rgba[2], rgba[3]}};
    v[2] = {x1, y1, s1, t1, {rgba[0], rgba[1], rgba[2], rgba[3]}};
    v[3] = {x0, y1, s0, t1, {rgba[0], rgba[1], rgba[2], rgba[3]}};
}

int shape_vertices(const TIMELINE &t)
{
    for (int i = 0; i < t.rects; i++) {
        const TIMELINE_RECT &r = t.rect[i];
        const uint8_t c[4] = {byte_of(r.r), byte_of(r.g), byte_of(r.b), byte_of(r.a)};
        corners(&shapes[4 * i], r.x0, r.y0, r.x1, r.y1, 0, 0, 0, 0, c);
    }
    return 4 * t.rects;
}

// The small font's cells: 4 x 6 texels of the 64 x 64 texture, 16 a row, the top row first.
int glyph_vertices(const TIMELINE &t)
{
    int n = 0;
    for (int i = 0; i < t.texts; i++) {
        const TIMELINE_TEXT &s = t.text[i];
        const uint8_t c[4] = {255, 255, 255, byte_of(s.a)};
        const float w = 4.0f * s.scale, h = 6.0f * s.scale;
        const size_t len = strnlen(s.text, sizeof s.text);
        for (size_t k = 0; k < len && n < TEXT_CHARS; k++, n++) {
            const int g = SMALLFONT_Cell((unsigned char)s.text[k]);
            const float u = (g % 16) * 0.0625f, v = (g / 16) * 0.09375f;
            const float x = s.x + k * w;
            corners(&glyphs[4 * n], x, s.y, x + w, s.y + h, u, v, u + 0.0625f, v + 0.09375f, c);
        }
    }
    return 4 * n;
}

void draw_arrays(const Vertex *v, int count, bool textured)
{
    glVertexPointer(2, GL_FLOAT, sizeof(Vertex), &v->x);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), v->rgba);
    if (textured)
        glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &v->s);
    glDrawArrays(GL_QUADS, 0, count);
}

}  // namespace

void TIMELINE_Draw(const TIMELINE &t, int width, int height)
{
    if (t.rects == 0 && t.texts == 0)
        return;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (glBindBuffer)
        glBindBuffer(GL_ARRAY_BUFFER, 0);  // the arrays are in client memory
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    draw_arrays(shapes, shape_vertices(t), false);
    // The font is luminance without alpha: added, so its black texels leave the panel as it is.
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, LOOP.MINIFONTTXT);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    draw_arrays(glyphs, glyph_vertices(t), true);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glColor4f(1, 1, 1, 1);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
}
