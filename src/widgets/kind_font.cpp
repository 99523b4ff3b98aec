// FONT and STYLE: the items other items borrow their font and colours from.
#include <strings.h>

#include "base/error.h"
#include "base/mem.h"
#include "widgets/wdg_int.h"

// Makes the item's own font; false with the renderer's code: 10 for an encoding it does not know, 5
// without memory (the loader tells a bad element from a lack of memory by it).
static bool make_font(wdgi_t *item, const char *tag, int h_align, int v_align, const char *face)
{
    // The new font is made before the old owned one is freed, so a failure leaves the item's
    // previous font in place. The renderer's error code is kept, and 0 becomes out of memory.
    ftFont_t *font = ftNewfont(item->style.font_encoding, 0xFFFFFFFFu, h_align, v_align);
    if (!font) {
        int code = errGetLastError();
        SYS_DbgPrintfEx(2, "[%s][%s:%d:%s()]  ! not enough memory for font.\n", tag, SYS_POS);
        errSetLastError(code ? code : SYS_ERR_NOMEM);
        return false;
    }
    // A font not marked as owned is left alone. Setting the mark afterwards ties the new font to
    // this item.
    if (item->owned & WDG_OWN_FONT)
        ftFree(item->style.font);
    item->style.font = font;
    item->owned |= WDG_OWN_FONT;
    // A face that is not there leaves the font without one: its texts render nothing.
    ftSetFont(font, face, item->style.font_size, item->style.font_bold ? 800 : 100, item->style.font_italic);
    // Cleared after ftSetFont, so a missing face leaves no error behind and the call still counts
    // as a success.
    errClear();
    return true;
}

// --- FONT ---

static int font_init(wdgi_t *item, int num, const char *const *attrs, const char *const *values)
{
    item->type = WDG_FONT;
    // The default parameters are applied first, and their failure ends the init.
    if (wdgProcessDefaultParams(item, num, attrs, values, 1) != 0)
        return -1;
    // The font file is registered only when the item's path is its own, and this happens before
    // make_font, which uses the item's name as the face.
    if (item->style.font_path && (item->owned & WDG_OWN_FONT_PATH))
        ftAddFontFile(item->style.font_path);
    if (!make_font(item, "widget][font", FR_ALIGN_LEFT, FR_ALIGN_TOP, item->name))
        return -1;
    // Only an item that is there gets its line: a dropped one has the error line alone.
    WDG_LOG("widget][font", " - new widget: %s (%d) : %s id: %d bold: %d italic: %d encoding: %d\n", item->widget->name,
            item->type, item->name ? item->name : "", item->id, item->style.font_bold, item->style.font_italic,
            item->style.font_encoding);
    if (item->style.font_path && (item->owned & WDG_OWN_FONT_PATH))
        WDG_LOG("widget][font", "   - font file: %s\n", item->style.font_path);
    return 0;
}

static int font_event(wdgi_t *item, wm_event_t *ev)
{
    // Only the destroy event does anything, and every event returns 0.
    if (ev->type == WDG_EV_DESTROY)
        wdg_release_owned(item);
    return 0;
}

const widget_t widget_font = {"FONT", WDG_FONT, font_init, font_event};

// --- STYLE ---

enum {
    // Codes for the STYLE attributes: the colour codes run from 0 to 8, and the font codes start
    // at 10.
    SP_BAC,
    SP_BTC,
    SP_BBC,
    SP_BLC,
    SP_BRC,
    SP_FC,
    SP_BC,
    SP_TC,
    SP_OC,
    SP_FONT_SIZE = 10,
    SP_FONT_BOLD,
    SP_FONT_ITALIC,
    SP_FONT_ENCODING,
    SP_FONT_PATH,
    SP_TEXT_VALIGN,
    SP_TEXT_HALIGN,
    SP_BACKGROUND,
    SP_BORDER,
    SP_ONMOUSE
};

// Maps each attribute name to its code; the null entry ends the table for wdgGetParam.
static const widget_param_t style_params[] = {
    {"BAC", SP_BAC},
    {"BTC", SP_BTC},
    {"BBC", SP_BBC},
    {"BLC", SP_BLC},
    {"BRC", SP_BRC},
    {"FC", SP_FC},
    {"BC", SP_BC},
    {"TC", SP_TC},
    {"OC", SP_OC},
    {"FONT-SIZE", SP_FONT_SIZE},
    {"FONT-BOLD", SP_FONT_BOLD},
    {"FONT-ITALIC", SP_FONT_ITALIC},
    {"FONT-ENCODING", SP_FONT_ENCODING},
    {"FONT-PATH", SP_FONT_PATH},
    {"TEXT-VALIGN", SP_TEXT_VALIGN},
    {"TEXT-HALIGN", SP_TEXT_HALIGN},
    {"BACKGROUND", SP_BACKGROUND},
    {"BORDER", SP_BORDER},
    {"ONMOUSE", SP_ONMOUSE},
    {nullptr, 0},
};

