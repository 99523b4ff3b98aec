/*
 * Holds the overlay switch, builds the overlay's text lines from the clock, adaptation and sync
 * values, and turns debug keys into seeks. DEBUG_Compose fills a caller's array of DEBUG_LINES
 * entries that DEBUG_Frame draws. DEBUG_Keys maps keys through DEBUG_KeyAction and acts only while
 * FIS_DEBUG is on.
 */
#include "show/loop/debug_overlay.h"

#include "show/core/adapt.h"
#include "show/core/clock.h"
#include "show/core/sync.h"
#include "show/loop/transport.h"

#include <cmath>
#include <cstdio>
#include <cstring>

SHOW_DEBUG_STATE SHOWDEBUG;

void DEBUG_Reset(void)
{
    SHOWDEBUG = SHOW_DEBUG_STATE{};
}

// The first round(16 x value) characters of a row of `row` copies of c.
static void bar(char *out, size_t cap, float value, int row, char c)
{
    // NaN draws nothing. For example, 0.5 gives 8 characters, while 3.0 gives 48, which is cut to
    // `row`.
    long n = std::isnan(value) ? 0 : std::lrint(16 * (double)value);
    if (n < 0)
        n = 0;
    if (n > row)
        n = row;
    size_t len = std::strlen(out);
    // The `len + 1 < cap` test keeps room for the terminator after the prefix already in `out`.
    for (long i = 0; i < n && len + 1 < cap; i++)
        out[len++] = c;
    out[len] = 0;
}

int DEBUG_Compose(DEBUG_LINE *lines)
{
    int k = 0;
    DEBUG_LINE *l = &lines[k++];
    l->x = 1;
    l->y = 1;
    std::snprintf(l->text, sizeof l->text, "%d %d frame : %d %s %d / %d", CLOCK.TIME, CLOCK.TIME2, CLOCK.TIME / 40,
                  CLOCK.FPSSTR, CLOCK.ROW, CLOCK.PATTERN);
    if (ADAPT.ON) {  // what the live frames are drawn with
        const size_t n = std::strlen(l->text);
        std::snprintf(l->text + n, sizeof l->text - n, "  %d%% %s", ADAPT_Scale(ADAPT.CTL),
                      ADAPT_Quality(ADAPT.CTL) == ADAPT_FAST ? "fast" : "full");
    }
    // The lines add up to 1 clock line, 17 bars (tracks 0 to 16), 23 bars (tracks 19 to 41) and 1
    // WUB bar, which is exactly DEBUG_LINES, 42.
    for (int i = 0; i <= 16; i++) {
        l = &lines[k++];
        l->x = 1;
        l->y = i + 3;
        std::snprintf(l->text, sizeof l->text, "%d ", i);
        bar(l->text, sizeof l->text, SYNC.TRACKS[i], 36, '=');
    }
    for (int i = 19; i <= 41; i++) {
        l = &lines[k++];
        l->x = 1;
        l->y = i + 3;
        // TRACKNOTE is indexed from 0 for track 19.
        std::snprintf(l->text, sizeof l->text, "%d-%d ", i, SYNC.TRACKNOTE[i - 19]);
        bar(l->text, sizeof l->text, SYNC.TRACKS[i], 42, '#');
    }
    // The WUB bar sits at row 2, between the clock line and the first track bar.
    l = &lines[k++];
    l->x = 1;
    l->y = 2;
    std::snprintf(l->text, sizeof l->text, "41 ");
    bar(l->text, sizeof l->text, SYNC.WUB, 36, '=');
    return k;
}

int DEBUG_KeyAction(int key, int *adjust)
{
    switch (key) {
    case 100:  // right arrow
        *adjust = -1000;
        return 1;
    case 98:  // left arrow
        *adjust = 1000;
        return 1;
    case 32:  // Home
        *adjust = 0;
        return 2;
    case 33:  // Page Up
        *adjust = 7500;
        return 1;
    case 54:  // Page Down
        *adjust = -7500;
        return 1;
    default: *adjust = 0; return 0;
    }
}

void DEBUG_Keys(int key)
{
    if (!SHOWDEBUG.FIS_DEBUG)
        return;
    // Through the transport, so that a paused show stays paused and the music follows the clock.
    int adjust;
    switch (DEBUG_KeyAction(key, &adjust)) {
    // The adjustment is subtracted from the current time. For example, the right arrow's -1000
    // moves 5000 ms on to 6000 ms.
    case 1: TRANSPORT_Seek(TRANSPORT_Now() - adjust); break;
    case 2: TRANSPORT_Seek(0); break;
    default: break;
    }
}
