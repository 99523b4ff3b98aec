// The debug overlay (clock, position, render scale and quality, sync bars in the small font) and the
// clock-moving keys.
#pragma once

// The overlay's state: FIS_DEBUG switches the overlay and the debug keys on.
struct SHOW_DEBUG_STATE {
    int FIS_DEBUG = 0;
};
extern SHOW_DEBUG_STATE SHOWDEBUG;

// Back to the value above: the overlay off (for tests).
void DEBUG_Reset(void);

// One text of the overlay at a character cell.
struct DEBUG_LINE {
    int x, y;
    char text[96];
};
constexpr int DEBUG_LINES = 42;

// Composes the overlay for the current clock and sync values: line 0 is the clock line (drawn without
// blending; in live play it ends with the render scale and effects quality, "  85% fast"), the rest
// are the level bars (drawn additively). Returns the number of lines.
int DEBUG_Compose(DEBUG_LINE *lines);

// What a debug key does to the clock: 0 nothing, 1 adjust by *adjust, 2 reset to 0.
int DEBUG_KeyAction(int key, int *adjust);

// With FIS_DEBUG on, a debug key moves the show clock through the transport, which restarts the music
// at the new clock (nothing plays when sound is off, as then none was loaded).
void DEBUG_Keys(int key);

// Draws the overlay (with FIS_DEBUG on) and acts on WM_KEY: the clock moves and the music restarts
// at the new clock unless sound is off.
void DEBUG_Frame(int key);
