// The kinds that show a line of text: LABEL, BUTTON, CHECKBOX, RADIOBUTTON and PROGRESS. Each keeps
// its text in a bitmap of its own, uploaded under a name made from its serial number.
#include <cstdio>
#include <cstring>

#include "base/error.h"
#include "base/mem.h"
#include "gl/gl.h"
#include "tm/tm.h"
#include "widgets/wdg_int.h"

// Size of the title bitmap for BUTTON, CHECKBOX, RADIOBUTTON and PROGRESS; a LABEL sizes its
// bitmap from its own w and h instead.
enum { TEXT_BITMAP_W = 512, TEXT_BITMAP_H = 64 };

bool wdg_font_from_id(wdgi_t *item)
{
    // A font_id of 0 names no font item, so the style's font stays as it is.
    if (item->font_id == 0)
        return true;
    wdgi_t *font = wdgGetByID(item->widget_list, item->font_id);
    if (!font)
        return false;
    // Only the pointer is copied; the FONT or STYLE item that made the font keeps ownership.
    item->style.font = font->style.font;
    return true;
}

PXBITMAP wdg_text_bitmap(int w, int h)
{
    // Zero, negative and oversized sides are refused with a bad-argument error, so callers see a
    // null bitmap rather than a failed allocation.
    if (w < 1 || h < 1 || w > WDG_MAX_BITMAP_SIDE || h > WDG_MAX_BITMAP_SIDE) {
        errSetLastError(SYS_ERR_ARG);
        return nullptr;
    }
    return txCreateDummy(TXRGBA, w, h);
}

void wdg_render_title(wdgi_t *item, const char *text, bool clear)
{
    if (!item->bmp)
        return;
    // Clearing zeroes plane 0, so a shorter new text leaves nothing of the old one; a caller that
    // paints a background first passes false.
    if (clear)
        memset(item->bmp->image[0], 0, item->bmp->imagesize[0]);
    // With no font or no text the bitmap is left as it is (cleared if that was asked), and title_w
    // and title_h keep their old values.
    if (item->style.font && text)
        ftRender(item->style.font, item->bmp, text, &item->title_w, &item->title_h);
}

bool wdg_serial_name(wdgi_t *item, const char *prefix)
{
    char name[256];
    // z is unique over every load, so no two items share a texture name: z = 7 with prefix "label"
    // gives "label-7".
    snprintf(name, sizeof name, "%s-%d", prefix, item->z);
    return wdg_set_text(&item->name, name);
}

// The text bitmap and its texture go together.
static void release_text(wdgi_t *item)
{
    // Image buttons hold the texture manager's bitmap without this flag, so they are never freed
    // here; clearing the flag makes a second release do nothing.
    if (!(item->owned & WDG_OWN_BMP))
        return;
    // The texture goes first, then the bitmap it was made from.
    tmUnload(item->name);
    txFree(&item->bmp);
    item->owned &= ~WDG_OWN_BMP;
}

// Puts a re-rendered text bitmap into the item's texture. Before its first show the item has none
// (the show makes it from the bitmap), which is no failure.
static void reload_text(wdgi_t *item)
{
    // The else branch clears the last error, so an update before the first show reports no
    // failure.
    if (tmGetNode(item->name))
        tmReloadFromBitmap(item->name, item->bmp);
    else
        errClear();
}

// The item's own text bitmap of w x h; false when it cannot be made.
static bool own_text_bitmap(wdgi_t *item, int w, int h)
{
    item->bmp = wdg_text_bitmap(w, h);
    // The flag is set only on success, so release_text never frees a null bitmap.
    if (item->bmp)
        item->owned |= WDG_OWN_BMP;
    return item->bmp != nullptr;
}

// Fails init with the kind's message when FONTID names no item.
static bool font_or_fail(wdgi_t *item, const char *tag, const char *message)
{
    if (wdg_font_from_id(item))
        return true;
    // The message is printed at level 2 with the kind's tag and source position; the bad-argument
    // error is what the loader sees behind the -1.
    SYS_DbgPrintfEx(2, "[%s][%s:%d:%s()]  ! %s\n", tag, SYS_POS, message);
    errSetLastError(SYS_ERR_ARG);
    return false;
}

