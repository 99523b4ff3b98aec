/*
 * Keeps the show's play state in one static State S and turns pause, frame steps, pattern jumps,
 * loops and scrubs into moves of the clock through the TRANSPORT_IO table. Every move goes through
 * move_to, which sets the clock so that clock minus offset equals the target and marks a music
 * restart when not paused. TRANSPORT_Frame must run once per frame before the clock is read: it
 * wraps a running loop and makes at most one play call for all of the frame's moves.
 */
#include "show/loop/transport.h"

#include "show/core/clock.h"
#include "show/core/win_music.h"

#include "base/timer.h"
#include "wm/wm_keys.h"

#include <ctime>

namespace {

// The timeline stays fully opaque for TIMELINE_HOLD_MS after a move, then fades out over
// TIMELINE_FADE_MS.
constexpr int STEP_FPS = 60;
constexpr uint32_t TIMELINE_HOLD_MS = 2000;
constexpr uint32_t TIMELINE_FADE_MS = 500;

// Milliseconds of the monotonic clock cut to 32 bits; it wraps, but the unsigned difference in
// TRANSPORT_TimelineAlpha stays right across the wrap.
uint32_t wall_ms(void)
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint32_t)((uint64_t)ts.tv_sec * 1000u + (uint64_t)ts.tv_nsec / 1000000u);
}

struct State {
    TRANSPORT_IO io = TRANSPORT_ShowIO();
    int offset = 0;
    bool paused = false;
    bool restart = false;    // the music must restart at the clock before the frame is drawn
    bool scrubbing = false;  // the music waits for the end of a drag
    // Both -1 when no loop runs.
    int loop_first = -1, loop_last = -1;
    bool shown = false;  // the timeline has been asked for at least once
    uint32_t shown_at = 0;
    long frames = 0;
};
State S;

int clamp_time(int ms)
{
    return ms < 0 ? 0 : ms >= MUSICLENGTH ? MUSICLENGTH - 1 : ms;
}

void show_timeline(void)
{
    S.shown = true;
    S.shown_at = S.io.wall();
}

int loop_start(void)
{
    return S.loop_first * PATTERN_MS;
}

// One past the last looped pattern, cut at the end of the music when the last pattern is short.
int loop_end(void)
{
    const int end = (S.loop_last + 1) * PATTERN_MS;
    return end < MUSICLENGTH ? end : MUSICLENGTH;
}

// Moves the clock so that the picture shows MS; the music follows at the next frame.
void move_to(int ms)
{
    long target = (long)clamp_time(ms) + S.offset;
    if (target < 0)
        target = 0;
    const uint32_t now = S.io.clock();
    // Example: clock 5000, offset 100 and ms 2000 give target 2100 and adjust(2900), which sets
    // the clock back to 2100, where TRANSPORT_Now reads 2000.
    S.io.adjust((int)((long)now - target));
    S.restart = !S.paused;
    show_timeline();
}

// Frame k of the step grid starts at k x 1000 / 60 ms, as in a 60 fps render.
int grid_time(int k)
{
    return k * 1000 / STEP_FPS;
}

// Starts from the integer estimate and corrects it both ways against the truncating grid_time; ms
// 17 gives k 1, since frame 1 starts at 16 and frame 2 at 33.
int grid_frame(int ms)
{
    int k = ms * STEP_FPS / 1000;
    while (grid_time(k + 1) <= ms)
        k++;
    while (k > 0 && grid_time(k) > ms)
        k--;
    return k;
}

}  // namespace

TRANSPORT_IO TRANSPORT_ShowIO(void)
{
    return {SYS_TimerGet, SYS_TimerSetAdjust, SYS_TimerPause, MUSIC_PLAY, MUSIC_STOP, wall_ms};
}

void TRANSPORT_Init(const TRANSPORT_IO &io, int offset)
{
    S = State();
    S.io = io;
    S.offset = offset;
}

int TRANSPORT_Offset(void)
{
    return S.offset;
}

int TRANSPORT_Now(void)
{
    const long t = (long)S.io.clock() - S.offset;
    return t < 0 ? 0 : t > MUSICLENGTH ? MUSICLENGTH : (int)t;
}

bool TRANSPORT_Paused(void)
{
    return S.paused;
}

void TRANSPORT_SetPaused(bool paused)
{
    show_timeline();
    // The clock's pause call toggles, so it may run only when the state really changes; the
    // timeline is shown even when it does not.
    if (paused == S.paused)
        return;
    S.paused = paused;
    S.io.pause();
    if (paused) {
        S.io.stop();
        S.restart = false;
    } else {
        S.restart = true;
    }
}

