// The small timeline shown while the show is paused or moved: the scenes along the show, the loop,
// the position, and a line of text. Composed as plain shapes in the picture's device coordinates.
#pragma once

struct TIMELINE_RECT {
    float x0, y0, x1, y1;  // device coordinates of the picture's box, -1 .. 1
    float r, g, b, a;
};

struct TIMELINE_TEXT {
    float x, y;   // top left, device coordinates
    float scale;  // 1: the small font's 0.01 x 0.02 cell
    float a;
    char text[96];
};

enum { TIMELINE_MAX_RECTS = 40, TIMELINE_MAX_TEXTS = 24 };

struct TIMELINE {
    int rects, texts;
    TIMELINE_RECT rect[TIMELINE_MAX_RECTS];
    TIMELINE_TEXT text[TIMELINE_MAX_TEXTS];
};

// The bar's extent along x; show time 0 is at TIMELINE_LEFT, the show's end at TIMELINE_RIGHT.
constexpr float TIMELINE_LEFT = -0.9f, TIMELINE_RIGHT = 0.9f;

// Composes the timeline for picture time TIME at opacity ALPHA (nothing at 0). LOOP_FIRST < 0: no loop.
void TIMELINE_Compose(int time, bool paused, int loopFirst, int loopLast, float alpha, TIMELINE *out);

// Draws a composed timeline with the small font (GL; the picture's viewport and identity matrices).
void TIMELINE_Draw(const TIMELINE &t);
