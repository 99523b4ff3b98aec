// The timeline over the show: the music's waveform, the pattern and row grid with the pattern numbers,
// the note events, the scenes, the loop and the position, and a line of text. Composed as plain shapes
// in window pixels (x to the right, y down from the top left, as the mouse reports them) without GL,
// drawn in two calls; clicks and drags on its bar move the transport.
#pragma once

#include <cstddef>
#include <cstdint>

// What a shape or a text shows. The tests find shapes by it; the drawing keeps all but the loop, the
// position and the played strip in a texture while they stay the same.
enum TIMELINE_KIND : uint8_t {
    TL_PANEL,     // the dark band behind everything
    TL_SCENE,     // one scene's stretch of patterns
    TL_CURRENT,   // the scene at the position
    TL_WAVE,      // one pixel column of the waveform, its minimum to its maximum
    TL_PLAYED,    // a strip over the waveform up to the position
    TL_PATTERN,   // the line at a pattern's start
    TL_ROW,       // the line at a row's start (every 1, 4 or 16 rows, as far apart as reads well)
    TL_NOTE,      // a note start on its track
    TL_LOOP,      // the looped patterns
    TL_POSITION,  // the picture's time
};

struct TIMELINE_RECT {
    float x0, y0, x1, y1;  // window pixels, x0 < x1, y0 < y1
    float r, g, b, a;
    TIMELINE_KIND kind;
};

struct TIMELINE_TEXT {
    float x, y;  // top left, window pixels
    int scale;   // pixels per texel of the small font (4 x 6 texels a character)
    float a;
    TIMELINE_KIND kind;  // TL_SCENE a scene's name, TL_PATTERN a pattern's number, TL_POSITION the text line
    char text[96];
};

// Room for a waveform column per pixel of an 8192 pixel wide window, every note of the sync data and
// the finest grid that reads well at that width.
enum { TIMELINE_MAX_RECTS = 16384, TIMELINE_MAX_TEXTS = 64 };

struct TIMELINE {
    int rects, texts;
    TIMELINE_RECT rect[TIMELINE_MAX_RECTS];
    TIMELINE_TEXT text[TIMELINE_MAX_TEXTS];
};

// Where the timeline's parts go in a window: a band across the whole width at the bottom. The bar
// (pattern numbers, scenes, waveform, notes) spans LEFT .. RIGHT, show time 0 at LEFT and the show's end
// at RIGHT; rows from the top: the text line, the pattern numbers, the scenes, the waveform, the notes.
struct TIMELINE_LAYOUT {
    int width, height;
    int scale;  // the font's pixels per texel
    int left, right;
    int top;                   // the band's top; it reaches the window's bottom
    int text_y, numbers_y;     // tops of the text line and of the pattern numbers
    int scenes_y0, scenes_y1;  // the scene strip
    int wave_y0, wave_y1;      // the waveform
    int notes_y0, notes_y1;    // the note ticks, one thin row per track
    int bar_y0, bar_y1;        // what a click seeks on: pattern numbers to notes
};
TIMELINE_LAYOUT TIMELINE_Layout(int width, int height);

// The x of show time MS on the bar of L (not rounded), and the show time at pixel column X, clamped to
// 0 .. MUSICLENGTH - 1.
float TIMELINE_XOf(const TIMELINE_LAYOUT &l, int ms);
int TIMELINE_TimeAt(const TIMELINE_LAYOUT &l, int x);

// The waveform's source: PCM interleaved 16-bit stereo at 44100 Hz, BYTES long, show time 0 at its start.
// Its minimum and maximum are kept for TIMELINE_WAVE_BINS stretches of the show; the PCM is not kept.
// Null forgets it (no waveform is drawn).
enum { TIMELINE_WAVE_BINS = 2048 };
void TIMELINE_SetMusic(const int16_t *pcm, size_t bytes);

// The frame's view: picture time, pause, the loop (LOOP_FIRST < 0: none), the opacity (nothing at 0)
// and the window's size.
struct TIMELINE_VIEW {
    int time;
    bool paused;
    int loop_first, loop_last;
    float alpha;
    int width, height;
};

// Composes the timeline for V; the note ticks come from the sync data's event list as it stands.
void TIMELINE_Compose(const TIMELINE_VIEW &v, TIMELINE *out);

// Creator mode keeps the timeline on screen; otherwise it shows as the transport says (while paused
// and after a move, fading).
void TIMELINE_SetAlwaysOn(bool on);
// The timeline's opacity now: 1 when always on, else TRANSPORT_TimelineAlpha().
float TIMELINE_Alpha(void);

// The show time a click at window pixel (X, Y) seeks to in a WIDTH x HEIGHT window, or -1 outside the
// bar (above it, below the window, or outside the window); left and right of the bar it clamps to the
// show's ends.
int TIMELINE_Hit(int x, int y, int width, int height);

// The mouse on the timeline: a press on the bar while the timeline shows starts a drag and scrubs there,
// moves scrub along (x clamped to the bar; y is free), the release seeks there and lets the music follow.
// true when the event was the timeline's.
enum TIMELINE_MOUSE { TIMELINE_PRESS, TIMELINE_MOVE, TIMELINE_RELEASE };
bool TIMELINE_Mouse(TIMELINE_MOUSE kind, int x, int y, int width, int height);
// Forgets a drag in progress (the transport ends its scrub where the picture is).
void TIMELINE_MouseReset(void);

// Draws a composed timeline over the whole WIDTH x HEIGHT window (GL; the small font's texture). What
// changes only with the window, the music, the sync data or the scene (the band, scenes, waveform, grid,
// notes, names and numbers) is painted into a texture when it changes and drawn as one quad, faded as
// a whole; the rest is two vertex arrays, shapes and text. Leaves the viewport on the whole window and
// the projection on window pixels.
void TIMELINE_Draw(const TIMELINE &t, int width, int height);
