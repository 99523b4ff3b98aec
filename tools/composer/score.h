// The score: arrangement, harmony and every note of the music, as data.
#pragma once
#include <cstdint>
#include <vector>
#include "grid.h"

namespace cmp {

// Stem k feeds level file k + 1 and is note track k of the event list.
enum Stem : uint8_t {
    kArpA = 0,
    kBass = 1,
    kPad = 2,
    kArpB = 3,
    kSnare = 4,
    kWub = 5,
    kHats = 6,
    kRiser = 7,
    kSub = 8,
    kLead = 9,
    kKick = 10,
    kPerc = 11,
    kCrash = 12,
    kPercBus = 13,
    kShaker = 14
};

struct Note {
    int64_t tick;  // start, 24 ticks per row
    int32_t len;   // ticks
    uint8_t stem;
    uint8_t key;   // MIDI note number
    uint8_t vel;   // 1..127
    uint8_t kind;  // voice variant (open hat, tom, roll hit, ...)
    int8_t glide;  // semitones to slide in from (lead legato), 0 = none
};

// Voice variants.
enum : uint8_t { kHatClosed = 0, kHatOpen = 1 };
enum : uint8_t { kSnareFull = 0, kSnareRoll = 1, kSnareGhost = 2 };
enum : uint8_t { kTomLow = 0, kTomMid = 1, kTomHigh = 2, kClapStutter = 3 };
enum : uint8_t { kCongaLow = 0, kCongaHigh = 1, kRim = 2 };
enum : uint8_t { kImpact = 0, kCrashOnly = 1 };
enum : uint8_t { kRiseUp = 0, kFallDown = 1 };

struct Spike {
    int pattern, row, width;  // width in rows
};

const std::vector<Spike> &score_spikes();

// Pattern starts that carry a scene-change flash (an impact in the music).
const std::vector<int> &score_flash_patterns();

// Pitch classes of the chord of bar `bar` (0..3) in pattern p; root first. Returns the count.
int score_chord(int pattern, int bar, int pcs[4]);
const char *score_chord_name(int pattern, int bar);

// True when the arrangement lets stem s play in pattern p.
bool score_active(int pattern, int stem);

// Builds every note of the music, sorted by start (stable in generation order).
std::vector<Note> score_build();

}  // namespace cmp
