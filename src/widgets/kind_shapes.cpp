// LINE, FRAME and IMG: the kinds that draw shapes and pictures, no text.
#include "base/error.h"
#include "base/mem.h"
#include "gl/gl.h"
#include "tm/tm.h"
#include "widgets/wdg_int.h"

// A height made from ASPECT, held to the range of places and sizes (an ASPECT of 1e30, inf or nan included).
static int saturate(double v)
{
    // The limits are tested before any int conversion, so a value outside the int range (1e30 or
    // an infinity) never reaches int(v); NaN fails every comparison, and v == v then sends it to
    // 0. Examples: 1e30 gives WDG_MAX_COORD, -inf gives -WDG_MAX_COORD, 37.9 gives 37.
    const double most = WDG_MAX_COORD;
    return v >= most ? WDG_MAX_COORD : v <= -most ? -WDG_MAX_COORD : v == v ? int(v) : 0;
}

// --- LINE ---

static int line_init(wdgi_t *item, int num, const char *const *attrs, const char *const *values)
{
    item->type = WDG_LINE;
    // The defaults come before wdgProcessDefaultParams so that attributes override them; depth is
    // the line width handed to glLineWidth when drawing.
    item->depth = 1.0f;
    item->style = wdgStyleDefaultLine;
    if (wdgProcessDefaultParams(item, num, attrs, values, 1) != 0)
        return -1;
    WDG_LOG("widget][line", " - new widget: %s (%d) : %d, %d %d, %d %f\n", item->widget->name, item->type, item->x,
            item->y, item->x2, item->y2, item->depth);
    return 0;
}

static int line_event(wdgi_t *item, wm_event_t *ev)
{
    // Only a draw of a shown line does anything; every other event is accepted with 0.
    if (ev->type != WDG_EV_DRAW || !item->show)
        return 0;
    // Item places count down from the window's top while the GL origin is at the bottom, so y is
    // flipped: with H = 480, y = 10 becomes 470.
    int H = wdg_window_height(item);
    glDisable(GL_TEXTURE_2D);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glLineWidth(item->depth);
    wdg_color(item->style.fc);
    glBegin(GL_LINES);
    glVertex2f(item->x, H - item->y);
    glVertex2f(item->x2, H - item->y2);
    glEnd();
    return 0;
}

const widget_t widget_line = {"LINE", WDG_LINE, line_init, line_event};

// --- FRAME ---

static int frame_init(wdgi_t *item, int num, const char *const *attrs, const char *const *values)
{
    item->type = WDG_FRAME;
    // With the default aspect of 1, a frame given only a width becomes a square on show.
    item->aspect = 1.0f;
    item->style = wdgStyleDefaultFrame;
    if (wdgProcessDefaultParams(item, num, attrs, values, 1) != 0)
        return -1;
    WDG_LOG("widget][frame", " - new widget: %s (%d) : %d, %d, %d %dx%d\n", item->widget->name, item->type, item->x,
            item->y, item->z, item->w, item->h);
    return 0;
}

static int frame_event(wdgi_t *item, wm_event_t *ev)
{
    // Only a frame with a width and no height gets one, on each show while h stays 0: w = 200 with
    // aspect 0.5 gives h = 100. An explicit height is never touched.
    if (ev->type == WDG_EV_SHOW && item->w != 0 && item->h == 0)
        item->h = saturate(double(item->w) * double(item->aspect));
    if (ev->type == WDG_EV_DRAW && item->show) {
        glDisable(GL_TEXTURE_2D);
        glBlendFunc(GL_SRC_COLOR, GL_DST_COLOR);
        wdgDrawBg(item);
        wdgDrawBorder(item);
    }
    return 0;
}

const widget_t widget_frame = {"FRAME", WDG_FRAME, frame_init, frame_event};

// --- IMG ---

