// Music-sync data: the stem level tracks, the note events and the spike list, sampled each frame.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int SYNC_LEVELTRACKS = 15;
constexpr int SYNC_NOTETRACKS = 27;
constexpr int SYNC_MAXEVENTS = 4581;
constexpr double SYNC_TICK_MS = 4.464;

// The sync's whole state, one object: the values of the frame, which the scenes read directly, and
// the data they come from (set through SYNC_SetLevelTrack and SYNC_SetEvents only).
struct SYNC_STATE {
    float TRACKS[51] = {};
    uint16_t TRACKNOTE[SYNC_NOTETRACKS] = {};
    float LEVEL = 0;
    float WUB = 0;
    const uint8_t *LEVELBYTES[SYNC_LEVELTRACKS] = {};
    size_t LEVELCOUNT[SYNC_LEVELTRACKS] = {};
    const uint8_t *EVENTBYTES = nullptr;
    size_t EVENTCOUNT = 0;
};
extern SYNC_STATE SYNC;

// Level track k (0 .. 14) from the raw bytes of its ".rms" file (u16 little-endian per 10 ms).
// The bytes are used in place; their entry count bounds every lookup.
void SYNC_SetLevelTrack(int k, const void *bytes, size_t size);
// The event list from the raw bytes of "music.msd" (8-byte records); at most 4581 are evaluated.
void SYNC_SetEvents(const void *bytes, size_t size);
// Forgets all data and zeroes every per-frame value.
void SYNC_Reset();

// Samples everything for the show time TIME (the stem levels, WUB, the note envelopes).
void SYNC_Sample();
// The note envelopes and note numbers for a time in ticks.
void SYNC_NoteEnvelopes(double ticks);

// Loads "01.rms" .. "15.rms" and "music.msd" through the whole-file reader, with one more loading
// redraw after each file and one at the end. 0, or -1 with the file that failed in *BADNAME and, when
// it was read but is too short to hold one entry, "too short" in *WHY (null when it could not be read).
int SYNC_Load(const char **BADNAME, const char **WHY);

// Reads NAME again when it is one of the sync files ("01.rms" .. "15.rms", "music.msd") and puts it in
// place of the old data, which is freed. 1 when reloaded, 0 when NAME is no sync file, -1 when it does
// not read or is truncated (too short, or not whole records): the old data stays and WHY (WHYSIZE
// bytes) says why.
int SYNC_Reload(const char *NAME, char *WHY, size_t WHYSIZE);