// A 512 x 64 bitmap with the title rendered, named "label-<serial>".
static bool title_bitmap(wdgi_t *item)
{
    if (!own_text_bitmap(item, TEXT_BITMAP_W, TEXT_BITMAP_H))
        return false;
    // If naming fails the new bitmap is released again, so a failed init keeps nothing it made.
    if (!wdg_serial_name(item, "label")) {
        release_text(item);
        return false;
    }
    wdg_render_title(item, item->title, false);
    return true;
}

// --- LABEL ---

static int label_init(wdgi_t *item, int num, const char *const *attrs, const char *const *values)
{
    item->type = WDG_LABEL;
    // Defaults of 256 x 32 before the attributes; these also become the size of the label's
    // bitmap.
    item->w = 256;
    item->h = 32;
    item->depth = 1.0f;
    item->style = wdgStyleDefaultLabel;
    if (wdgProcessDefaultParams(item, num, attrs, values, 1) != 0)
        return -1;
    if (!font_or_fail(item, "widget][label", "font id not found."))
        return -1;
    if (!wdg_serial_name(item, "label"))
        return -1;
    // The bitmap takes the size left after the attributes, so W and H set the text area, and a
    // size that wdg_text_bitmap refuses fails the init.
    if (!own_text_bitmap(item, item->w, item->h))
        return -1;
    WDG_LOG("widget][label", " - new widget: %s (%d) : %d, %d, %d %dx%d title: '%s'\n   - texture id: %s\n",
            item->widget->name, item->type, item->x, item->y, item->z, item->title_w, item->title_h,
            item->title ? item->title : "", item->name);
    return 0;
}

// The label's text over its background colour, in its text colour (the shared font takes it).
static void label_render(wdgi_t *item)
{
    // The background colour is painted first, so the render needs no clear.
    wdgFillColor(item->bmp->image[0], item->bmp->imagesize[0], item->style.bc);
    if (item->style.font)
        ftSetColor(item->style.font, wdgGetColor32(item->style.tc));
    wdg_render_title(item, item->title, false);
}

static void label_draw(wdgi_t *item)
{
    if (!item->show || tmActivate(item->name) != 0)
        return;
    // u and v are the share of the bitmap that the text covers: title_w = 128 in a 256-wide bitmap
    // gives u = 0.5.
    float u = float(item->title_w) / float(item->bmp->width), v = float(item->title_h) / float(item->bmp->height);
    // The quad has the text's size, not the item's, so only the rendered part is drawn.
    float x = item->x, top = wdg_top(item), r = x + item->title_w, bottom = top - item->title_h;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR);
    wdg_color(item->style.tc);
    glBegin(GL_QUADS);
    glTexCoord2f(0, v);
    glVertex2f(x, bottom);
    glTexCoord2f(0, 0);
    glVertex2f(x, top);
    glTexCoord2f(u, 0);
    glVertex2f(r, top);
    glTexCoord2f(u, v);
    glVertex2f(r, bottom);
    glEnd();
}

static int label_event(wdgi_t *item, wm_event_t *ev)
{
    switch (ev->type) {
    case WDG_EV_SHOW:
        label_render(item);
        // Show makes the texture from the bitmap; update (below) reloads into a texture that
        // already exists.
        tmLoadFromBitmap(item->name, item->bmp, TM_LINEAR);
        return 0;
    case WDG_EV_UPDATE:
        label_render(item);
        reload_text(item);
        return 0;
    case WDG_EV_DRAW: label_draw(item); return 0;
    case WDG_EV_DESTROY: release_text(item); return 0;
    default: return 0;
    }
}

const widget_t widget_label = {"LABEL", WDG_LABEL, label_init, label_event};

// --- BUTTON ---

static void button_log(wdgi_t *item)
{
    WDG_LOG("widget][button", " - new widget: %s (%d) : %s %d, %d, %d %dx%d fontid: %d '%s' '%s' %dx%d\n",
            item->widget->name, item->type, item->bg_texture ? item->bg_texture : "", item->x, item->y, item->z,
            item->w, item->h, item->font_id, item->title ? item->title : "", item->name ? item->name : "",
            item->title_w, item->title_h);
}