static int img_init(wdgi_t *item, int num, const char *const *attrs, const char *const *values)
{
    item->type = WDG_IMG;
    item->aspect = 1.0f;
    if (wdgProcessDefaultParams(item, num, attrs, values, 1) != 0)
        return -1;
    // A missing texture is only logged: init still succeeds and img_show then does nothing for the
    // item.
    if (!item->texture)
        WDG_LOG("widget][img", " ! widget_img: texture is not defined.\n");
    WDG_LOG("widget][img", " - new widget: %s (%d) : %s %d, %d, %d %dx%d %d\n", item->widget->name, item->type,
            item->texture ? item->texture : "", item->x, item->y, item->z, item->w, item->h, item->bg_filter);
    return 0;
}

// Sizes from the image: missing ones from its width, height and the aspect.
static void size_from(wdgi_t *item, const txBitmap &img)
{
    // Both sizes missing: the picture's own size. Only the width missing: the picture's width,
    // whatever the height.
    if (item->w == 0 && item->h == 0) {
        item->w = img.width;
        item->h = img.height;
    } else if (item->w == 0) {
        item->w = img.width;
    } else if (item->h == 0) {
        // The height keeps the picture's proportion, scaled by aspect: w = 100 on a 200 x 50
        // picture with aspect 1 gives 25.
        item->h = saturate(float(item->w) / float(img.width) * float(img.height) * item->aspect);
        // A proportion that rounds to 0 (w = 1 on a 400 x 100 picture gives 0.25) falls back to
        // the picture's full height.
        if (item->h == 0)
            item->h = img.height;
    }
}

// The image is the texture manager's; a file that does not decode leaves the item as it was.
static void img_show(wdgi_t *item)
{
    // A set bmp means the picture is already in hand, so a second show neither loads again nor
    // resizes.
    if (!item->show || !item->texture || item->bmp)
        return;
    if (tmLoad(item->texture, item->bg_filter) < 0)
        return;
    item->bmp = tmGetBitmap(item->texture);
    // Zero-sized bitmaps are skipped, which keeps size_from from dividing by a zero width.
    if (item->bmp && item->bmp->width > 0 && item->bmp->height > 0)
        size_from(item, *item->bmp);
}

static void img_draw(wdgi_t *item)
{
    if (!item->show || !item->bmp || tmActivate(item->texture) != 0)
        return;
    // The quad hangs down from wdg_top by h in GL coordinates.
    float x = item->x, top = wdg_top(item), r = x + item->w, bottom = top - item->h;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    wdg_color(item->style.fc);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1);
    glVertex2f(x, bottom);
    glTexCoord2f(0, 0);
    glVertex2f(x, top);
    glTexCoord2f(1, 0);
    glVertex2f(r, top);
    glTexCoord2f(1, 1);
    glVertex2f(r, bottom);
    glEnd();
    glDisable(GL_BLEND);
}

static int img_event(wdgi_t *item, wm_event_t *ev)
{
    switch (ev->type) {
    case WDG_EV_SHOW:
    case WDG_EV_UPDATE: img_show(item); return 0;  // update: a picture named anew by wdgSetTextureName
    case WDG_EV_DRAW: img_draw(item); return 0;
    case WMMOUSEEVENT:
        if (!wdg_hit(item, ev))
            return 0;
        // Later items of the set see the pointer relative to the picture.
        ev->mouse.x = ev->mouse.x - item->x - 1;
        // The -1 makes the picture's first inside pixel 0: with x = 40, a pointer at 45 becomes 4.
        ev->mouse.y = ev->mouse.y - item->y - 1;
        return wdg_call(item, ev);
    case WDG_EV_DESTROY:
        // The texture is unloaded only when img_show obtained a bitmap, which is the only case in
        // which its load succeeded.
        if (item->bmp)
            tmUnload(item->texture);
        item->bmp = nullptr;
        return 0;
    default: return 0;
    }
}

const widget_t widget_img = {"IMG", WDG_IMG, img_init, img_event};
