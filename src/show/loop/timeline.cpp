/*
 * Composes the timeline as plain rectangles and text entries without GL. TIMELINE_Compose fills a
 * TIMELINE from the layout, the schedule's scenes, a waveform summary, the pattern grid and the
 * sync event list. It appends the panel, scenes, waveform, grid, notes, played strip, loop,
 * position and text line in that order. The waveform summary is file state set by
 * TIMELINE_SetMusic. Mouse handling keeps a drag flag across calls: a press on the bar begins it,
 * and any event other than a move ends it.
 */
#include "show/loop/timeline.h"

#include "show/core/clock.h"
#include "show/core/schedule.h"
#include "show/core/sync.h"
#include "show/loop/transport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Patterns that cover the show, a partial last one counted: a show of 10 patterns plus 1 ms gives
// 11.
constexpr int PATTERNS = (MUSICLENGTH - 1) / PATTERN_MS + 1;
constexpr int PCM_RATE = 44100;
constexpr int NOTE_TRACKS = SYNC_NOTETRACKS;

// Per-bin minimum and maximum over both channels; set stays false until TIMELINE_SetMusic gets
// PCM.
struct Wave {
    bool set = false;
    int16_t lo[TIMELINE_WAVE_BINS] = {}, hi[TIMELINE_WAVE_BINS] = {};
};
Wave W;

bool always_on;
// Set by a press on the bar; MOVE and RELEASE act only while it holds.
bool dragging;

void rect(TIMELINE *t, TIMELINE_KIND kind, float x0, float y0, float x1, float y1, float r, float g, float b, float a)
{
    if (t->rects < TIMELINE_MAX_RECTS)
        t->rect[t->rects++] = {x0, y0, x1, y1, r, g, b, a, kind};
}

TIMELINE_TEXT *text(TIMELINE *t, TIMELINE_KIND kind, float x, float y, int scale, float a)
{
    // Returns null when full, so every caller checks before writing; the entry starts with an
    // empty string.
    if (t->texts >= TIMELINE_MAX_TEXTS)
        return nullptr;
    TIMELINE_TEXT *s = &t->text[t->texts++];
    *s = {x, y, scale, a, kind, {0}};
    return s;
}

// Pixels that N characters take at SCALE.
int text_width(size_t n, int scale)
{
    return (int)n * 4 * scale;
}

float x_of_pattern(const TIMELINE_LAYOUT &l, int pattern)
{
    // Clamped so the pattern after the last maps to RIGHT even when the last pattern is cut short
    // by the show's end.
    return TIMELINE_XOf(l, std::min(pattern * PATTERN_MS, MUSICLENGTH));
}

// The scene's name when it fits its stretch, else its number ("part06" gives "06"), else nothing.
const char *scene_label(const SCHEDULE_ENTRY &e, float room, int scale)
{
    const size_t n = std::strlen(e.NAME);
    if (text_width(n, scale) <= room)
        return e.NAME;
    if (n >= 2 && text_width(2, scale) <= room)
        return e.NAME + n - 2;
    return nullptr;
}

void scenes(const TIMELINE_LAYOUT &l, const SCHEDULE_ENTRY *current, float a, TIMELINE *t)
{
    for (int i = 0; i < SCHEDULE_SCENES; i++) {
        const SCHEDULE_ENTRY &e = SCHEDULE[i];
        // Ending one pixel before the next scene's start leaves a gap between neighbours.
        const float x0 = x_of_pattern(l, e.FIRST), x1 = x_of_pattern(l, e.LAST + 1) - 1;
        const float shade = i % 2 ? 0.4f : 0.28f;
        if (&e == current)
            rect(t, TL_CURRENT, x0, l.scenes_y0, x1, l.scenes_y1, 0.95f, 0.6f, 0.2f, a);
        else
            rect(t, TL_SCENE, x0, l.scenes_y0, x1, l.scenes_y1, shade, shade, shade + 0.15f, a);
        // The last glyph's blank column may reach past the stretch.
        const char *label = scene_label(e, x1 - x0, l.scale);
        TIMELINE_TEXT *s = label ? text(t, TL_SCENE, x0 + l.scale, l.scenes_y0 + l.scale, l.scale, a) : nullptr;
        if (s)
            std::snprintf(s->text, sizeof s->text, "%s", label);
    }
}

