/*
 * Maps SDL events onto the window manager's event record and keeps the window record's button,
 * pointer and geometry state up to date as it goes. wmSdlTranslate clears the record, fills the
 * window pointer, and dispatches by event type: keys go through wmSdlKeyCode, buttons through
 * translate_button, window events through translate_window. Pointer events all go through
 * fill_mouse. fill_mouse reads and rewrites the window's previous pointer position, so the deltas
 * depend on the order in which events are translated. The scancode table is filled lazily on the
 * first key lookup.
 */
#include "wm/wm_sdl_event.h"

#include <cstring>

namespace {

// One pairing of an SDL scancode with a window manager key code, used by both the position table
// and the keypad navigation table.
struct KeyRow {
    SDL_Scancode sc;
    int code;
};

// Position-mapped keys; letters are handled apart so they follow the layout.
const KeyRow kKeyRows[] = {
    {SDL_SCANCODE_ESCAPE, WM_ESC},
    {SDL_SCANCODE_F1, WM_F1},
    {SDL_SCANCODE_F2, WM_F2},
    {SDL_SCANCODE_F3, WM_F3},
    {SDL_SCANCODE_F4, WM_F4},
    {SDL_SCANCODE_F5, WM_F5},
    {SDL_SCANCODE_F6, WM_F6},
    {SDL_SCANCODE_F7, WM_F7},
    {SDL_SCANCODE_F8, WM_F8},
    {SDL_SCANCODE_F9, WM_F9},
    {SDL_SCANCODE_F10, WM_F10},
    {SDL_SCANCODE_F11, WM_F11},
    {SDL_SCANCODE_F12, WM_F12},
    {SDL_SCANCODE_SCROLLLOCK, WM_SCRLOCK},
    {SDL_SCANCODE_PAUSE, WM_PAUSE},
    {SDL_SCANCODE_GRAVE, WM_GRAVE},
    {SDL_SCANCODE_1, WM_1},
    {SDL_SCANCODE_2, WM_2},
    {SDL_SCANCODE_3, WM_3},
    {SDL_SCANCODE_4, WM_4},
    {SDL_SCANCODE_5, WM_5},
    {SDL_SCANCODE_6, WM_6},
    {SDL_SCANCODE_7, WM_7},
    {SDL_SCANCODE_8, WM_8},
    {SDL_SCANCODE_9, WM_9},
    {SDL_SCANCODE_0, WM_0},
    {SDL_SCANCODE_MINUS, WM_MINUS},
    {SDL_SCANCODE_EQUALS, WM_EQUAL},
    {SDL_SCANCODE_BACKSPACE, WM_BACKSPACE},
    {SDL_SCANCODE_INSERT, WM_INSERT},
    {SDL_SCANCODE_HOME, WM_HOME},
    {SDL_SCANCODE_PAGEUP, WM_PAGEUP},
    {SDL_SCANCODE_NUMLOCKCLEAR, WM_PAD_LOCK},
    {SDL_SCANCODE_KP_DIVIDE, WM_PAD_SLASH},
    {SDL_SCANCODE_KP_MULTIPLY, WM_PAD_ASTERISK},
    {SDL_SCANCODE_KP_MINUS, WM_PAD_MINUS},
    {SDL_SCANCODE_TAB, WM_TAB},
    {SDL_SCANCODE_LEFTBRACKET, WM_LBRACKET},
    {SDL_SCANCODE_RIGHTBRACKET, WM_RBRACKET},
    {SDL_SCANCODE_RETURN, WM_ENTER},
    {SDL_SCANCODE_KP_ENTER, WM_ENTER},
    {SDL_SCANCODE_DELETE, WM_DELETE},
    {SDL_SCANCODE_END, WM_END},
    {SDL_SCANCODE_PAGEDOWN, WM_PAGEDOWN},
    {SDL_SCANCODE_KP_7, WM_PAD_7},
    {SDL_SCANCODE_KP_8, WM_PAD_8},
    {SDL_SCANCODE_KP_9, WM_PAD_9},
    {SDL_SCANCODE_KP_PLUS, WM_PAD_PLUS},
    {SDL_SCANCODE_CAPSLOCK, WM_CAPSLOCK},
    {SDL_SCANCODE_SEMICOLON, WM_SEMICOLON},
    {SDL_SCANCODE_APOSTROPHE, WM_APOSTROPHE},
    {SDL_SCANCODE_NONUSBACKSLASH, WM_NUMBERSIGN},
    {SDL_SCANCODE_KP_4, WM_PAD_4},
    {SDL_SCANCODE_KP_5, WM_PAD_5},
    {SDL_SCANCODE_KP_6, WM_PAD_6},
    {SDL_SCANCODE_BACKSLASH, WM_BACKSLASH},
    {SDL_SCANCODE_NONUSHASH, WM_BACKSLASH},
    {SDL_SCANCODE_COMMA, WM_COMMA},
    {SDL_SCANCODE_PERIOD, WM_PERIOD},
    {SDL_SCANCODE_SLASH, WM_SLASH},
    {SDL_SCANCODE_UP, WM_UP},
    {SDL_SCANCODE_KP_1, WM_PAD_1},
    {SDL_SCANCODE_KP_2, WM_PAD_2},
    {SDL_SCANCODE_KP_3, WM_PAD_3},
    {SDL_SCANCODE_SPACE, WM_SPACE},
    {SDL_SCANCODE_LEFT, WM_LEFT},
    {SDL_SCANCODE_DOWN, WM_DOWN},
    {SDL_SCANCODE_RIGHT, WM_RIGHT},
    {SDL_SCANCODE_KP_0, WM_PAD_0},
    {SDL_SCANCODE_KP_PERIOD, WM_PAD_PERIOD},
    // generic modifier codes: the platform reports no left/right split for these
    {SDL_SCANCODE_LSHIFT, WM_SHIFT},
    {SDL_SCANCODE_RSHIFT, WM_SHIFT},
    {SDL_SCANCODE_LCTRL, WM_CTRL},
    {SDL_SCANCODE_RCTRL, WM_CTRL},
    {SDL_SCANCODE_LGUI, WM_APPLE},
    {SDL_SCANCODE_RGUI, WM_APPLE},
    {SDL_SCANCODE_LALT, WM_ALT},
    {SDL_SCANCODE_RALT, WM_ALT},
};

// a … z
const int kLetterCodes[26] = {WM_A, WM_B, WM_C, WM_D, WM_E, WM_F, WM_G, WM_H, WM_I, WM_J, WM_K, WM_L, WM_M,
                              WM_N, WM_O, WM_P, WM_Q, WM_R, WM_S, WM_T, WM_U, WM_V, WM_W, WM_X, WM_Y, WM_Z};

// With NumLock off the keypad acts as the navigation block.
const KeyRow kKeypadNav[] = {
    {SDL_SCANCODE_KP_7, WM_HOME},
    {SDL_SCANCODE_KP_8, WM_UP},
    {SDL_SCANCODE_KP_9, WM_PAGEUP},
    {SDL_SCANCODE_KP_4, WM_LEFT},
    {SDL_SCANCODE_KP_5, 0},
    {SDL_SCANCODE_KP_6, WM_RIGHT},
    {SDL_SCANCODE_KP_1, WM_END},
    {SDL_SCANCODE_KP_2, WM_DOWN},
    {SDL_SCANCODE_KP_3, WM_PAGEDOWN},
    {SDL_SCANCODE_KP_0, WM_INSERT},
    {SDL_SCANCODE_KP_PERIOD, WM_DELETE},
};

// Indexed by scancode. Static storage starts it at zero, so any scancode with no row yields 0,
// meaning no code.
int sdl_to_wm_keycodes[SDL_NUM_SCANCODES];
// Set once build_table has run; wmSdlKeyCode checks it so the table is built on the first lookup.
bool table_ready = false;

// Rows are written in table order, so a later row for the same scancode would win. Several
// scancodes share a code, such as both Return keys giving WM_ENTER. Letters are written by
// position too, even though wmSdlKeyCode answers letters from the keysym before it reads the
// table.
void build_table()
{
    for (const KeyRow &r : kKeyRows)
        sdl_to_wm_keycodes[r.sc] = r.code;
    for (int i = 0; i < 26; i++)
        sdl_to_wm_keycodes[SDL_SCANCODE_A + i] = kLetterCodes[i];
    table_ready = true;
}

// Builds a mouse record from the window's current button flags and the given position, then stores
// that position as the previous one. Example: with a previous x of 100 and a new x of -5, delta_x
// is -105 and the next delta is measured from -5.
void fill_mouse(wm_window_t *win, int x, int y, wm_event_t *out)
{
    out->type = WMMOUSEEVENT;
    out->mouse.left_button = win->left_button;
    out->mouse.right_button = win->right_button;
    out->mouse.middle_button = win->middle_button;
    // both read signed: a captured pointer left of the window must not wrap to 65 000
    out->mouse.x = (int16_t)x;
    out->mouse.y = (int16_t)y;
    out->mouse.delta_x = out->mouse.x - win->prev_mouse_x;
    out->mouse.delta_y = out->mouse.y - win->prev_mouse_y;
    win->prev_mouse_x = out->mouse.x;
    win->prev_mouse_y = out->mouse.y;
}

// Only left, right and middle have codes. Any other button returns 0 and leaves both the window
// record and the button state untouched.
int translate_button(const SDL_MouseButtonEvent &b, bool down, wm_window_t *win, wm_event_t *out)
{
    int *state;
    int code;
    switch (b.button) {
    case SDL_BUTTON_LEFT:
        state = &win->left_button;
        code = down ? WMLEFTDOWN : WMLEFTUP;
        break;
    case SDL_BUTTON_RIGHT:
        state = &win->right_button;
        code = down ? WMRIGHTDOWN : WMRIGHTUP;
        break;
    case SDL_BUTTON_MIDDLE:
        state = &win->middle_button;
        code = down ? WMMIDDLEDOWN : WMMIDDLEUP;
        break;
    default: return 0;  // extra buttons have no code
    }
    *state = down ? 1 : 0;
    fill_mouse(win, b.x, b.y, out);
    out->mouse.button = code;
    return 1;
}

// A size change and a move both come out as WMRESIZE carrying the window's size. A close comes out
// as WMCLOSE, with width and height left at the zero set by wmSdlTranslate. Any other window event
// produces no record.
int translate_window(const SDL_WindowEvent &w, wm_window_t *win, wm_event_t *out)
{
    switch (w.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // The window record stores the new size so that later moves report it.
        win->w = w.data1;
        win->h = w.data2;
        out->conf.w = w.data1;
        out->conf.h = w.data2;
        break;
    case SDL_WINDOWEVENT_MOVED:
        // a move reports the client size at origin 0,0, and the record takes it over
        win->x = 0;
        win->y = 0;
        out->conf.w = win->w;
        out->conf.h = win->h;
        break;
    case SDL_WINDOWEVENT_CLOSE:
        out->type = WMCONFEVENT;
        out->conf.state = WMCLOSE;
        return 1;
    default: return 0;
    }
    out->type = WMCONFEVENT;
    out->conf.state = WMRESIZE;
    return 1;
}

}  // namespace

