// The kinds table and the default styles the kinds start from.
#include "widgets/wdg_int.h"

// The table of kinds, searched until the entry with a null name.
const widget_t widgets[] = {
    widget_window,
    widget_line,
    widget_img,
    widget_frame,
    widget_font,
    widget_label,
    widget_button,
    widget_group,
    widget_checkbox,
    widget_radiobutton,
    widget_progress,
    widget_style,
    {nullptr, 0, nullptr, nullptr},
};

// K is 1/255 and turns 0..255 channel bytes into 0..1: 255 * K is about 1.0.
static constexpr float K = 0.003921569f;
static constexpr widget_color_t NONE = {0, 0, 0, 0};
static constexpr widget_color_t GREY = {121 * K, 129 * K, 142 * K, 1.0f};
static constexpr widget_color_t SLATE = {51 * K, 64 * K, 81 * K, 1.0f};
static constexpr widget_color_t NIGHT = {33 * K, 43 * K, 59 * K, 1.0f};
static constexpr widget_color_t WHITE = {1.0f, 1.0f, 1.0f, 1.0f};

// Colours fc, bc, oc, tc and the three flags; borders, fonts and the rest zero.
static constexpr widget_style_t style(widget_color_t fc, widget_color_t bc, widget_color_t oc, widget_color_t tc,
                                      int background, int border, int onmouse)
{
    // The values follow widget_style_t's field order: four border colours NONE, then fc, bc, oc
    // and tc, four font numbers 0, a null path and font, and the three flags.
    return {NONE, NONE, NONE, NONE, fc, bc, oc, tc, 0, 0, 0, 0, nullptr, nullptr, background, border, onmouse};
}

const widget_style_t wdgStyleDefaultWindow = style(NONE, NIGHT, NONE, NONE, 1, 0, 0);
const widget_style_t wdgStyleDefaultFrame = style(GREY, SLATE, NONE, NONE, 1, 1, 0);
const widget_style_t wdgStyleDefaultLine = style(GREY, NONE, NONE, NONE, 0, 0, 0);
// The aliases are copies: labels get the line style of a grey foreground and no background or
// border flags.
const widget_style_t wdgStyleDefaultLabel = wdgStyleDefaultLine;
const widget_style_t wdgStyleDefaultButton = style(GREY, SLATE, GREY, WHITE, 1, 1, 1);
const widget_style_t wdgStyleDefaultCheckBox = wdgStyleDefaultButton;
const widget_style_t wdgStyleDefaultRadioButton = wdgStyleDefaultButton;
// Same as the button style, except that there is no colour under the pointer.
const widget_style_t wdgStyleDefaultProgress = style(GREY, SLATE, GREY, WHITE, 1, 1, 0);
