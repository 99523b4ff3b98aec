// Widget sets: small dialog windows described in XML. A set is loaded from a file or from text,
// lives in its own window-manager window and is drawn there with immediate-mode OpenGL; the caller
// runs wdgHandleEvent until its callback decides the dialog is done. Everything runs on the thread
// that owns the dialog window's GL context; nothing is locked.
#pragma once

#include <cstdint>

#include "base/list.h"
#include "fr/fr.h"
#include "tl/tx.h"
#include "wm/wm.h"

struct wdgi_t;
struct wdgList;
typedef wdgi_t *WIDGET_ITEM_P;

// The item's callback; its result is ignored. event is the window manager's record, unchanged.
typedef int (*wdg_callback_t)(wdgi_t *item, wm_event_t *event);

// Kind codes.
enum {
    WDG_WINDOW = 0,
    WDG_BUTTON = 1,
    WDG_IMG = 2,
    WDG_FRAME = 3,
    WDG_LINE = 4,
    WDG_LABEL = 5,
    WDG_FONT = 6,
    WDG_GROUP = 7,
    WDG_CHECKBOX = 8,
    WDG_RADIOBUTTON = 9,
    WDG_STYLE = 10,
    WDG_PROGRESS = 11
};

// The library's own events, in the type field of a window-manager record (draw equals the window
// manager's expose).
enum {
    WDG_EV_DRAW = 3,
    WDG_EV_DESTROY = 5,
    WDG_EV_SHOW = 6,
    WDG_EV_HIDE = 7,
    WDG_EV_ENABLE = 8,
    WDG_EV_DISABLE = 9,
    WDG_EV_UPDATE = 10
};

struct widget_color_t {
    float r, g, b, a;  // 0..1
};

// Copied as a whole: the font is shared, never duplicated.
struct widget_style_t {
    widget_color_t btc, bbc, blc, brc;  // border top, bottom, left, right
    widget_color_t fc, bc, oc, tc;      // foreground, background, background under the pointer, text
    int32_t font_size, font_bold, font_italic, font_encoding;
    char *font_path;  // owned by the STYLE item that set it
    ftFont_t *font;   // owned by the FONT or STYLE item that made it
    int32_t f_background, f_border, f_onmouse;
};

struct widget_t {
    const char *name;                                                                         // element name
    int type;                                                                                 // kind code
    int (*init)(wdgi_t *item, int num, const char *const *attrs, const char *const *values);  // 0 or -1
    int (*event)(wdgi_t *item, wm_event_t *event);
};

struct wdgi_t {
    wdgList *widget_list;  // the set the item belongs to
    const widget_t *widget;
    wmHANDLE parent;  // the set's window
    wmHANDLE window;  // the window a WINDOW item made
    int32_t resizeable, dnd;
    int32_t gid, id;
    char *name;
    char *title;
    int32_t type;
    char *texture, *bg_texture;
    int32_t bg_filter;
    int32_t x, y, x2, y2;
    int32_t z;  // serial number, unique over every load of the program
    int32_t w, h;
    int32_t title_w, title_h;
    int32_t size;
    float aspect, depth;
    int32_t nr_wids;
    int32_t *wids;
    int32_t show, over, fs, disabled, pressed;
    int32_t value_int;
    float value_float;
    char *value_char;
    widget_style_t style;
    int32_t font_id;
    PXBITMAP bmp;
    wdg_callback_t event_callback;
    int32_t owned;  // the font and font path this item made itself (a copied style borrows them)
};

// A set: its items in document order. Unloading while the set is dispatching an event (a callback
// that ends the dialog) is put off until the dispatch returns.
struct wdgList {
    SYS_List_t *items;
    int dispatching;
    int unload_pending;
};

struct widget_param_t {
    const char *name;
    int param;
};

// The twelve kinds, ending with a null entry.
extern const widget_t widgets[];
// General attribute table, ending with a null entry.
extern const widget_param_t params[];

// Every operation clears the last error first; failures set it (10 bad argument, 14 not found).