// Minimum and maximum of the bins under pixel columns X .. X + WIDTH - 1.
void envelope(const TIMELINE_LAYOUT &l, int x, int width, int *lo, int *hi)
{
    // Bins per pixel: with a 4096 pixel bar this is 0.5, so a one-pixel column at left + 3 reads
    // bin 1 only.
    const double per_px = (double)TIMELINE_WAVE_BINS / (l.right - l.left);
    int b0 = (int)((x - l.left) * per_px), b1 = (int)((x + width - l.left) * per_px);
    b0 = std::clamp(b0, 0, (int)TIMELINE_WAVE_BINS - 1);
    // B1 is at least b0 + 1, so a column narrower than a bin still reads one.
    b1 = std::clamp(b1, b0 + 1, (int)TIMELINE_WAVE_BINS);
    *lo = W.lo[b0];
    *hi = W.hi[b0];
    for (int b = b0 + 1; b < b1; b++) {
        *lo = std::min<int>(*lo, W.lo[b]);
        *hi = std::max<int>(*hi, W.hi[b]);
    }
}

void waveform(const TIMELINE_LAYOUT &l, float a, TIMELINE *t)
{
    if (!W.set)
        return;
    const float mid = (l.wave_y0 + l.wave_y1) / 2.0f, half = (l.wave_y1 - l.wave_y0) / 2.0f - 1;
    // Rounds the column width up so at most 8192 columns are drawn: a 10000 pixel bar gives step
    // 2.
    const int step = (l.right - l.left + 8191) / 8192;  // one column a pixel up to 8192 pixels
    for (int x = l.left; x < l.right; x += step) {
        int lo, hi;
        envelope(l, x, step, &lo, &hi);
        const float y0 = mid - hi / 32768.0f * half, y1 = std::max(mid - lo / 32768.0f * half, y0 + 1);
        rect(t, TL_WAVE, x, y0, x + step, y1, 0.35f, 0.6f, 0.9f, a);
    }
}

// The finest row spacing, of 1, 4 or 16 rows, whose lines lie 4 pixels apart or more; 0 for none.
int row_step(const TIMELINE_LAYOUT &l)
{
    // Pixels per row at 64 rows a pattern; a pattern 64 pixels wide gives 1 here, so step 4 is
    // chosen.
    const double row_px = (double)(l.right - l.left) * PATTERN_MS / MUSICLENGTH / 64;
    for (int step : {1, 4, 16})
        if (step * row_px >= 4)
            return step;
    return 0;
}

// Every how many patterns a number fits beside the next.
int number_step(const TIMELINE_LAYOUT &l)
{
    const double pattern_px = (double)(l.right - l.left) * PATTERN_MS / MUSICLENGTH;
    for (int step : {1, 2, 4, 5, 10})
        if (step * pattern_px >= text_width(3, l.scale))
            return step;
    // No step fits: only pattern 0 is numbered, since p % PATTERNS is 0 only there.
    return PATTERNS;
}

void grid(const TIMELINE_LAYOUT &l, float a, TIMELINE *t)
{
    const int rows = row_step(l), numbers = number_step(l);
    for (int p = 0; p < PATTERNS; p++) {
        const float x = std::floor(x_of_pattern(l, p));
        rect(t, TL_PATTERN, x, l.numbers_y, x + 1, l.notes_y1, 0.85f, 0.85f, 0.85f, 0.45f * a);
        // Starts at the first step, since row 0 coincides with the pattern line; rows 0 means no
        // row lines, and a negative start from SHOW_RowStart ends the pattern's rows.
        for (int r = rows; rows && r < 64; r += rows) {
            const int ms = SHOW_RowStart(p, r);
            if (ms < 0)
                break;
            const float xr = std::floor(TIMELINE_XOf(l, ms));
            rect(t, TL_ROW, xr, l.wave_y0, xr + 1, l.notes_y1, 0.7f, 0.7f, 0.7f, (r % 16 ? 0.15f : 0.3f) * a);
        }
        TIMELINE_TEXT *s =
            p % numbers == 0 ? text(t, TL_PATTERN, x + l.scale, l.numbers_y, l.scale, 0.85f * a) : nullptr;
        if (s)
            std::snprintf(s->text, sizeof s->text, "%d", p);
    }
}

