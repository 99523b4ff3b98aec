// Colours: packing for the font renderer and for bitmaps, and the item colour setters.
#include "base/error.h"
#include "widgets/wdg_int.h"

// Clamps a 0..1 channel to a byte, truncating: 0.5 gives 127, -0.2 gives 0 and 1.3 gives 255.
static uint32_t byte(float v)
{
    return v <= 0.0f ? 0u : v >= 1.0f ? 255u : uint32_t(v * 255.0f);
}

uint32_t wdgGetColor32(widget_color_t c)
{
    uint32_t r = byte(c.r), g = byte(c.g), b = byte(c.b), a = byte(c.a);
    // In TXBGR order red goes in the top byte and alpha in the lowest. In any other order the
    // bytes are reversed, with alpha on top.
    if (txOptions(TXGETBYTEORDER, 0) == TXBGR)
        return r << 24 | g << 16 | b << 8 | a;
    return a << 24 | b << 16 | g << 8 | r;
}

uint32_t wdgGetColor32r(widget_color_t c)
{
    uint32_t r = byte(c.r), g = byte(c.g), b = byte(c.b), a = byte(c.a);
    // Any nonzero byte order puts alpha in the top byte, and order zero puts red there.
    if (txOptions(TXGETBYTEORDER, 0) != 0)
        return a << 24 | b << 16 | g << 8 | r;
    return r << 24 | g << 16 | b << 8 | a;
}

void wdgFillColor(uint8_t *buffer, uint32_t bytes, widget_color_t color)
{
    if (!buffer)
        return;
    uint32_t word = wdgGetColor32r(color);
    uint32_t *p = reinterpret_cast<uint32_t *>(buffer);
    // Writes bytes / 4 whole words. With bytes = 10, two words are filled and the last two bytes
    // stay as they were.
    for (uint32_t i = 0; i < bytes / 4; i++)
        p[i] = word;
}

// Which colour of the style a setter changes.
typedef widget_color_t widget_style_t::*color_field_t;

static int set_color(wdgi_t *item, color_field_t field, widget_color_t c)
{
    errClear();
    if (!item) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    // Writes through the member pointer, so one helper serves all eight style colours. The result
    // is wdgUpdate's, which sends the item an update event and returns 0.
    item->style.*field = c;
    return wdgUpdate(item);
}

static widget_color_t from_bytes(int r, int g, int b, int a)
{
    // k is about 1/255. Only the low byte of each argument counts, so 255 gives about 1.0 and 256
    // gives 0.0.
    const float k = 0.003921569f;
    return {float(r & 255) * k, float(g & 255) * k, float(b & 255) * k, float(a & 255) * k};
}

// Each use defines two public setters for one style field: the ...ColorStr one takes hex text
// through wdgGetColor, and the other takes four 0..255 channels.
#define COLOR_SETTERS(Name, field)                                                                                     \
    int wdgSet##Name##ColorStr(wdgi_t *item, const char *color)                                                        \
    {                                                                                                                  \
        return set_color(item, &widget_style_t::field, wdgGetColor(color));                                            \
    }                                                                                                                  \
    int wdgSet##Name##Color(wdgi_t *item, int r, int g, int b, int a)                                                  \
    {                                                                                                                  \
        return set_color(item, &widget_style_t::field, from_bytes(r, g, b, a));                                        \
    }

COLOR_SETTERS(Fg, fc)
COLOR_SETTERS(Bg, bc)
COLOR_SETTERS(Over, oc)
COLOR_SETTERS(Text, tc)
COLOR_SETTERS(BorderTop, btc)
COLOR_SETTERS(BorderBottom, bbc)
COLOR_SETTERS(BorderLeft, blc)
COLOR_SETTERS(BorderRight, brc)
