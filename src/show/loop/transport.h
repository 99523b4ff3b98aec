// Live transport of the show: pause, frame steps, pattern jumps and pattern loops, moving the clock
// and the music together. The picture runs at the clock minus the audio/picture offset.
#pragma once

#include <cstdint>

// What the transport moves. Tests hand in fakes; the show uses the framework clock and its music.
struct TRANSPORT_IO {
    uint32_t (*clock)(void);    // the show clock in ms
    void (*adjust)(int ms);     // moves the clock; a positive value sets it back
    void (*pause)(void);        // toggles the clock between running and held
    void (*play)(uint32_t ms);  // restarts the music at a clock value
    void (*stop)(void);         // silences the music
    uint32_t (*wall)(void);     // a running ms counter for the timeline's fade
};

// The framework clock (SYS_Timer*), the show's music (MUSIC_*) and a monotonic wall clock.
TRANSPORT_IO TRANSPORT_ShowIO(void);

// Until TRANSPORT_Init, the transport works on TRANSPORT_ShowIO with no offset.
// Starts playing with IO and a picture delay of OFFSET ms (positive: the picture waits for a sound
// device that lags). Clears pause and loop.
void TRANSPORT_Init(const TRANSPORT_IO &io, int offset);
int TRANSPORT_Offset(void);

// Picture time: clock minus offset, never below 0.
int TRANSPORT_Now(void);
bool TRANSPORT_Paused(void);
// Holds or releases clock and music; the music restarts where the clock stands.
void TRANSPORT_SetPaused(bool paused);
// Moves the picture to MS (clamped to the show); a seek outside a running loop ends the loop.
void TRANSPORT_Seek(int ms);
// One 1/60 s frame forward (+1) or back (-1), onto the frame grid k x 1000 / 60; only while paused.
void TRANSPORT_Step(int direction);
// To the start of the next (+1) or previous (-1) pattern.
void TRANSPORT_Jump(int direction);
// Loops patterns FIRST .. LAST (seeking to FIRST when the picture is outside them); -1 ends the loop.
// false for patterns outside the show or FIRST > LAST.
bool TRANSPORT_Loop(int first, int last);
// Loops the current pattern, or ends the loop that runs.
void TRANSPORT_LoopToggle(void);
// The looped patterns, or false when none loops.
bool TRANSPORT_LoopRange(int *first, int *last);

// A key press: space pause, '.' and ',' steps, '[' and ']' pattern jumps, L loop. true when taken.
bool TRANSPORT_Key(int key);

// Scrubbing, a drag along the timeline: the picture goes to MS at once while the music is silenced (once,
// at the first scrub) and not restarted; the end of the scrub goes to MS and restarts the music once at the
// next frame, unless paused. Seeks as TRANSPORT_Seek otherwise (a scrub outside a loop ends it).
void TRANSPORT_Scrub(int ms);
void TRANSPORT_ScrubEnd(int ms);
bool TRANSPORT_Scrubbing(void);

// Once per frame before the clock is read: wraps a loop at its end and restarts the music once for
// all the moves of the frame (many seeks in one frame cost one restart); none while scrubbing.
void TRANSPORT_Frame(void);
// Frames since TRANSPORT_Init (calls of TRANSPORT_Frame).
long TRANSPORT_Frames(void);

// Opacity of the timeline: 1 while paused and for 2 s after a move, then fading to 0.
float TRANSPORT_TimelineAlpha(void);