// A note start as a short tick on its track's row; one tick per track and pixel column.
void notes(const TIMELINE_LAYOUT &l, float a, TIMELINE *t)
{
    static const float colour[6][3] = {{1, 0.45f, 0.45f}, {1, 0.8f, 0.35f}, {0.5f, 1, 0.5f},
                                       {0.4f, 0.85f, 1},  {0.7f, 0.55f, 1}, {1, 0.5f, 0.9f}};
    // Integer track height; the layout makes the note band NOTE_TRACKS * max(1, scale / 2) pixels,
    // so it divides evenly.
    const int th = (l.notes_y1 - l.notes_y0) / NOTE_TRACKS;
    int last[NOTE_TRACKS];
    std::fill(last, last + NOTE_TRACKS, -1);
    for (size_t i = 0; i < SYNC.EVENTCOUNT; i++) {
        // Each event is 8 bytes: a little-endian signed tick count in bytes 0 to 3, byte 4 must be
        // 1 to draw, byte 5 is the track.
        const uint8_t *r = SYNC.EVENTBYTES + i * 8;
        const int32_t when =
            (int32_t)((uint32_t)r[0] | (uint32_t)r[1] << 8 | (uint32_t)r[2] << 16 | (uint32_t)r[3] << 24);
        const int track = r[5];
        const double ms = when * SYNC_TICK_MS;
        if (r[4] != 1 || track >= NOTE_TRACKS || when < 0 || ms >= MUSICLENGTH)
            continue;
        const int x = (int)TIMELINE_XOf(l, (int)ms);
        // Only the previous tick drawn for this track is compared, so ticks merge only when
        // consecutive events of a track share a column.
        if (x == last[track])
            continue;
        last[track] = x;
        const float *c = colour[track % 6];
        const float y = l.notes_y0 + track * th;
        rect(t, TL_NOTE, x, y, x + 1, y + th, c[0], c[1], c[2], a);
    }
}

void loop_range(const TIMELINE_LAYOUT &l, int first, int last, float a, TIMELINE *t)
{
    // Runs up to the start of the pattern after LAST, so the last looped pattern is covered whole;
    // a faint band over the bar and a solid strip one scale high above the scenes.
    const float x0 = x_of_pattern(l, first), x1 = x_of_pattern(l, last + 1);
    rect(t, TL_LOOP, x0, l.bar_y0, x1, l.bar_y1, 0.3f, 0.9f, 0.4f, 0.22f * a);
    rect(t, TL_LOOP, x0, l.scenes_y0 - l.scale, x1, l.scenes_y0, 0.3f, 0.9f, 0.4f, a);
}

void text_line(const TIMELINE_LAYOUT &l, int time, const TIMELINE_VIEW &v, const SCHEDULE_ENTRY *current, float a,
               TIMELINE *t)
{
    TIMELINE_TEXT *s = text(t, TL_POSITION, l.left, l.text_y, l.scale, a);
    if (!s)
        return;
    int n = std::snprintf(s->text, sizeof s->text, "%s  %d ms  pattern %d row %d", current ? current->NAME : "end",
                          time, SHOW_PatternOf(time), SHOW_RowOf(time));
    // n is the untruncated length, so appending only while it is below the buffer's size keeps the
    // write pointer inside it.
    if (v.paused && n > 0 && (size_t)n < sizeof s->text)
        n += std::snprintf(s->text + n, sizeof s->text - n, "  paused");
    if (v.loop_first >= 0 && n > 0 && (size_t)n < sizeof s->text)
        std::snprintf(s->text + n, sizeof s->text - n, "  loop %d-%d", v.loop_first, v.loop_last);
}

}  // namespace

TIMELINE_LAYOUT TIMELINE_Layout(int width, int height)
{
    TIMELINE_LAYOUT l{};
    l.width = width;
    l.height = height;
    // One font texel per 300 window rows: a 1080-row window gives scale 3 and a waveform 60 pixels
    // high.
    l.scale = std::clamp(height / 300, 1, 4);
    const int s = l.scale, line = 8 * s, margin = 3 * s;
    l.left = 4 * s;
    l.right = std::max(l.left + 1, width - 4 * s);
    l.notes_y1 = height - margin;
    l.notes_y0 = l.notes_y1 - NOTE_TRACKS * std::max(1, s / 2);
    l.wave_y1 = l.notes_y0;
    l.wave_y0 = l.wave_y1 - 20 * s;
    l.scenes_y1 = l.wave_y0;
    l.scenes_y0 = l.scenes_y1 - line;
    l.numbers_y = l.scenes_y0 - line;
    l.text_y = l.numbers_y - line - s;
    l.top = l.text_y - margin;
    l.bar_y0 = l.numbers_y;
    l.bar_y1 = l.notes_y1;
    return l;
}

float TIMELINE_XOf(const TIMELINE_LAYOUT &l, int ms)
{
    return l.left + (float)(l.right - l.left) * (float)ms / MUSICLENGTH;
}

int TIMELINE_TimeAt(const TIMELINE_LAYOUT &l, int x)
{
    // The column's middle: a click on the column a time is drawn in gives that time to within a column.
    const double ms = (x + 0.5 - l.left) * MUSICLENGTH / (l.right - l.left);
    // Clamps to 0 .. MUSICLENGTH - 1, so clicks left or right of the bar seek to the ends.
    return ms < 0 ? 0 : ms >= MUSICLENGTH - 1 ? MUSICLENGTH - 1 : (int)ms;
}