static int button_init(wdgi_t *item, int num, const char *const *attrs, const char *const *values)
{
    item->type = WDG_BUTTON;
    item->aspect = 1.0f;
    item->style = wdgStyleDefaultButton;
    if (wdgProcessDefaultParams(item, num, attrs, values, 1) != 0)
        return -1;
    // A TEXTURE attribute makes an image button: there is no font check, no bitmap of its own, and
    // WDG_OWN_BMP stays clear, which is what button_event tests.
    if (item->texture) {
        WDG_LOG("widget][button", " button texture: %s\n", item->texture);
        button_log(item);
        return 0;
    }
    if (!font_or_fail(item, "widget][button", "requested font do not be there."))
        return -1;
    // A text button needs its font and an owned title bitmap; either failing fails the init.
    if (!title_bitmap(item))
        return -1;
    button_log(item);
    return 0;
}

// An image button's picture holds its four states stacked: normal, pointer over, pressed, disabled.
static void image_button_draw(wdgi_t *item)
{
    if (!item->bmp || tmActivate(item->texture) != 0)
        return;
    // Precedence is disabled, then pressed, then pointer over, then normal. Each state is a
    // quarter of the texture, so pressed draws v from 0.5 to 0.75.
    int state = item->disabled ? 3 : item->pressed ? 2 : item->over ? 1 : 0;
    float v = float(state) * 0.25f, x = item->x, top = wdg_top(item), r = x + item->w, bottom = top - item->h;
    glDisable(GL_BLEND);
    wdg_color(item->style.fc);
    glBegin(GL_QUADS);
    glTexCoord2f(0, v + 0.25f);
    glVertex2f(x, bottom);
    glTexCoord2f(0, v);
    glVertex2f(x, top);
    glTexCoord2f(1, v);
    glVertex2f(r, top);
    glTexCoord2f(1, v + 0.25f);
    glVertex2f(r, bottom);
    glEnd();
}

static void text_button_draw(wdgi_t *item)
{
    int top = wdg_top(item);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    wdgDrawBg(item);
    wdgDrawBorder(item);
    // The title is centred: w = 100 and title_w = 60 place it at x + 20.
    wdgDrawText(item->x + (item->w - item->title_w) / 2, top - (item->h - item->title_h) / 2, item);
}

// The picture is the texture manager's; one that does not load leaves the button as it was.
static void image_button_show(wdgi_t *item)
{
    // The picture is loaded only once, for a shown button with no bitmap yet.
    if (!item->show || item->bmp || tmLoad(item->texture, TM_LINEAR) < 0)
        return;
    item->bmp = tmGetBitmap(item->texture);
    if (item->bmp) {
        item->w = item->bmp->width;
        // Four states are stacked, so the button is a quarter of the picture's height: 128 gives
        // 32.
        item->h = item->bmp->height / 4;
    }
}

static int button_event(wdgi_t *item, wm_event_t *ev)
{
    // The kind of button is taken from the ownership flag on every event, not stored separately.
    bool image = !(item->owned & WDG_OWN_BMP);
    switch (ev->type) {
    case WDG_EV_SHOW:
        if (image)
            image_button_show(item);
        return 0;
    case WDG_EV_DRAW:
        if (item->show)
            image ? image_button_draw(item) : text_button_draw(item);
        return 0;
    case WMMOUSEEVENT:
        if (!wdg_hit(item, ev))
            return 0;
        // The pressed state is set only for a left button inside the item; the callback then gets
        // the event either way.
        if (ev->mouse.left_button)
            item->pressed = 1;
        return wdg_call(item, ev);
    case WDG_EV_UPDATE:
        if (image)
            image_button_show(item);  // a picture named anew by wdgSetTextureName
        else if (item->bmp) {
            // The cleared re-render goes into the texture through reload_text, which tolerates a
            // button never shown.
            wdg_render_title(item, item->title, true);
            reload_text(item);
        }
        return 0;
    case WDG_EV_DESTROY:
        if (image) {
            if (item->bmp)
                tmUnload(item->texture);
            // The pointer is only dropped, not freed, since the bitmap is the texture manager's.
            item->bmp = nullptr;
        } else {
            release_text(item);
        }
        return 0;
    default: return 0;
    }
}

