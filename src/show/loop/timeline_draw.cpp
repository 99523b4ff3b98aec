#include "show/loop/smallfont.h"
#include "show/loop/timeline.h"

#include "gl/gl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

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

// The band, the scenes, the waveform, the grid, the notes and the names and numbers change only with the
// window, the music, the sync data, the scene or the fade, and are thousands of small shapes and glyphs
// that a software renderer pays for one by one: they are painted into a texture when they change and
// drawn as one quad. The loop, the position, the played strip and the text line are drawn as shapes.
bool painted(TIMELINE_KIND kind)
{
    return kind != TL_PLAYED && kind != TL_LOOP && kind != TL_POSITION;
}

// Equal but for the opacity.
bool same_shape(const TIMELINE_RECT &a, const TIMELINE_RECT &b)
{
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1 && a.r == b.r && a.g == b.g && a.b == b.b &&
           a.kind == b.kind;
}

bool same_text(const TIMELINE_TEXT &a, const TIMELINE_TEXT &b)
{
    return a.x == b.x && a.y == b.y && a.scale == b.scale && a.kind == b.kind &&
           std::strncmp(a.text, b.text, sizeof a.text) == 0;
}

struct Layer {
    std::vector<TIMELINE_RECT> rects;  // what the texture shows
    std::vector<TIMELINE_TEXT> texts;
    int x = 0, y = 0, w = 0, h = 0;    // where, in window pixels
    std::vector<float> premultiplied;  // w x h RGBA, painted
    std::vector<uint8_t> texels;
    GLuint texture = 0;
    int tex_w = 0, tex_h = 0;
    bool uploaded = false;
};
Layer L;

// The common factor of the opacities NOW against those painted, WAS; -1 when they differ otherwise.
struct Fade {
    float k = -1;
    bool ok = true;
    void add(float now, float was)
    {
        if (k < 0 && was > 0)
            k = now / was;
        ok = ok && std::fabs(now - std::max(k, 0.0f) * was) <= 1e-4f;
    }
};

// The layer's opacity for T's painted parts when the texture shows them (the same shapes and texts, all
// faded alike, at most as opaque as painted), else -1.
float layer_fade(const TIMELINE &t)
{
    Fade fade;
    size_t n = 0, m = 0;
    for (int i = 0; i < t.rects && fade.ok; i++) {
        const TIMELINE_RECT &r = t.rect[i];
        if (!painted(r.kind))
            continue;
        if (n >= L.rects.size() || !same_shape(L.rects[n], r))
            return -1;
        fade.add(r.a, L.rects[n++].a);
    }
    for (int i = 0; i < t.texts && fade.ok; i++) {
        const TIMELINE_TEXT &s = t.text[i];
        if (!painted(s.kind))
            continue;
        if (m >= L.texts.size() || !same_text(L.texts[m], s))
            return -1;
        fade.add(s.a, L.texts[m++].a);
    }
    if (!fade.ok || n != L.rects.size() || m != L.texts.size() || fade.k > 1)
        return -1;
    return std::max(fade.k, 0.0f);
}

// Paints one shape over what is painted ("over" with premultiplied alpha), pixel centres inside it.
void paint(const TIMELINE_RECT &r)
{
    const int x0 = std::max((int)std::lround(r.x0) - L.x, 0), x1 = std::min((int)std::lround(r.x1) - L.x, L.w);
    const int y0 = std::max((int)std::lround(r.y0) - L.y, 0), y1 = std::min((int)std::lround(r.y1) - L.y, L.h);
    const float src[4] = {r.r * r.a, r.g * r.a, r.b * r.a, r.a}, keep = 1 - r.a;
    for (int y = y0; y < y1; y++) {
        float *p = &L.premultiplied[((size_t)y * L.w + x0) * 4];
        for (int x = x0; x < x1; x++, p += 4)
            for (int c = 0; c < 4; c++)
                p[c] = src[c] + p[c] * keep;
    }
}

// Adds a text's glyphs, white at its opacity, as the GL draw adds the font: its blank texels leave the
// layer as it is.
void paint_text(const TIMELINE_TEXT &s)
{
    static uint8_t font[4096];
    static bool font_made = (SMALLFONT_Texels(font), true);
    (void)font_made;
    const size_t len = strnlen(s.text, sizeof s.text);
    for (size_t k = 0; k < len; k++) {
        const int g = SMALLFONT_Cell((unsigned char)s.text[k]);
        for (int ty = 0; ty < 6; ty++)
            for (int tx = 0; tx < 4; tx++) {
                const float lum = font[(g / 16 * 6 + ty) * 64 + g % 16 * 4 + tx] / 255.0f * s.a;
                const int x0 = (int)std::lround(s.x) + ((int)k * 4 + tx) * s.scale - L.x;
                const int y0 = (int)std::lround(s.y) + ty * s.scale - L.y;
                for (int y = std::max(y0, 0); lum > 0 && y < std::min(y0 + s.scale, L.h); y++)
                    for (int x = std::max(x0, 0); x < std::min(x0 + s.scale, L.w); x++)
                        for (int c = 0; c < 3; c++)
                            L.premultiplied[((size_t)y * L.w + x) * 4 + c] += lum;
            }
    }
}

