// Event translation fed with synthetic SDL events: no display involved.
#include <gtest/gtest.h>

#include <cstring>

#include "wm/wm_sdl_event.h"

namespace {

// One row of the key table: scancode, symbol, modifier bits and the expected WM_ code, where 0
// means the key gets no code.
struct KeyCase {
    const char *what;
    SDL_Scancode sc;
    SDL_Keycode sym;
    Uint16 mod;
    int code;
};

// Letters follow the symbol: on AZERTY the key at Q gives WM_A and the key at semicolon gives
// WM_M. When the symbol is not a letter, the scancode decides, so W with an unknown symbol gives
// WM_W. Digits follow the scancode. Keypad digits give navigation codes without NumLock (7 is
// Home, 0 is Insert, 5 gives nothing) and pad codes with it. Left and right modifiers merge into
// one code each.
const KeyCase kKeys[] = {
    {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, WM_ESC},
    {"F1", SDL_SCANCODE_F1, SDLK_F1, 0, WM_F1},
    {"F12", SDL_SCANCODE_F12, SDLK_F12, 0, WM_F12},
    {"q", SDL_SCANCODE_Q, SDLK_q, 0, WM_Q},
    {"a with caps lock", SDL_SCANCODE_A, SDLK_a, KMOD_CAPS, WM_A},
    {"z", SDL_SCANCODE_Z, SDLK_z, 0, WM_Z},
    {"AZERTY: key at Q types a", SDL_SCANCODE_Q, SDLK_a, 0, WM_A},
    {"AZERTY: key at A types q", SDL_SCANCODE_A, SDLK_q, 0, WM_Q},
    {"AZERTY: key at semicolon types m", SDL_SCANCODE_SEMICOLON, SDLK_m, 0, WM_M},
    {"AZERTY: digit row by position", SDL_SCANCODE_1, SDLK_AMPERSAND, 0, WM_1},
    {"digit 0", SDL_SCANCODE_0, SDLK_0, 0, WM_0},
    {"letter scancode with non-letter sym", SDL_SCANCODE_W, SDLK_UNKNOWN, 0, WM_W},
    {"Return", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, WM_ENTER},
    {"keypad Enter is Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, WM_ENTER},
    {"Home", SDL_SCANCODE_HOME, SDLK_HOME, 0, WM_HOME},
    {"Prior", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0, WM_PAGEUP},
    {"Next", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 0, WM_PAGEDOWN},
    {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, 0, WM_LEFT},
    {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, WM_RIGHT},
    {"Up", SDL_SCANCODE_UP, SDLK_UP, 0, WM_UP},
    {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, 0, WM_DOWN},
    {"KP_7 NumLock off", SDL_SCANCODE_KP_7, SDLK_KP_7, 0, WM_HOME},
    {"KP_7 NumLock on", SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM, WM_PAD_7},
    {"KP_5 NumLock off", SDL_SCANCODE_KP_5, SDLK_KP_5, 0, 0},
    {"KP_5 NumLock on", SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NUM, WM_PAD_5},
    {"KP_0 NumLock off", SDL_SCANCODE_KP_0, SDLK_KP_0, 0, WM_INSERT},
    {"KP_PERIOD NumLock off", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 0, WM_DELETE},
    {"KP_PERIOD NumLock on", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM, WM_PAD_PERIOD},
    {"KP_3 NumLock off", SDL_SCANCODE_KP_3, SDLK_KP_3, 0, WM_PAGEDOWN},
    {"keypad plus ignores NumLock", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, 0, WM_PAD_PLUS},
    {"keypad divide", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, KMOD_NUM, WM_PAD_SLASH},
    {"Num Lock", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, 0, WM_PAD_LOCK},
    {"left Shift is generic", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 0, WM_SHIFT},
    {"right Shift is generic", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 0, WM_SHIFT},
    {"right Ctrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, 0, WM_CTRL},
    {"AltGr", SDL_SCANCODE_RALT, SDLK_RALT, 0, WM_ALT},
    {"Super", SDL_SCANCODE_LGUI, SDLK_LGUI, 0, WM_APPLE},
    {"ISO key left of Z", SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, 0, WM_NUMBERSIGN},
    {"ISO hash key", SDL_SCANCODE_NONUSHASH, SDLK_HASH, 0, WM_BACKSLASH},
    {"backslash", SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, 0, WM_BACKSLASH},
    {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, 0, WM_SPACE},
    {"Print has no code", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, 0, 0},
    {"Menu has no code", SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, 0, 0},
    {"unknown scancode", SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, 0, 0},
};

TEST(WmKeyCode, Table)
{
    // The row's description is printed beside any mismatch so the failing key can be identified.
    for (const KeyCase &k : kKeys)
        EXPECT_EQ(wmSdlKeyCode(k.sc, k.sym, k.mod), k.code) << k.what;
}

// Each test starts from a zeroed 640x480 window record that persists across run calls within the
// test. Mouse deltas and held-button flags therefore carry over from one event to the next.
class Translate : public ::testing::Test {
protected:
    wm_window_t win{};
    wm_event_t ev{};
    void SetUp() override
    {
        win.w = 640;
        win.h = 480;
    }
    int run(const SDL_Event &e, int sx = 0, int sy = 0)
    {
        // Every byte is first set to a nonzero pattern, so any field the translator leaves unset
        // is caught by the zero checks.
        memset(&ev, 0x5a, sizeof(ev));  // everything not set must come back zero
        // sx and sy are the window's screen offset. The result is 1 when an event was produced and
        // 0 when the SDL event is dropped.
        return wmSdlTranslate(&e, &win, sx, sy, &ev);
    }
    // A nonzero repeat marks a key that is being held down.
    static SDL_Event key(Uint32 type, SDL_Scancode sc, SDL_Keycode sym, Uint8 repeat = 0)
    {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = sc;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat;
        return e;
    }
    static SDL_Event motion(int x, int y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        return e;
    }
    static SDL_Event button(Uint32 type, Uint8 b, int x, int y)
    {
        SDL_Event e{};
        e.type = type;
        e.button.button = b;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    // With SDL_MOUSEWHEEL_FLIPPED the sign of y is inverted before it becomes up or down.
    static SDL_Event wheel(int y, int mx, int my, Uint32 dir = SDL_MOUSEWHEEL_NORMAL)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = y;
        e.wheel.mouseX = mx;
        e.wheel.mouseY = my;
        e.wheel.direction = dir;
        return e;
    }
    // data1 and data2 carry the new size or position, depending on the window event.
    static SDL_Event window(Uint8 what, int d1 = 0, int d2 = 0)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        e.window.data1 = d1;
        e.window.data2 = d2;
        return e;
    }
};

TEST_F(Translate, PressRepeatRelease)
{
    // The press carries no character. The checks on the mouse, conf and dnd members confirm that
    // the rest of the event was cleared.
    ASSERT_EQ(run(key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a)), 1);
    EXPECT_EQ(ev.type, WMKEYEVENT);
    EXPECT_EQ(ev.window, &win);
    EXPECT_EQ(ev.key.state, WMKEYPRESSED);
    EXPECT_EQ(ev.key.keycode, 60);
    EXPECT_EQ(ev.key.c, 0);
    EXPECT_EQ(ev.mouse.x, 0);
    EXPECT_EQ(ev.conf.state, 0);
    EXPECT_EQ(ev.dnd.data, nullptr);
    // A held key is reported as a fresh press, not dropped.
    ASSERT_EQ(run(key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, 1)), 1);  // held: another press
    EXPECT_EQ(ev.key.state, WMKEYPRESSED);
    // The release keeps the press's keycode.
    ASSERT_EQ(run(key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a)), 1);
    EXPECT_EQ(ev.key.state, WMKEYRELEASED);
    EXPECT_EQ(ev.key.keycode, 60);
}

