#include "ife/ife_render.h"

#include <cstring>

#include "gl/glu.h"
#include "ife/ife_anim.h"
#include "wm/wm.h"

void IFE_BLEND(uint8_t BLEND)
{
    static const GLenum factors[7][2] = {
        {GL_ONE, GL_ZERO},
        {GL_ONE, GL_ONE},
        {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA},
        {GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR},
        {GL_ZERO, GL_ONE_MINUS_SRC_COLOR},
        {GL_ZERO, GL_ONE_MINUS_SRC_COLOR},
    };
    if (BLEND == 0) {
        glDisable(GL_BLEND);
    } else if (BLEND < 7) {
        glEnable(GL_BLEND);
        glBlendFunc(factors[BLEND][0], factors[BLEND][1]);
    }
}

// Frame-buffer copies hold their first row at the bottom; image files at the top.
static bool bottom_up(const char *name)
{
    return !strcmp(name, "RT") || !strcmp(name, "BUF0.JPG") || !strcmp(name, "BUF2.JPG");
}

// A layer that cannot change a pixel under the fixed-function modulate path: no area, or a colour
// that the blend adds as nothing (additive or subtractive black, alpha blending at alpha 0).
static bool invisible(uint8_t blend, const ife_state &s)
{
    const bool black = s.R == 0 && s.G == 0 && s.B == 0;
    return s.WIDTH == 0 || s.HEIGHT == 0 || (blend == 1 && black) || (blend == 2 && s.A == 0) ||
           ((blend == 5 || blend == 6) && black);
}

// Whether layers that change nothing may go undrawn: only the fixed-function path with the texture
// modulated by the colour makes the colour decide.
static bool fixed_modulate(void)
{
    GLint program = 0, mode = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    return program == 0 && mode == GL_MODULATE;
}

// Sets the layer's state whatever it shows, so that what follows finds the same state.
static void draw_layer(const ife_layer &l, const ife_state &s, bool skip)
{
    float xs = s.WIDTH / 2, ys = s.HEIGHT / 2;
    glColor4f(s.R, s.G, s.B, s.A);
    glTranslatef(s.X, s.Y, 0);
    glRotatef(s.ANGLE, 0, 0, 1);
    if (!strcmp(l.TEXTURENAME, "white.tga"))
        glDisable(GL_TEXTURE_2D);
    else
        glEnable(GL_TEXTURE_2D);
    // t for the corners at +ys and -ys
    float top = bottom_up(l.TEXTURENAME) ? 1 : 0, bottom = 1 - top;
    if (skip)
        return;
    glBegin(GL_QUADS);
    glTexCoord2f(1, top);
    glVertex2f(xs, ys);
    glTexCoord2f(1, bottom);
    glVertex2f(xs, -ys);
    glTexCoord2f(0, bottom);
    glVertex2f(-xs, -ys);
    glTexCoord2f(0, top);
    glVertex2f(-xs, ys);
    glEnd();
}

void IFE_RENDER(const ife_interface &SCENE, float FRM)
{
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_CULL_FACE);
    const bool skippable = fixed_modulate();
    for (int i = 0; i < SCENE.NUMOFLAYERS && SCENE.LAYERS; i++) {
        const ife_layer &l = SCENE.LAYERS[i];
        ife_state s;
        if (!IFE_SAMPLE(l, FRM, &s))
            continue;
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluOrtho2D(0, 1280, 0, 720);
        IFE_BLEND(l.BLEND);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, GLuint(l.TEXTURE));
        draw_layer(l, s, skippable && invisible(l.BLEND, s));
    }
    glMatrixMode(GL_MODELVIEW);
}

void _LOADING(void)
{
    IFE.LOAD_PERCENT++;
    if (!IFE.IFE_LOADWINDOW)
        return;
    IFE_RENDER(IFE.LOADER, float(IFE.LOAD_PERCENT * 14.0845));
    wmSwapBuffers(IFE.IFE_LOADWINDOW);
}
