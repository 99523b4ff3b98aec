#include "ife/ife_render.h"

#include <cstring>

#include "gfx/gl/glu.h"
#include "ife/ife_anim.h"
#include "wm/wm.h"

int LOAD_PERCENT;
ife_interface LOADER;
wm_window_t *IFE_LOADWINDOW;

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

static void draw_layer(const ife_layer &l, const ife_state &s)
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
        draw_layer(l, s);
    }
    glMatrixMode(GL_MODELVIEW);
}

void _LOADING(void)
{
    LOAD_PERCENT++;
    if (!IFE_LOADWINDOW)
        return;
    IFE_RENDER(LOADER, float(LOAD_PERCENT * 14.0845));
    wmSwapBuffers(IFE_LOADWINDOW);
}
