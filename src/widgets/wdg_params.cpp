// Element attributes: the general table, value parsing and the style copy by STYLE id.
#include <strings.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "base/error.h"
#include "base/mem.h"
#include "widgets/wdg_int.h"

// Names are matched by find in any case, and the list ends at the null entry. GCOLOR is listed,
// but wdgProcessParams turns it away like an unknown name.
const widget_param_t params[] = {
    {"WIDTH", WP_WIDTH},
    {"HEIGHT", WP_HEIGHT},
    {"X", WP_X},
    {"Y", WP_Y},
    {"X2", WP_X2},
    {"Y2", WP_Y2},
    {"TITLE", WP_TITLE},
    {"NAME", WP_NAME},
    {"ID", WP_ID},
    {"GID", WP_GID},
    {"FULLSCREEN", WP_FULLSCREEN},
    {"BGCOLOR", WP_BGCOLOR},
    {"FGCOLOR", WP_FGCOLOR},
    {"OCOLOR", WP_OCOLOR},
    {"COLOR", WP_COLOR},
    {"BGFILTER", WP_BGFILTER},
    {"BG", WP_BG},
    {"SRC", WP_SRC},
    {"ASPECT", WP_ASPECT},
    {"DEPTH", WP_DEPTH},
    {"SIZE", WP_SIZE},
    {"BOLD", WP_BOLD},
    {"ITALIC", WP_ITALIC},
    {"FONTID", WP_FONTID},
    {"ENCODING", WP_ENCODING},
    {"FONTNAME", WP_FONTNAME},
    {"STYLE", WP_STYLE},
    {"VALUE", WP_VALUE},
    {"RESIZEABLE", WP_RESIZEABLE},
    {"DND", WP_DND},
    {"WID", WP_WID},
    {"GCOLOR", WP_GCOLOR},
    {nullptr, 0},
};

static const widget_param_t encodings[] = {
    {"UNICODE", FR_ENC_UCS2},
    {"UTF8", FR_ENC_UTF8},
    {"ISO-8859-1", FR_ENC_ISO88591},
    {"ISO88591", FR_ENC_ISO88591},
    {"ISO-8859-2", FR_ENC_ISO88592},
    {"ISO88592", FR_ENC_ISO88592},
    {nullptr, 0},
};

// "none" and an unknown word both yield -1 from wdgGetAlign.
static const widget_param_t align[] = {
    {"none", -1}, {"top", 3}, {"bottom", 4}, {"center", 2}, {"middle", 2}, {"left", 0}, {"right", 1}, {nullptr, 0},
};

static const widget_param_t filters[] = {
    {"nearest", 0}, {"linear", 1}, {"mipmap_nearest", 2}, {"mipmap_linear", 3}, {nullptr, 0},
};

// The entry of name in table, any case, or null.
static const widget_param_t *find(const widget_param_t *table, const char *name)
{
    // A null name matches nothing, and the first entry equal in any case wins.
    for (const widget_param_t *p = table; name && p->name; p++)
        if (strcasecmp(p->name, name) == 0)
            return p;
    return nullptr;
}

int wdgGetParam(const widget_param_t *table, const char *name)
{
    // Unlike the other lookups, this one sets SYS_ERR_ARG when the name is missing or the table is
    // null. A table value of -1 can be told from failure only by that error.
    const widget_param_t *p = table ? find(table, name) : nullptr;
    if (!p) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    return p->param;
}

int wdgGetBool(const char *text)
{
    if (!text)
        return 0;
    for (const char *yes : {"true", "yes", "on", "enable"})
        if (strcasecmp(text, yes) == 0)
            return 1;
    // "TRUE" and "On" give 1. Apart from the words, only exactly "1" does, so "2", "" and null
    // give 0.
    return strcmp(text, "1") == 0;
}

int wdgGetEncoding(const char *text)
{
    const widget_param_t *p = find(encodings, text);
    // Unknown text gives -1 without setting the last error, and apply stores that -1 as the font
    // encoding.
    return p ? p->param : -1;
}

int wdgGetAlign(const char *text)
{
    const widget_param_t *p = find(align, text);
    return p ? p->param : -1;
}

