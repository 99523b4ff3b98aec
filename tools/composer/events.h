// Event list: the score's note starts as 8-byte records, for the picture's note envelopes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "score.h"

namespace cmp {

constexpr int kEventCount = 4581;  // the show evaluates exactly this many records
constexpr int kEventTracks = 27;

struct Event {
    int32_t time;  // ticks, 96 per beat
    uint8_t type;  // 1 = note start, 0 = padding
    uint8_t track;
    uint8_t param1;  // note number
    uint8_t param2;  // velocity
};

struct EventList {
    std::vector<Event> events;        // exactly `count` records
    std::vector<int> dropped_tracks;  // tracks left out to fit
    int notes = 0;                    // note records kept
};

// Sorted by time (stable), least important tracks dropped until the notes fit, padded with type 0.
// Track 4 is never dropped; if it alone does not fit, its latest notes are cut.
EventList events_build(const std::vector<Note> &notes, int count = kEventCount);

// Whole or not at all; false on failure (SYS_FileSaveWhy: why).
bool events_write(const std::string &path, const std::vector<Event> &events);

}  // namespace cmp