int wdgInit(void);  // 0
// type 1: desc is a file name (through the file layer); 0: desc is the XML text. Null with the XML
// reader's error, or 5 when memory runs out part-way (what was made is released: never a partial set).
// An element whose item cannot be made for another reason is left out. A set without a WINDOW item
// loads, with last error 14.
wdgList *wdgLoad(int type, const char *desc);
// Sends destroy to every item and releases the set. 0, or -1 for null.
int wdgUnload(wdgList *list);
int wdgShow(wdgList *list);
int wdgHide(wdgList *list);
// Draws every item into the window of the first WINDOW item and swaps the last one's buffers.
// -1 with last error 14 when the set has no window.
int wdgDraw(wdgList *list);
// Lets the window manager deliver pending events, then draws. 0, or -1.
int wdgHandleEvent(wdgList *list);
int wdgUpdate(wdgi_t *item);

wdgi_t *wdgGetByID(wdgList *list, int id);      // first of that id, or null with 14
wdgi_t *wdgGetByType(wdgList *list, int type);  // first of that kind, or null with 14

int wdgSetTitle(wdgi_t *item, const char *title);
int wdgSetTextureName(wdgi_t *item, const char *name);
int wdgSetPos(wdgi_t *item, int x, int y);
int wdgSetSize(wdgi_t *item, int w, int h);
int wdgGetPos(wdgi_t *item, int *x, int *y);  // either place may be null
int wdgGetSize(wdgi_t *item, int *w, int *h);
int wdgSetDefaultEventCB(wdgList *list, wdg_callback_t cb);
int wdgSetEventCB(wdgi_t *item, wdg_callback_t cb);
int wdgShowWidget(wdgi_t *item);
int wdgHideWidget(wdgi_t *item);
int wdgEnableWidget(wdgi_t *item);
int wdgDisableWidget(wdgi_t *item);
int wdgDrawWidget(wdgi_t *item);
int wdgGetValueInt(wdgi_t *item);
float wdgGetValueFloat(wdgi_t *item);
char *wdgGetValueChar(wdgi_t *item);  // null for a null item

// Colours as text (hexadecimal RRGGBBAA) or as bytes 0..255 (only the low byte counts).
int wdgSetFgColorStr(wdgi_t *item, const char *color);
int wdgSetBgColorStr(wdgi_t *item, const char *color);
int wdgSetOverColorStr(wdgi_t *item, const char *color);
int wdgSetTextColorStr(wdgi_t *item, const char *color);
int wdgSetBorderTopColorStr(wdgi_t *item, const char *color);
int wdgSetBorderBottomColorStr(wdgi_t *item, const char *color);
int wdgSetBorderLeftColorStr(wdgi_t *item, const char *color);
int wdgSetBorderRightColorStr(wdgi_t *item, const char *color);
int wdgSetFgColor(wdgi_t *item, int r, int g, int b, int a);
int wdgSetBgColor(wdgi_t *item, int r, int g, int b, int a);
int wdgSetOverColor(wdgi_t *item, int r, int g, int b, int a);
int wdgSetTextColor(wdgi_t *item, int r, int g, int b, int a);
int wdgSetBorderTopColor(wdgi_t *item, int r, int g, int b, int a);
int wdgSetBorderBottomColor(wdgi_t *item, int r, int g, int b, int a);
int wdgSetBorderLeftColor(wdgi_t *item, int r, int g, int b, int a);
int wdgSetBorderRightColor(wdgi_t *item, int r, int g, int b, int a);

// Packed colour for the font renderer, in the image loader's channel order.
uint32_t wdgGetColor32(widget_color_t color);
// Packed colour for writing whole pixels into a bitmap.
uint32_t wdgGetColor32r(widget_color_t color);

// Attribute helpers.
int wdgGetParam(const widget_param_t *table, const char *name);  // code, or -1 with 10
int wdgGetBool(const char *text);                                // "true", "yes", "on", "enable" (any case) or "1"
int wdgGetEncoding(const char *text);                            // encoding code, -1 when unknown
int wdgGetAlign(const char *text);                               // alignment code, -1 ("none") when unknown
widget_color_t wdgGetColor(const char *text);
// Applies the attributes in order. With errors, an unknown one fails (-1, last error 10).
int wdgProcessParams(const widget_param_t *table, wdgi_t *item, int num, const char *const *attrs,
                     const char *const *values, int errors);
int wdgProcessDefaultParams(wdgi_t *item, int num, const char *const *attrs, const char *const *values, int errors);

// Drawing helpers of the kinds.
void wdgFillColor(uint8_t *buffer, uint32_t bytes, widget_color_t color);
void wdgDrawBg(wdgi_t *item);
void wdgDrawBorder(wdgi_t *item);
void wdgDrawText(int x, int y, wdgi_t *item);