const widget_t widget_button = {"BUTTON", WDG_BUTTON, button_init, button_event};

// --- CHECKBOX and RADIOBUTTON: a square box, a mark when set, the title beside ---

static int box_init(wdgi_t *item, int type, const widget_style_t &style, const char *tag, int num,
                    const char *const *attrs, const char *const *values)
{
    item->type = type;
    item->aspect = 1.0f;
    item->style = style;
    if (wdgProcessDefaultParams(item, num, attrs, values, 1) != 0)
        return -1;
    if (!font_or_fail(item, tag, "requested font do not be there."))
        return -1;
    // Both kinds name their texture "label-<serial>" through title_bitmap.
    return title_bitmap(item) ? 0 : -1;
}

static void box_draw(wdgi_t *item)
{
    // cy centres a 10-pixel box: with h = 30 and top = 400 it is 390. The outer square is 10 px in
    // the foreground colour, the inner one 8 px in the background colour, and the mark 5 px.
    int top = wdg_top(item), cy = top - (item->h - 10) / 2;
    float x = item->x;
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    wdgDrawBg(item);
    wdgDrawBorder(item);
    wdg_color(item->style.fc);
    wdg_quad(x + 5, cy, x + 15, cy - 10);
    wdg_color(item->style.bc);
    wdg_quad(x + 6, cy - 1, x + 14, cy - 9);
    if (item->value_int) {
        wdg_color(item->style.fc);
        wdg_quad(x + 8, cy - 3, x + 13, cy - 8);
    }
    // The title starts 20 px right of the item's left edge, clear of the box.
    wdgDrawText(item->x + 20, top - (item->h - item->title_h) / 2 - 1, item);
}

// Draw, update and destroy, the same for both kinds.
static int box_event(wdgi_t *item, wm_event_t *ev)
{
    switch (ev->type) {
    case WDG_EV_DRAW:
        if (item->show)
            box_draw(item);
        return 0;
    case WDG_EV_UPDATE:
        if (item->bmp) {
            // Unlike LABEL and BUTTON, the named texture is unloaded rather than reloaded before
            // the title is rendered again.
            tmUnload(item->name);
            wdg_render_title(item, item->title, true);
        }
        return 0;
    case WDG_EV_DESTROY: release_text(item); return 0;
    default: return 0;
    }
}

static int checkbox_init(wdgi_t *item, int num, const char *const *attrs, const char *const *values)
{
    if (box_init(item, WDG_CHECKBOX, wdgStyleDefaultCheckBox, "widget][checkbox", num, attrs, values) != 0)
        return -1;
    WDG_LOG("widget][checkbox", " - new widget: %s (%d) : %s %d, %d, %d %dx%d fontid: %d '%s' '%s' %dx%d\n",
            item->widget->name, item->type, item->bg_texture ? item->bg_texture : "", item->x, item->y, item->z,
            item->w, item->h, item->font_id, item->title ? item->title : "", item->name, item->title_w, item->title_h);
    return 0;
}

static int checkbox_event(wdgi_t *item, wm_event_t *ev)
{
    if (ev->type != WMMOUSEEVENT)
        return box_event(item, ev);
    if (!wdg_hit(item, ev))
        return 0;
    if (ev->mouse.left_button)
        item->value_int = item->value_int == 0 ? 1 : 0;
    return wdg_call(item, ev);
}

const widget_t widget_checkbox = {"CHECKBOX", WDG_CHECKBOX, checkbox_init, checkbox_event};

// Selects item in its group: every radio button of the same gid is cleared first.
static void select_radio(wdgi_t *item)
{
    // The whole set is walked, the item itself included, and every radio button with the same gid
    // is cleared; buttons of other gids keep their values.
    for (SYS_List_t *n = item->widget_list->items; n; n = n->next) {
        wdgi_t *other = static_cast<wdgi_t *>(n->data);
        if (other->type == WDG_RADIOBUTTON && other->gid == item->gid)
            other->value_int = 0;
    }
    item->value_int = 1;
}