// Gathers the font facts spread over the attributes, so a single font is made after all of them
// are read, in whatever order they come.
struct StyleFont {
    bool path = false;
    int h_align = FR_ALIGN_LEFT, v_align = FR_ALIGN_TOP;  // when the file does not say
};

static bool style_apply(wdgi_t *item, int code, const char *v, StyleFont *font)
{
    widget_style_t &s = item->style;
    switch (code) {
    // BAC sets all four border colours at once. A later BTC, BBC, BLC or BRC then overrides one
    // side, because attributes apply in order.
    case SP_BAC:
        wdgSetBorderTopColorStr(item, v);
        wdgSetBorderBottomColorStr(item, v);
        wdgSetBorderLeftColorStr(item, v);
        wdgSetBorderRightColorStr(item, v);
        break;
    case SP_BTC: wdgSetBorderTopColorStr(item, v); break;
    case SP_BBC: wdgSetBorderBottomColorStr(item, v); break;
    case SP_BLC: wdgSetBorderLeftColorStr(item, v); break;
    case SP_BRC: wdgSetBorderRightColorStr(item, v); break;
    case SP_FC: wdgSetFgColorStr(item, v); break;
    case SP_BC: wdgSetBgColorStr(item, v); break;
    case SP_TC: wdgSetTextColorStr(item, v); break;
    case SP_OC: wdgSetOverColorStr(item, v); break;
    case SP_FONT_SIZE: s.font_size = wdg_int(v); break;
    case SP_FONT_BOLD: s.font_bold = wdg_int(v); break;
    case SP_FONT_ITALIC: s.font_italic = wdg_int(v); break;
    case SP_FONT_ENCODING: s.font_encoding = wdgGetEncoding(v); break;
    case SP_FONT_PATH:
        // A path not marked as owned belongs to a copied style, so the pointer is dropped before
        // wdg_set_text rather than being written over or freed. The only false return is
        // wdg_set_text's, which style_init reports as out of memory.
        if (!(item->owned & WDG_OWN_FONT_PATH))
            s.font_path = nullptr;  // borrowed from a copied style
        item->owned |= WDG_OWN_FONT_PATH;
        font->path = true;
        return wdg_set_text(&s.font_path, v);
    case SP_TEXT_VALIGN: font->v_align = wdgGetAlign(v); break;
    case SP_TEXT_HALIGN: font->h_align = wdgGetAlign(v); break;
    case SP_BACKGROUND: s.f_background = wdgGetBool(v); break;
    case SP_BORDER: s.f_border = wdgGetBool(v); break;
    case SP_ONMOUSE: s.f_onmouse = wdgGetBool(v); break;
    // Codes without a case are ignored.
    default: break;
    }
    return true;
}

static int style_init(wdgi_t *item, int num, const char *const *attrs, const char *const *values)
{
    item->type = WDG_STYLE;
    if (wdgProcessDefaultParams(item, num, attrs, values, 0) != 0)
        return -1;
    // The three flags default to on before the attributes run, so only an attribute can turn them
    // off.
    item->style.f_background = item->style.f_border = item->style.f_onmouse = 1;
    StyleFont font;
    for (int i = 0; i < num; i++) {
        // Names that wdgGetParam does not know give a negative code and are skipped, and a missing
        // value is passed as an empty string.
        int code = wdgGetParam(style_params, attrs[i]);
        if (code >= 0 && !style_apply(item, code, values[i] ? values[i] : "", &font)) {
            errSetLastError(SYS_ERR_NOMEM);
            return -1;
        }
    }
    errClear();
    // A font is made only when FONT-PATH was given. The file is registered first, and the path
    // serves as the face.
    if (font.path) {
        ftAddFontFile(item->style.font_path);
        if (!make_font(item, "widget][style", font.h_align, font.v_align, item->style.font_path))
            return -1;
    }
    WDG_LOG("widget][style", " - new widget: %s (%d) : %s id: %d\n", item->widget->name, item->type,
            font.path ? item->style.font_path : "", item->id);
    return 0;
}

static int style_event(wdgi_t *item, wm_event_t *ev)
{
    if (ev->type == WDG_EV_DESTROY)
        wdg_release_owned(item);
    return 0;
}

const widget_t widget_style = {"STYLE", WDG_STYLE, style_init, style_event};
