#include "show/loop/timeline.h"

#include "show/core/clock.h"
#include "show/core/schedule.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr float BAR_BOTTOM = -0.86f, BAR_TOP = -0.80f;

float x_of(int ms)
{
    return TIMELINE_LEFT + (TIMELINE_RIGHT - TIMELINE_LEFT) * (float)ms / MUSICLENGTH;
}

float x_of_pattern(int pattern)
{
    const int ms = pattern * PATTERN_MS;
    return x_of(ms < MUSICLENGTH ? ms : MUSICLENGTH);
}

void rect(TIMELINE *t, float x0, float y0, float x1, float y1, float r, float g, float b, float a)
{
    if (t->rects < TIMELINE_MAX_RECTS)
        t->rect[t->rects++] = {x0, y0, x1, y1, r, g, b, a};
}

TIMELINE_TEXT *text(TIMELINE *t, float x, float y, float scale, float a)
{
    if (t->texts >= TIMELINE_MAX_TEXTS)
        return nullptr;
    TIMELINE_TEXT *s = &t->text[t->texts++];
    *s = {x, y, scale, a, {0}};
    return s;
}

// The scene's number, the digits of its name ("part06" gives "06").
const char *scene_label(const SCHEDULE_ENTRY &e)
{
    const size_t n = std::strlen(e.NAME);
    return n >= 2 ? e.NAME + n - 2 : e.NAME;
}

void scenes(TIMELINE *t, const SCHEDULE_ENTRY *current, float alpha)
{
    for (int i = 0; i < SCHEDULE_SCENES; i++) {
        const SCHEDULE_ENTRY &e = SCHEDULE[i];
        const float x0 = x_of_pattern(e.FIRST), x1 = x_of_pattern(e.LAST + 1);
        const float shade = i % 2 ? 0.45f : 0.3f;
        if (&e == current)
            rect(t, x0, BAR_BOTTOM, x1, BAR_TOP, 0.95f, 0.6f, 0.2f, alpha);
        else
            rect(t, x0, BAR_BOTTOM, x1, BAR_TOP, shade, shade, shade + 0.15f, alpha);
        TIMELINE_TEXT *s = text(t, (x0 + x1) / 2 - 0.02f, BAR_BOTTOM - 0.01f, 2, alpha);  // two digits
        if (s)
            std::snprintf(s->text, sizeof s->text, "%s", scene_label(e));
    }
}

}  // namespace

void TIMELINE_Compose(int time, bool paused, int loopFirst, int loopLast, float alpha, TIMELINE *out)
{
    out->rects = out->texts = 0;
    if (!(alpha > 0))
        return;
    if (alpha > 1)
        alpha = 1;
    time = time < 0 ? 0 : time > MUSICLENGTH ? MUSICLENGTH : time;
    rect(out, TIMELINE_LEFT - 0.02f, -0.95f, TIMELINE_RIGHT + 0.02f, -0.66f, 0, 0, 0, 0.6f * alpha);
    const SCHEDULE_ENTRY *current = SCHEDULE_Find(SHOW_PatternOf(time));
    scenes(out, current, alpha);
    if (loopFirst >= 0)
        rect(out, x_of_pattern(loopFirst), BAR_TOP + 0.01f, x_of_pattern(loopLast + 1), BAR_TOP + 0.03f, 0.3f, 0.9f,
             0.4f, alpha);
    const float x = x_of(time);
    rect(out, x - 0.003f, BAR_BOTTOM - 0.02f, x + 0.003f, BAR_TOP + 0.04f, 1, 1, 1, alpha);

    TIMELINE_TEXT *s = text(out, TIMELINE_LEFT, -0.69f, 2, alpha);
    if (!s)
        return;
    int n = std::snprintf(s->text, sizeof s->text, "%s  %d ms  pattern %d row %d", current ? current->NAME : "end",
                          time, SHOW_PatternOf(time), SHOW_RowOf(time));
    if (paused && n > 0 && (size_t)n < sizeof s->text)
        n += std::snprintf(s->text + n, sizeof s->text - n, "  paused");
    if (loopFirst >= 0 && n > 0 && (size_t)n < sizeof s->text)
        std::snprintf(s->text + n, sizeof s->text - n, "  loop %d-%d", loopFirst, loopLast);
}