widget_color_t wdgGetColor(const char *text)
{
    // Hex RRGGBBAA with alpha in the low byte. "FF8000FF" gives red 1, green about 0.50, blue 0
    // and alpha 1. Six digits "FF0000" read as 0x00FF0000: green 1, the rest 0. Non-hex text gives
    // 0.
    uint32_t v = text ? (uint32_t)strtoull(text, nullptr, 16) : 0;
    const float k = 0.003921569f;
    return {float(v >> 24) * k, float((v >> 16) & 255) * k, float((v >> 8) & 255) * k, float(v & 255) * k};
}

int wdg_int(const char *text)
{
    if (!text)
        return 0;
    // Leading spaces and a sign are accepted, and parsing stops at the first non-digit. "12px"
    // gives 12, "abc" gives 0, and "99999999999" is clamped to INT_MAX.
    long long v = strtoll(text, nullptr, 10);
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
}

static float wdg_float(const char *text)
{
    return text ? strtof(text, nullptr) : 0.0f;
}

bool wdg_set_text(char **field, const char *text)
{
    // The old text is released before the copy is made, so a failed copy leaves the field null and
    // the old text gone.
    if (*field)
        SYS_MemFree(field);
    if (!text)
        return true;
    *field = SYS_StrDup(text);
    if (!*field)
        errSetLastError(SYS_ERR_NOMEM);
    return *field != nullptr;
}

// VALUE: a number of digits and one or more points is a decimal, of digits only an integer, anything
// else (a sign, a space, a letter) text.
static bool set_value(wdgi_t *item, const char *text)
{
    // An empty VALUE sets the integer to 0 and leaves the float and text as they were.
    if (!*text) {
        item->value_int = 0;
        return true;
    }
    size_t digits = strspn(text, "0123456789."), points = 0;
    for (const char *c = text; *c; c++)
        points += *c == '.';
    // Any character outside digits and points makes it text, so "-4" and "1 2" are stored as
    // strings.
    if (text[digits] != '\0')
        return wdg_set_text(&item->value_char, text);
    // "3.5" becomes 3.5 and "42" the integer 42. "1.2.3" still counts as a decimal, and strtof
    // reads 1.2. Only the chosen value field changes.
    if (points > 0)
        item->value_float = wdg_float(text);
    else
        item->value_int = wdg_int(text);
    return true;
}

void wdg_take_style(wdgi_t *item, const widget_style_t &style)
{
    // Release comes before the copy because the copy overwrites the pointers. Afterwards the item
    // owns nothing of its style: font and path are borrowed from the source.
    if (item->owned & WDG_OWN_FONT)
        ftFree(item->style.font);
    if (item->owned & WDG_OWN_FONT_PATH)
        SYS_MemFree(&item->style.font_path);
    item->owned &= ~(WDG_OWN_FONT | WDG_OWN_FONT_PATH);
    item->style = style;
}

void wdg_release_owned(wdgi_t *item)
{
    // Taking an empty style releases an owned font and font path the same way a style copy does.
    wdg_take_style(item, widget_style_t{});
    for (char **text : {&item->name, &item->title, &item->texture, &item->bg_texture, &item->value_char})
        if (*text)
            SYS_MemFree(text);
    if (item->wids)
        SYS_MemFree(&item->wids);
    item->nr_wids = 0;
}

static bool copy_style(wdgi_t *item, const char *value)
{
    // The lookup runs during the item's init, before add_item appends it. So only a STYLE element
    // earlier in the file can be named.
    wdgi_t *from = wdgGetByID(item->widget_list, wdg_int(value));
    if (!from || from->type != WDG_STYLE) {
        WDG_LOG("widget][utils", " ! requested item isn't style.\n");
        errSetLastError(SYS_ERR_ARG);
        return false;
    }
    wdg_take_style(item, from->style);
    return true;
}

static bool set_font_path(wdgi_t *item, const char *value)
{
    // A path still borrowed from a copied style is dropped without release, so wdg_set_text frees
    // only a path this item made.
    if (!(item->owned & WDG_OWN_FONT_PATH))
        item->style.font_path = nullptr;  // borrowed from a style: not ours to release
    item->owned |= WDG_OWN_FONT_PATH;
    return wdg_set_text(&item->style.font_path, value);
}

