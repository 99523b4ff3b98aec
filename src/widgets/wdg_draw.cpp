// Drawing helpers shared by the kinds: background, border, text quads and the pointer test.
#include "base/error.h"
#include "gl/gl.h"
#include "tm/tm.h"
#include "widgets/wdg_int.h"

void wdg_color(const widget_color_t &c)
{
    glColor4f(c.r, c.g, c.b, c.a);
}

void wdg_quad(float x0, float y0, float x1, float y1)
{
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x0, y1);
    glVertex2f(x1, y1);
    glVertex2f(x1, y0);
    glEnd();
}

int wdg_window_height(const wdgi_t *item)
{
    // A window item draws into its own window and any other item into its parent, the handle
    // add_item copied from the set's first WINDOW. With neither, the height is 0.
    wmHANDLE win = item->type == WDG_WINDOW ? item->window : item->parent;
    return win ? int(wmOptions(win, WMGETWINDOWHEIGHT, 0)) : 0;
}

int wdg_top(const wdgi_t *item)
{
    // Item y counts down from the window top, while GL y counts up from the bottom. In a 600-high
    // window, y = 100 gives a top edge of 500.
    return wdg_window_height(item) - item->y;
}

void wdgDrawBg(wdgi_t *item)
{
    const widget_style_t &s = item->style;
    // Nothing is drawn unless a background is on, or the pointer is over an item whose style has
    // f_onmouse. While over, oc replaces bc.
    if (!s.f_background && !(item->over && s.f_onmouse))
        return;
    int top = wdg_top(item);
    wdg_color(item->over ? s.oc : s.bc);
    wdg_quad(item->x, top, item->x + item->w, top - item->h);
}

void wdgDrawBorder(wdgi_t *item)
{
    const widget_style_t &s = item->style;
    if (!s.f_border)
        return;
    float x = item->x, top = wdg_top(item), r = x + item->w, bottom = top - item->h;
    // Four 1-pixel strips, each in its own colour. Later strips overwrite earlier ones at the
    // corners: top over left, right over top, and bottom over both sides.
    wdg_color(s.blc);
    wdg_quad(x, top, x + 1, bottom);
    wdg_color(s.btc);
    wdg_quad(x, top, r, top - 1);
    wdg_color(s.brc);
    wdg_quad(r - 1, top, r, bottom);
    wdg_color(s.bbc);
    wdg_quad(x, bottom + 1, r, bottom);
}

void wdgDrawText(int x, int y, wdgi_t *item)
{
    if (!item || !item->bmp || !item->name)
        return;
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR);
    tmLoadFromBitmap(item->name, item->bmp, TM_LINEAR);
    // The bitmap can be larger than the title, so only the used share is mapped. A title_w of 90
    // in a 128-wide bitmap gives u of about 0.70.
    float u = float(item->title_w) / float(item->bmp->width), v = float(item->title_h) / float(item->bmp->height);
    float r = float(x + item->title_w), bottom = float(y - item->title_h);
    wdg_color(item->style.tc);
    glBegin(GL_QUADS);
    glTexCoord2f(0, v);
    glVertex2f(x, bottom);
    glTexCoord2f(0, 0);
    glVertex2f(x, y);
    glTexCoord2f(u, 0);
    glVertex2f(r, y);
    glTexCoord2f(u, v);
    glVertex2f(r, bottom);
    glEnd();
}

bool wdg_hit(wdgi_t *item, const wm_event_t *ev)
{
    if (!item->show || item->disabled == 1)
        return false;
    // over is cleared before the test, so an item the pointer has left loses its hover state.
    item->over = 0;
    if (item->type == WDG_BUTTON || item->type == WDG_PROGRESS)
        item->pressed = 0;
    // In 64 bits: places and sizes from the file may sum past the int range.
    const int64_t mx = ev->mouse.x, my = ev->mouse.y, x = item->x, y = item->y;
    // Strict bounds: with x = 10 and w = 20, only pointer x from 11 to 29 counts as inside.
    if (!(x < mx && mx < x + item->w && y < my && my < y + item->h))
        return false;
    item->over = 1;
    return true;
}

int wdg_call(wdgi_t *item, wm_event_t *ev)
{
    if (item->event_callback)
        item->event_callback(item, ev);
    return 1;
}
