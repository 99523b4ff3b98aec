#include "show/loop/smallfont.h"
#include "show/loop/timeline.h"

#include "gl/gl.h"

void TIMELINE_Draw(const TIMELINE &t)
{
    if (t.rects == 0 && t.texts == 0)
        return;
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBegin(GL_QUADS);
    for (int i = 0; i < t.rects; i++) {
        const TIMELINE_RECT &r = t.rect[i];
        glColor4f(r.r, r.g, r.b, r.a);
        glVertex2f(r.x0, r.y0);
        glVertex2f(r.x1, r.y0);
        glVertex2f(r.x1, r.y1);
        glVertex2f(r.x0, r.y1);
    }
    glEnd();
    // The font is luminance without alpha: added, so its black cells leave the panel as it is.
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, LOOP.MINIFONTTXT);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glMatrixMode(GL_MODELVIEW);
    for (int i = 0; i < t.texts; i++) {
        const TIMELINE_TEXT &s = t.text[i];
        glColor4f(1, 1, 1, s.a);
        glPushMatrix();
        glTranslatef(s.x, s.y, 0);
        glScalef(s.scale, s.scale, 1);
        DRAWSMALLSTRING(s.text, 0, 0, true);
        glPopMatrix();
    }
    glColor4f(1, 1, 1, 1);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
}