static int coord(const char *text)
{
    int v = wdg_int(text);
    // Held to plus or minus WDG_MAX_COORD, so "5000000" gives 1048576.
    return v > WDG_MAX_COORD ? WDG_MAX_COORD : v < -WDG_MAX_COORD ? -WDG_MAX_COORD : v;
}

// Applies one known attribute. False (with the last error set) when it cannot be.
static bool apply(wdgi_t *item, int code, const char *v)
{
    switch (code) {
    case WP_WIDTH: item->w = coord(v); break;
    case WP_HEIGHT: item->h = coord(v); break;
    case WP_X: item->x = coord(v); break;
    case WP_Y: item->y = coord(v); break;
    case WP_X2: item->x2 = coord(v); break;
    case WP_Y2: item->y2 = coord(v); break;
    case WP_TITLE: return wdg_set_text(&item->title, v);
    case WP_NAME: return wdg_set_text(&item->name, v);
    case WP_ID: item->id = wdg_int(v); break;
    case WP_GID: item->gid = wdg_int(v); break;
    case WP_FULLSCREEN: item->fs = wdg_int(v); break;
    case WP_BGCOLOR: item->style.bc = wdgGetColor(v); break;
    case WP_FGCOLOR: item->style.fc = wdgGetColor(v); break;
    case WP_OCOLOR: item->style.oc = wdgGetColor(v); break;
    case WP_COLOR: item->style.tc = wdgGetColor(v); break;
    case WP_BGFILTER: {
        const widget_param_t *f = find(filters, v);
        item->bg_filter = f ? f->param : 1;
        break;
    }
    case WP_BG: return wdg_set_text(&item->bg_texture, v);
    case WP_SRC: return wdg_set_text(&item->texture, v);
    case WP_ASPECT: item->aspect = wdg_float(v); break;
    case WP_DEPTH: item->depth = wdg_float(v); break;
    case WP_SIZE: item->style.font_size = wdg_int(v); break;
    case WP_BOLD: item->style.font_bold = wdgGetBool(v); break;
    case WP_ITALIC: item->style.font_italic = wdgGetBool(v); break;
    case WP_FONTID: item->font_id = wdg_int(v); break;
    case WP_ENCODING: item->style.font_encoding = wdgGetEncoding(v); break;
    case WP_FONTNAME: return set_font_path(item, v);
    case WP_STYLE: return copy_style(item, v);
    case WP_VALUE: return set_value(item, v);
    case WP_RESIZEABLE: item->resizeable = wdgGetBool(v); break;
    case WP_DND: item->dnd = wdgGetBool(v); break;
    default: break;  // WID: the GROUP kind reads it
    }
    return true;
}

int wdgProcessParams(const widget_param_t *table, wdgi_t *item, int num, const char *const *attrs,
                     const char *const *values, int errors)
{
    // A count of zero needs no arrays. A negative count, or missing arrays for a positive one, is
    // refused.
    if (!table || !item || num < 0 || (num > 0 && (!attrs || !values))) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    for (int i = 0; i < num; i++) {
        const widget_param_t *p = find(table, attrs[i]);
        // A null value is applied as the empty string, so a VALUE with no text sets value_int to
        // 0.
        const char *v = values[i] ? values[i] : "";
        // With errors zero, unknown names are skipped. Otherwise the first one stops the call with
        // SYS_ERR_ARG.
        if (!p || p->param == WP_GCOLOR) {
            if (!errors)
                continue;
            WDG_LOG("widget][utils", " ! unknown parameter: %s(%s)\n", attrs[i] ? attrs[i] : "", v);
            errSetLastError(SYS_ERR_ARG);
            return -1;
        }
        // Attributes apply in the given order, and those before a failure stay applied. Order also
        // settles overlaps: BGCOLOR before STYLE is overwritten by the style's bc, while BGCOLOR
        // after it wins.
        if (!apply(item, p->param, v)) {
            // Failures that set no error of their own are reported as SYS_ERR_NOMEM.
            if (!errGetLastError())
                errSetLastError(SYS_ERR_NOMEM);
            return -1;
        }
    }
    return 0;
}

int wdgProcessDefaultParams(wdgi_t *item, int num, const char *const *attrs, const char *const *values, int errors)
{
    return wdgProcessParams(params, item, num, attrs, values, errors);
}