TEST_F(Translate, ButtonsCarryHeldStatesAndDeltas)
{
    // Steps run in order against one window record, so each delta is measured from the previous
    // position. The first motion starts from the zeroed record: 0,0 to 10,20 gives 10,20. Moving
    // from 10,20 to 15,18 gives 5,-2, and the last release at 14,18 gives -1,0. Held flags build
    // up as left, right, then middle, and clear in the same order.
    struct Step {
        SDL_Event e;
        int button, left, right, middle, x, y, dx, dy;
    } steps[] = {
        {motion(10, 20), WMBUTTONNONE, 0, 0, 0, 10, 20, 10, 20},
        {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20), WMLEFTDOWN, 1, 0, 0, 10, 20, 0, 0},
        {motion(15, 18), WMBUTTONNONE, 1, 0, 0, 15, 18, 5, -2},
        {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 15, 18), WMRIGHTDOWN, 1, 1, 0, 15, 18, 0, 0},
        {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 15, 18), WMMIDDLEDOWN, 1, 1, 1, 15, 18, 0, 0},
        {button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 15, 18), WMLEFTUP, 0, 1, 1, 15, 18, 0, 0},
        {button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 15, 18), WMRIGHTUP, 0, 0, 1, 15, 18, 0, 0},
        {button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 14, 18), WMMIDDLEUP, 0, 0, 0, 14, 18, -1, 0},
    };
    int i = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(i++);
        ASSERT_EQ(run(s.e), 1);
        EXPECT_EQ(ev.type, WMMOUSEEVENT);
        EXPECT_EQ(ev.mouse.button, s.button);
        EXPECT_EQ(ev.mouse.left_button, s.left);
        EXPECT_EQ(ev.mouse.right_button, s.right);
        EXPECT_EQ(ev.mouse.middle_button, s.middle);
        EXPECT_EQ(ev.mouse.x, s.x);
        EXPECT_EQ(ev.mouse.y, s.y);
        EXPECT_EQ(ev.mouse.delta_x, s.dx);
        EXPECT_EQ(ev.mouse.delta_y, s.dy);
        EXPECT_EQ(ev.mouse.state, 0);
        EXPECT_EQ(ev.mouse.wheel_up + ev.mouse.wheel_down, 0);
    }
}