void TRANSPORT_Seek(int ms)
{
    ms = clamp_time(ms);
    if (S.loop_first >= 0 && (ms < loop_start() || ms >= loop_end()))
        S.loop_first = S.loop_last = -1;
    move_to(ms);
}

void TRANSPORT_Step(int direction)
{
    if (!S.paused || direction == 0)
        return;
    const int now = TRANSPORT_Now();
    const int k = grid_frame(now);
    // Back goes to the start of the current frame when the picture is inside it, else to the
    // previous frame's start: from 20 ms to 16, from 16 ms to 0.
    int to;
    if (direction > 0)
        to = grid_time(k + 1);
    else
        to = grid_time(grid_time(k) < now ? k : k - 1);
    TRANSPORT_Seek(to < 0 ? 0 : to);
}

void TRANSPORT_Jump(int direction)
{
    // A jump past the last pattern does nothing; one before the first lands on 0.
    const int p = SHOW_PatternOf(TRANSPORT_Now()) + (direction > 0 ? 1 : -1);
    const int to = (p < 0 ? 0 : p) * PATTERN_MS;
    if (to >= MUSICLENGTH)
        return;
    TRANSPORT_Seek(to);
}

bool TRANSPORT_Loop(int first, int last)
{
    if (first < 0) {
        S.loop_first = S.loop_last = -1;
        show_timeline();
        return true;
    }
    // Counts a short last pattern too: MUSICLENGTH 10001 with PATTERN_MS 1000 gives 11.
    const int patterns = (MUSICLENGTH - 1) / PATTERN_MS + 1;
    if (first > last || last >= patterns)
        return false;
    S.loop_first = first;
    S.loop_last = last;
    const int now = TRANSPORT_Now();
    if (now < loop_start() || now >= loop_end())
        move_to(loop_start());
    show_timeline();
    return true;
}

void TRANSPORT_LoopToggle(void)
{
    if (S.loop_first >= 0) {
        TRANSPORT_Loop(-1, -1);
        return;
    }
    const int p = SHOW_PatternOf(TRANSPORT_Now());
    TRANSPORT_Loop(p, p);
}

bool TRANSPORT_LoopRange(int *first, int *last)
{
    *first = S.loop_first;
    *last = S.loop_last;
    return S.loop_first >= 0;
}

bool TRANSPORT_Key(int key)
{
    switch (key) {
    case WM_SPACE: TRANSPORT_SetPaused(!S.paused); return true;
    case WM_PERIOD: TRANSPORT_Step(1); return true;
    case WM_COMMA: TRANSPORT_Step(-1); return true;
    case WM_LBRACKET: TRANSPORT_Jump(-1); return true;
    case WM_RBRACKET: TRANSPORT_Jump(1); return true;
    case WM_L: TRANSPORT_LoopToggle(); return true;
    default: return false;
    }
}

void TRANSPORT_Scrub(int ms)
{
    // The music is stopped only at the first scrub of a drag, and only while playing.
    if (!S.scrubbing && !S.paused)
        S.io.stop();
    S.scrubbing = true;
    TRANSPORT_Seek(ms);
}

void TRANSPORT_ScrubEnd(int ms)
{
    S.scrubbing = false;
    TRANSPORT_Seek(ms);
}

bool TRANSPORT_Scrubbing(void)
{
    return S.scrubbing;
}

void TRANSPORT_Frame(void)
{
    S.frames++;
    // The wrap comes before the restart below, so the music restarts from the loop's start.
    if (S.loop_first >= 0 && !S.paused && TRANSPORT_Now() >= loop_end())
        move_to(loop_start());
    if (S.scrubbing)
        return;  // the restart stays due for the end of the drag
    // The music restarts at the raw clock, which includes the offset, not at the picture time.
    if (S.restart && !S.paused)
        S.io.play(S.io.clock());
    S.restart = false;
}

long TRANSPORT_Frames(void)
{
    return S.frames;
}

float TRANSPORT_TimelineAlpha(void)
{
    if (S.paused)
        return 1;
    if (!S.shown)
        return 0;
    // Unsigned, so a wrapped wall counter still gives the right age; 2250 ms after a move the
    // result is 1 - 250 / 500 = 0.5.
    const uint32_t since = S.io.wall() - S.shown_at;
    if (since <= TIMELINE_HOLD_MS)
        return 1;
    if (since >= TIMELINE_HOLD_MS + TIMELINE_FADE_MS)
        return 0;
    return 1 - (float)(since - TIMELINE_HOLD_MS) / TIMELINE_FADE_MS;
}
