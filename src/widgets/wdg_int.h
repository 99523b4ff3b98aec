// What the widget kinds share inside the library: attribute codes, default styles, the log tag,
// item release and the geometry helpers every kind draws with.
#pragma once

#include "base/log.h"
#include "widgets/wdg.h"

#define WDG_LOG(tag, format, ...) SYS_DBG(2, tag, format __VA_OPT__(, ) __VA_ARGS__)

// General attribute codes.
enum {
    WP_WIDTH,
    WP_HEIGHT,
    WP_X,
    WP_Y,
    WP_X2,
    WP_Y2,
    WP_TITLE,
    WP_NAME,
    WP_ID,
    WP_GID,
    WP_FULLSCREEN,
    WP_BGCOLOR,
    WP_FGCOLOR,
    WP_OCOLOR,
    WP_COLOR,
    WP_BGFILTER,
    WP_BG,
    WP_SRC,
    WP_ASPECT,
    WP_DEPTH,
    WP_SIZE,
    WP_BOLD,
    WP_ITALIC,
    WP_FONTID,
    WP_ENCODING,
    WP_FONTNAME,
    WP_STYLE,
    WP_VALUE,
    WP_RESIZEABLE,
    WP_DND,
    WP_WID,
    WP_GCOLOR
};

// Resources an item made itself and so releases; a copied style only borrows them.
// WDG_OWN_BMP: the text bitmap of a text kind (a picture's bitmap is the texture manager's).
enum { WDG_OWN_FONT = 1, WDG_OWN_FONT_PATH = 2, WDG_OWN_BMP = 4 };

// Text bitmaps larger than this on either side are refused: no texture could hold them.
enum { WDG_MAX_BITMAP_SIDE = 4096 };
// Places and sizes far beyond any screen: the kinds add and subtract them in int, so values from a file
// are held to this much either way.
enum { WDG_MAX_COORD = 1 << 20 };

extern const widget_style_t wdgStyleDefaultWindow, wdgStyleDefaultFrame, wdgStyleDefaultLine, wdgStyleDefaultLabel,
    wdgStyleDefaultButton, wdgStyleDefaultCheckBox, wdgStyleDefaultRadioButton, wdgStyleDefaultProgress;

extern const widget_t widget_window, widget_line, widget_img, widget_frame, widget_font, widget_label, widget_button,
    widget_group, widget_checkbox, widget_radiobutton, widget_progress, widget_style;

// The window manager's event handler of every set window: the event goes to each item of the set.
int wdg_window_handler(wm_event_t *ev);

// Replaces *field with a copy of text (null stays null). False, with last error 5, when out of memory.
bool wdg_set_text(char **field, const char *text);
// Integer from the leading digits of text, clamped to int; bad text gives 0.
int wdg_int(const char *text);
// Releases every text, list and font the item still owns; the item record stays.
void wdg_release_owned(wdgi_t *item);
// The style replaced by a copy of another one, releasing what the item owned.
void wdg_take_style(wdgi_t *item, const widget_style_t &style);

// Height of the window the item draws into, and its top edge in GL coordinates.
int wdg_window_height(const wdgi_t *item);
int wdg_top(const wdgi_t *item);
// The pointer test of the clickable kinds: false when the item ignores mouse events or the pointer is
// outside (strict on all sides). Clears `over` first.
bool wdg_hit(wdgi_t *item, const wm_event_t *ev);
// Offers the event to the item's callback. Returns 1.
int wdg_call(wdgi_t *item, wm_event_t *ev);
// The item's font from FONTID, when one is given: false when no item of that id is in the set.
bool wdg_font_from_id(wdgi_t *item);
// A text bitmap of w x h (refused when either side is not in 1..WDG_MAX_BITMAP_SIDE).
PXBITMAP wdg_text_bitmap(int w, int h);
// Clears the bitmap's base level and renders the title into it, setting title_w and title_h.
void wdg_render_title(wdgi_t *item, const char *text, bool clear);
// "label-%d" or "progress-%d" with the item's serial number.
bool wdg_serial_name(wdgi_t *item, const char *prefix);
// A quad of the current colour from (x0, y0) to (x1, y1) in GL window coordinates.
void wdg_quad(float x0, float y0, float x1, float y1);
void wdg_color(const widget_color_t &c);