void TIMELINE_SetMusic(const int16_t *pcm, size_t bytes)
{
    W = Wave();
    if (!pcm)
        return;
    const uint64_t frames = bytes / 4;
    for (int b = 0; b < TIMELINE_WAVE_BINS; b++) {
        // Bin b spans b / BINS of the show, converted to frames at 44.1 a millisecond in 64 bits:
        // with a 204800 ms show, bin 1 starts at frame 4410. Capping F1 at the PCM's length leaves
        // later bins at 0.
        const uint64_t f0 = (uint64_t)b * MUSICLENGTH / TIMELINE_WAVE_BINS * PCM_RATE / 1000;
        const uint64_t f1 =
            std::min<uint64_t>((uint64_t)(b + 1) * MUSICLENGTH / TIMELINE_WAVE_BINS * PCM_RATE / 1000, frames);
        int lo = 0, hi = 0;
        for (uint64_t f = f0; f < f1; f++)
            for (int c = 0; c < 2; c++) {
                lo = std::min<int>(lo, pcm[2 * f + c]);
                hi = std::max<int>(hi, pcm[2 * f + c]);
            }
        W.lo[b] = (int16_t)lo;
        W.hi[b] = (int16_t)hi;
    }
    W.set = true;
}

void TIMELINE_Compose(const TIMELINE_VIEW &v, TIMELINE *out)
{
    // Counts are reset first so an early return leaves an empty timeline; the negated test also
    // rejects a NaN alpha.
    out->rects = out->texts = 0;
    if (!(v.alpha > 0) || v.width <= 0 || v.height <= 0)
        return;
    const float a = std::min(v.alpha, 1.0f);
    const int time = std::clamp(v.time, 0, MUSICLENGTH);
    const TIMELINE_LAYOUT l = TIMELINE_Layout(v.width, v.height);
    const SCHEDULE_ENTRY *current = SCHEDULE_Find(SHOW_PatternOf(time));
    const float position = TIMELINE_XOf(l, time);
    rect(out, TL_PANEL, 0, l.top, v.width, v.height, 0, 0, 0, 0.65f * a);
    scenes(l, current, a, out);
    waveform(l, a, out);
    grid(l, a, out);
    notes(l, a, out);
    // The played part: a thin strip over the waveform's top, up to the position.
    rect(out, TL_PLAYED, l.left, l.wave_y0, position, l.wave_y0 + l.scale, 0.55f, 0.8f, 1, a);
    if (v.loop_first >= 0)
        loop_range(l, v.loop_first, v.loop_last, a, out);
    const float w = std::max(2, l.scale) / 2.0f;
    rect(out, TL_POSITION, position - w, l.bar_y0, position + w, l.bar_y1, 1, 1, 1, a);
    text_line(l, time, v, current, a, out);
}

void TIMELINE_SetAlwaysOn(bool on)
{
    always_on = on;
}

float TIMELINE_Alpha(void)
{
    return always_on ? 1 : TRANSPORT_TimelineAlpha();
}

int TIMELINE_Hit(int x, int y, int width, int height)
{
    const TIMELINE_LAYOUT l = TIMELINE_Layout(width, height);
    // X is checked against the window, not the bar, so clicks in the side margins clamp to the
    // show's ends.
    if (x < 0 || x >= width || y < l.bar_y0 || y >= l.bar_y1)
        return -1;
    return TIMELINE_TimeAt(l, x);
}

bool TIMELINE_Mouse(TIMELINE_MOUSE kind, int x, int y, int width, int height)
{
    if (kind == TIMELINE_PRESS) {
        // A press counts only while the timeline shows and hits the bar; otherwise the event is
        // left to others.
        const int ms = TIMELINE_Alpha() > 0 ? TIMELINE_Hit(x, y, width, height) : -1;
        if (ms < 0)
            return false;
        dragging = true;
        TRANSPORT_Scrub(ms);
        return true;
    }
    if (!dragging)
        return false;
    const int ms = TIMELINE_TimeAt(TIMELINE_Layout(width, height), x);
    // Anything but MOVE ends the drag and hands the position to TRANSPORT_ScrubEnd.
    if (kind == TIMELINE_MOVE) {
        TRANSPORT_Scrub(ms);
    } else {
        dragging = false;
        TRANSPORT_ScrubEnd(ms);
    }
    return true;
}

void TIMELINE_MouseReset(void)
{
    // A drag cut short ends its scrub at the transport's current time.
    if (dragging)
        TRANSPORT_ScrubEnd(TRANSPORT_Now());
    dragging = false;
}