// The checks run in a fixed order. A keysym of a to z is answered from the letter table first, so
// on a French layout the key in the Q position, which types 'a', gives WM_A. With NumLock off, the
// keypad scancodes come next and map to navigation keys; the centre key 5 gives 0. Any other
// scancode is bounds-checked and then looked up in the position table.
int wmSdlKeyCode(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod)
{
    if (!table_ready)
        build_table();
    if (sym >= SDLK_a && sym <= SDLK_z)
        return kLetterCodes[sym - SDLK_a];
    if (!(mod & KMOD_NUM)) {
        for (const KeyRow &r : kKeypadNav)
            if (r.sc == scancode)
                return r.code;
    }
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES)
        return 0;
    return sdl_to_wm_keycodes[scancode];
}

int wmSdlTranslate(const SDL_Event *e, wm_window_t *win, int screen_x, int screen_y, wm_event_t *out)
{
    // Clearing the whole record first means every field an event type does not set reads 0, such
    // as the wheel flags on a motion event.
    memset(out, 0, sizeof(*out));
    out->window = win;
    switch (e->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        out->type = WMKEYEVENT;
        out->key.state = e->type == SDL_KEYDOWN ? WMKEYPRESSED : WMKEYRELEASED;
        out->key.keycode = wmSdlKeyCode(e->key.keysym.scancode, e->key.keysym.sym, e->key.keysym.mod);
        return 1;
    case SDL_MOUSEMOTION:
        fill_mouse(win, e->motion.x, e->motion.y, out);
        out->mouse.button = WMBUTTONNONE;
        return 1;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return translate_button(e->button, e->type == SDL_MOUSEBUTTONDOWN, win, out);
    case SDL_MOUSEWHEEL: {
        // A flipped wheel is negated, so both directions read the same way. Example: y = -1 with
        // SDL_MOUSEWHEEL_FLIPPED becomes 1 and sets wheel_up.
        int y = e->wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e->wheel.y : e->wheel.y;
        if (y == 0)
            return 0;  // horizontal turns have no code
        // The wheel position is offset by the screen_x and screen_y the caller passes, unlike
        // motion and button events, which use their coordinates as given.
        fill_mouse(win, e->wheel.mouseX + screen_x, e->wheel.mouseY + screen_y, out);
        out->mouse.button = WMBUTTONNONE;
        if (y > 0)
            out->mouse.wheel_up = 1;
        else
            out->mouse.wheel_down = 1;
        return 1;
    }
    case SDL_WINDOWEVENT: return translate_window(e->window, win, out);
    default: return 0;
    }
}