static int radiobutton_init(wdgi_t *item, int num, const char *const *attrs, const char *const *values)
{
    if (box_init(item, WDG_RADIOBUTTON, wdgStyleDefaultRadioButton, "widget][radiobutton", num, attrs, values) != 0)
        return -1;
    // A button declared as set clears the ones of its gid already in the set, so among several
    // declared set the later one wins.
    if (item->value_int)
        select_radio(item);
    WDG_LOG("widget][radiobutton", " - new widget: %s (%d) : %d, %d, %d %dx%d '%s'\n", item->widget->name, item->type,
            item->x, item->y, item->z, item->w, item->h, item->title ? item->title : "");
    return 0;
}

static int radiobutton_event(wdgi_t *item, wm_event_t *ev)
{
    if (ev->type != WMMOUSEEVENT)
        return box_event(item, ev);
    if (!wdg_hit(item, ev))
        return 0;
    // Only a left button selects; the callback still gets every hit.
    if (ev->mouse.left_button)
        select_radio(item);
    return wdg_call(item, ev);
}

const widget_t widget_radiobutton = {"RADIOBUTTON", WDG_RADIOBUTTON, radiobutton_init, radiobutton_event};

// --- PROGRESS ---

static int progress_init(wdgi_t *item, int num, const char *const *attrs, const char *const *values)
{
    item->type = WDG_PROGRESS;
    item->depth = 1.0f;
    // Unlike LABEL, the name is made before the attributes are applied, with prefix "progress".
    if (!wdg_serial_name(item, "progress"))
        return -1;
    item->style = wdgStyleDefaultProgress;
    if (wdgProcessDefaultParams(item, num, attrs, values, 1) != 0)
        return -1;
    // The title bitmap has the fixed 512 x 64 size, whatever the item's size.
    if (!own_text_bitmap(item, TEXT_BITMAP_W, TEXT_BITMAP_H))
        return -1;
    WDG_LOG("widget][progress", " - new widget: %s (%d) : %d,%d %d,%d %f\n", item->widget->name, item->type, item->x,
            item->y, item->x2, item->y2, item->depth);
    return 0;
}

static void progress_draw(wdgi_t *item)
{
    int top = wdg_top(item);
    glDisable(GL_TEXTURE_2D);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    wdgDrawBg(item);
    wdgDrawBorder(item);
    // The inner width leaves the border out and never goes below 0.
    int iw = item->w - 3 > 0 ? item->w - 3 : 0;
    // Values at or below 0 (and NaN, which fails the test) draw no bar; above 1 the bar is full.
    // Example: w = 103 and value 0.25 give iw = 100 and bar = 25.
    float v = item->value_float > 0.0f ? item->value_float : 0.0f;
    int bar = v > 1.0f ? iw : int(float(iw) * v);
    wdg_color(item->style.fc);
    wdg_quad(item->x + 2, top - 2, item->x + 2 + bar, top - item->h + 2);
    // Bounded: a huge value shows its first digits, never more.
    char text[16];
    // The text uses the unclamped value: 0.25 gives "25.0%".
    snprintf(text, sizeof text, "%.1f%%", double(item->value_float * 100.0f));
    wdg_render_title(item, text, true);
    // The percentage is rendered and uploaded again on every draw, so the text follows the value.
    tmReloadFromBitmap(item->name, item->bmp);
    wdgDrawText(item->x + (item->w - item->title_w) / 2, top - (item->h - item->title_h) / 2 - 2, item);
}

static int progress_event(wdgi_t *item, wm_event_t *ev)
{
    switch (ev->type) {
    case WDG_EV_DRAW:
        if (item->show)
            progress_draw(item);
        return 0;
    case WMMOUSEEVENT:
        if (!wdg_hit(item, ev))
            return 0;
        if (ev->mouse.left_button)
            item->pressed = 1;
        return wdg_call(item, ev);
    case WDG_EV_DESTROY: release_text(item); return 0;
    default: return 0;
    }
}

const widget_t widget_progress = {"PROGRESS", WDG_PROGRESS, progress_init, progress_event};