TEST_F(Translate, ExtraButtonsGiveNothing)
{
    // The extra side buttons produce no event.
    EXPECT_EQ(run(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 1, 1)), 0);
    EXPECT_EQ(run(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_X2, 1, 1)), 0);
    // prev_mouse_x stays 0, so the record is not updated either.
    EXPECT_EQ(win.prev_mouse_x, 0);  // and leave the record alone
}

TEST_F(Translate, WheelInScreenCoordinates)
{
    // The wheel position is relative to the window, and the screen offset is added: 5+100 gives
    // 105 and 6+200 gives 206.
    ASSERT_EQ(run(wheel(1, 5, 6), 100, 200), 1);
    EXPECT_EQ(ev.mouse.wheel_up, 1);
    EXPECT_EQ(ev.mouse.wheel_down, 0);
    EXPECT_EQ(ev.mouse.button, WMBUTTONNONE);
    EXPECT_EQ(ev.mouse.x, 105);
    EXPECT_EQ(ev.mouse.y, 206);
    // Only the sign counts: y of -2 still gives a single wheel_down.
    ASSERT_EQ(run(wheel(-2, 5, 6), 100, 200), 1);
    EXPECT_EQ(ev.mouse.wheel_down, 1);
    EXPECT_EQ(ev.mouse.wheel_up, 0);
    // Flipped direction turns y of 1 into a down step.
    ASSERT_EQ(run(wheel(1, 0, 0, SDL_MOUSEWHEEL_FLIPPED)), 1);
    EXPECT_EQ(ev.mouse.wheel_down, 1);
    // A vertical value of 0, as in a purely horizontal scroll, gives no event.
    EXPECT_EQ(run(wheel(0, 0, 0)), 0);  // horizontal only
}

TEST_F(Translate, NegativePositionsStaySigned)
{
    ASSERT_EQ(run(motion(-3, -4)), 1);
    EXPECT_EQ(ev.mouse.x, -3);
    EXPECT_EQ(ev.mouse.y, -4);
    // The offset may be negative: -200+10 gives -190.
    ASSERT_EQ(run(wheel(1, 10, 10), -200, 0), 1);  // monitor left of the primary
    EXPECT_EQ(ev.mouse.x, -190);
}

TEST_F(Translate, WindowEvents)
{
    // A size change updates win.w and win.h as well as filling the event.
    ASSERT_EQ(run(window(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 450)), 1);
    EXPECT_EQ(ev.type, WMCONFEVENT);
    EXPECT_EQ(ev.conf.state, WMRESIZE);
    EXPECT_EQ(ev.conf.w, 800);
    EXPECT_EQ(ev.conf.h, 450);
    EXPECT_EQ(win.w, 800);
    EXPECT_EQ(win.h, 450);

    win.x = 30;
    win.y = 40;
    // A move is reported as WMRESIZE with x and y of 0 and the current size. win.x and win.y are
    // also set to 0, whatever position the event carried.
    ASSERT_EQ(run(window(SDL_WINDOWEVENT_MOVED, 70, 80)), 1);
    EXPECT_EQ(ev.conf.state, WMRESIZE);
    EXPECT_EQ(ev.conf.x, 0);
    EXPECT_EQ(ev.conf.y, 0);
    EXPECT_EQ(ev.conf.w, 800);
    EXPECT_EQ(ev.conf.h, 450);
    EXPECT_EQ(win.x, 0);
    EXPECT_EQ(win.y, 0);

    ASSERT_EQ(run(window(SDL_WINDOWEVENT_CLOSE)), 1);
    EXPECT_EQ(ev.type, WMCONFEVENT);
    EXPECT_EQ(ev.conf.state, WMCLOSE);
}

TEST_F(Translate, IgnoredEvents)
{
    // Only SIZE_CHANGED counts as a resize, so RESIZED is dropped along with the focus, shown,
    // exposed and enter events.
    const Uint8 ignored[] = {SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_SHOWN,
                             SDL_WINDOWEVENT_EXPOSED,      SDL_WINDOWEVENT_ENTER,      SDL_WINDOWEVENT_RESIZED};
    for (Uint8 w : ignored)
        EXPECT_EQ(run(window(w, 1, 1)), 0) << int(w);
    // Text input gives no event.
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    EXPECT_EQ(run(text), 0);
}

}  // namespace
