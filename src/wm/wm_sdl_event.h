// Translation of SDL events into the window manager's event record; no display needed.
#pragma once
#include <SDL2/SDL.h>

#include "wm/wm_window.h"

// Key code of a key: letters follow the layout (keysym), other keys their position (scancode),
// the keypad follows NumLock. 0 for keys without a code.
int wmSdlKeyCode(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod);

// Fills *out for an event of window `win` and updates the record's button, mouse and geometry
// state. screen_x/screen_y: the window's position on the screen (wheel positions are screen
// coordinates). Returns 1 when the event produces a record, 0 when it is ignored.
int wmSdlTranslate(const SDL_Event *e, wm_window_t *win, int screen_x, int screen_y, wm_event_t *out);