void paint_layer(const TIMELINE &t)
{
    L.rects.clear();
    L.texts.clear();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int i = 0; i < t.rects; i++) {
        const TIMELINE_RECT &r = t.rect[i];
        if (!painted(r.kind))
            continue;
        L.rects.push_back(r);
        x0 = std::min(x0, r.x0);
        y0 = std::min(y0, r.y0);
        x1 = std::max(x1, r.x1);
        y1 = std::max(y1, r.y1);
    }
    for (int i = 0; i < t.texts; i++)
        if (painted(t.text[i].kind))
            L.texts.push_back(t.text[i]);
    L.w = L.h = 0;
    if (L.rects.empty())
        return;  // texts are painted into the band only
    L.x = (int)std::floor(x0);
    L.y = (int)std::floor(y0);
    L.w = (int)std::ceil(x1) - L.x;
    L.h = (int)std::ceil(y1) - L.y;
    L.premultiplied.assign((size_t)L.w * L.h * 4, 0);
    for (const TIMELINE_RECT &r : L.rects)
        paint(r);
    for (const TIMELINE_TEXT &s : L.texts)
        paint_text(s);
    L.texels.resize(L.premultiplied.size());
    for (size_t i = 0; i < L.texels.size(); i++)
        L.texels[i] = byte_of(L.premultiplied[i]);
    L.uploaded = false;
}

void upload_layer(void)
{
    if (L.texture && !glIsTexture(L.texture))
        L.texture = 0;  // a new GL context
    if (!L.texture) {
        glGenTextures(1, &L.texture);
        L.tex_w = L.tex_h = 0;
        L.uploaded = false;
    }
    glBindTexture(GL_TEXTURE_2D, L.texture);
    if (L.uploaded)
        return;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (L.w != L.tex_w || L.h != L.tex_h) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, L.w, L.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, L.texels.data());
        L.tex_w = L.w;
        L.tex_h = L.h;
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, L.w, L.h, GL_RGBA, GL_UNSIGNED_BYTE, L.texels.data());
    }
    L.uploaded = true;
}

// The shapes that are not painted, those before the first painted one first: *UNDER of them go under
// the layer, the rest over it.
int shape_vertices(const TIMELINE &t, int *under)
{
    int n = 0;
    *under = -1;
    for (int i = 0; i < t.rects; i++) {
        const TIMELINE_RECT &r = t.rect[i];
        if (painted(r.kind)) {
            if (*under < 0)
                *under = n;
            continue;
        }
        const uint8_t c[4] = {byte_of(r.r), byte_of(r.g), byte_of(r.b), byte_of(r.a)};
        corners(&shapes[4 * n++], r.x0, r.y0, r.x1, r.y1, 0, 0, 0, 0, c);
    }
    if (*under < 0)
        *under = n;
    return n;
}

// The small font's cells: 4 x 6 texels of the 64 x 64 texture, 16 a row, the top row first.
int glyph_vertices(const TIMELINE &t)
{
    int n = 0;
    for (int i = 0; i < t.texts; i++) {
        const TIMELINE_TEXT &s = t.text[i];
        if (painted(s.kind))
            continue;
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
    return n;
}

void draw_quads(const Vertex *v, int first, int count)
{
    if (count <= 0)
        return;
    glVertexPointer(2, GL_FLOAT, sizeof(Vertex), &v->x);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), v->rgba);
    glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &v->s);
    glDrawArrays(GL_QUADS, 4 * first, 4 * count);
}

void draw_layer(float fade)
{
    if (L.w <= 0 || L.h <= 0)
        return;
    upload_layer();
    static Vertex quad[4];
    const uint8_t f = byte_of(fade), faded[4] = {f, f, f, f};
    corners(quad, L.x, L.y, L.x + L.w, L.y + L.h, 0, 0, 1, 1, faded);
    glEnable(GL_TEXTURE_2D);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // painted premultiplied
    draw_quads(quad, 0, 1);
    glDisable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace

void TIMELINE_Draw(const TIMELINE &t, int width, int height)
{
    if (t.rects == 0 && t.texts == 0)
        return;
    float fade = layer_fade(t);
    if (fade < 0) {
        paint_layer(t);
        fade = 1;
    }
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
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    int under;
    const int shapes_n = shape_vertices(t, &under);
    draw_quads(shapes, 0, under);
    draw_layer(fade);
    draw_quads(shapes, under, shapes_n - under);
    // The font is luminance without alpha: added, so its black texels leave the panel as it is.
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, LOOP.MINIFONTTXT);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    draw_quads(glyphs, 0, glyph_vertices(t));
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glColor4f(1, 1, 1, 1);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
}
