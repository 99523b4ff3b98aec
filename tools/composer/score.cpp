/*
 * Generates the whole score as Notes from fixed tables: an arrangement grid that switches each
 * stem on per pattern, one chord per bar, and the show's spike times snapped to rows. score_build
 * runs one generator per stem for every pattern, each appending through Out, then stable-sorts the
 * notes by tick. The chord strings are parsed once, on first use, into g_chords. Random choices
 * come from Rng instances with fixed seeds, so every run yields the same notes.
 */
#include "score.h"

#include <algorithm>
#include <cstring>

#include "rng.h"
#include "audio/spikes.h"

namespace cmp {
namespace {

// Arrangement: one row per pattern, one column per stem (0..14); 'x' = plays.
//                      stem: 0123456789ABCDE
const char *const kArrangement[kPatterns + 1] = {
    "..x............",  // 0  intro: pad swells
    "..x....x.......",  // 1  intro, riser into the portraits
    "..xx...........",  // 2  portraits: bells
    "..xx..x.x......",  // 3  pad stabs, hats, sub
    "x.xx..x.x......",  // 4  pluck lead
    "x.x.x.xxx.x....",  // 5  kick and snare arrive
    "xxx.x.x.x.xxx..",  // 6  full groove with bass
    "xxx.x.x.x.xx...",  // 7
    "xxxxx.x.x.xx...",  // 8
    "xxxxx.xxx.xx...",  // 9
    ".xx.x.x.x.x.x..",  // 10 build: snare rolls
    ".xx.x.x.x.x....",  // 11
    "..xxx.xxx.x....",  // 12 risers per half pattern
    "..xxx.xx..x....",  // 13
    "....xxx...x.x..",  // 14 drop: wub on the spikes
    "....xxxx..xx...",  // 15
    "xxx.x.x.x.xxx..",  // 16 main groove
    "xxx.x.x.x.xxx..",  // 17 impact in the middle
    "xxx.xxx.x.xx...",  // 18 wub on the spikes
    "xxx.xxxxx.xx...",  // 19
    ".x.xx.x.x.x.xxx",  // 20 walkers: hats and percussion
    ".x.xx.x.x.x..xx",  // 21
    "xxxxx.x.x.x..xx",  // 22
    "xxxxx.xxx.xx.xx",  // 23
    "..xx......x.xx.",  // 24 breakdown
    "x.xx...x..x.xx.",  // 25
    ".x..xxx...x.xx.",  // 26 rebuild with wub
    ".x..xxxx..xxxx.",  // 27
    "..x.x.x.x.x..x.",  // 28 gated
    "..x.xxx...xx.x.",  // 29 gated, stutter, wub
    "xxx.x.x.xxx.xxx",  // 30 lead
    "xxx.x.x.xxx..xx",  // 31
    "xxxxx.x.xxx..xx",  // 32
    "xxxxx.xxxxxx.xx",  // 33
    "xxx.x.x.x.x.xx.",  // 34 outro groove
    "xxx.x.x.x.x..x.",  // 35
    "x.xxx.x...x..x.",  // 36
    "x.xx..x...x..x.",  // 37
    "..x.........x..",  // 38 tail
};

// One chord per bar.
const char *const kProgression[kPatterns + 1] = {
    "Dm Bb F C",  "Dm Bb Gm A", "Dm Bb F C",  "Dm Bb F C",      "Dm Bb Gm A",    "Dm Bb F C",  "Dm Bb F C",
    "Dm Bb F C",  "Dm Bb F C",  "Dm Bb Gm A", "Bb C Dm Dm",     "Bb C Dm Dm",    "Gm Bb C C",  "Bb Bb A A",
    "Dm Dm Bb C", "Dm Dm Bb A", "Dm Bb F C",  "Dm Bb F C",      "Dm Bb F C",     "Dm Bb Gm A", "Dm C Bb C",
    "Dm C Bb C",  "Dm C Bb C",  "Dm C Bb A",  "Bbmaj7 F Gm7 A", "Bbmaj7 C Dm A", "Dm Dm Bb C", "Dm Dm Bb A",
    "Dm Bb F C",  "Dm Bb F A",  "Dm Bb Gm A", "Dm Bb Gm A",     "Dm Bb Gm A",    "Dm Bb Gm A", "Dm Bb F C",
    "Dm Bb F C",  "Dm Bb F C",  "Bb C A A",   "Dm Dm Dm Dm",
};

// A parsed chord: its name as written, cut to 7 characters and zero-terminated, and n = 3 or 4
// pitch classes with the root first.
struct ChordInfo {
    char name[8];
    int pcs[4];
    int n;
};
ChordInfo g_chords[kPatterns + 1][4];
bool g_chords_ready = false;

// s[0] must be a letter A..G; a following 'b' lowers the root a semitone and '#' raises it. The
// rest must match "m", "maj7", "m7" or "7" exactly, and anything else reads as a major triad.
// Example: "Bbmaj7" gives 10, 2, 5, 9 and "Gm7" gives 7, 10, 2, 5.
ChordInfo parse_chord(const char *s, int len)
{
    ChordInfo c{};
    std::memcpy(c.name, s, (size_t)std::min(len, 7));
    static const int letter_pc[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    int root = letter_pc[s[0] - 'A'];
    int i = 1;
    if (i < len && s[i] == 'b')
        root = (root + 11) % 12, i++;
    if (i < len && s[i] == '#')
        root = (root + 1) % 12, i++;
    const char *q = s + i;
    int ql = len - i;
    auto is = [&](const char *t) { return ql == (int)std::strlen(t) && std::memcmp(q, t, (size_t)ql) == 0; };
    int iv[4] = {0, 4, 7, -1};
    if (is("m"))
        iv[1] = 3;
    else if (is("maj7"))
        iv[3] = 11;
    else if (is("m7"))
        iv[1] = 3, iv[3] = 10;
    else if (is("7"))
        iv[3] = 10;
    c.n = iv[3] < 0 ? 3 : 4;
    for (int k = 0; k < c.n; k++)
        c.pcs[k] = (root + iv[k]) % 12;
    return c;
}

void ensure_chords()
{
    if (g_chords_ready)
        return;
    // Each progression entry is split at spaces into four names, so every entry must hold at least
    // four.
    for (int p = 0; p <= kPatterns; p++) {
        const char *s = kProgression[p];
        for (int b = 0; b < 4; b++) {
            while (*s == ' ')
                s++;
            int len = 0;
            while (s[len] && s[len] != ' ')
                len++;
            g_chords[p][b] = parse_chord(s, len);
            s += len;
        }
    }
    g_chords_ready = true;
}

// The show's spikes on the row grid: each starts on the nearest row and lasts a row per 100 ms of
// its decay.
const std::vector<Spike> kSpikes = [] {
    std::vector<Spike> v;
    for (const SYNC_SPIKE &s : SYNC_SPIKES) {
        // START is read as milliseconds: START * 44100 / 1000 samples, divided by 4725 samples per
        // row, plus half a row to round. Example: START = 1000 is 9.33 rows, so row 9 of pattern
        // 0. WIDTH 250 gives 2.
        int64_t row = ((int64_t)s.START * kRate + 500 * kSixteenth) / (1000 * kSixteenth);
        v.push_back({(int)(row / kRowsPerPattern), (int)(row % kRowsPerPattern), s.WIDTH / 100});
    }
    return v;
}();

const std::vector<int> kFlashes = {6, 10, 14, 16, 20, 24, 25, 26, 27, 30, 34, 38};

// D natural minor.
const int kScale[7] = {2, 4, 5, 7, 9, 10, 0};

// The midi note of pitch class pc nearest to centre.
int nearest(int pc, int centre)
{
    // Ties go down. Example: pc 9 near 64 finds 57, which is 7 below, so it returns 69; pc 10
    // finds 58, exactly 6 below, and keeps it.
    int base = centre - ((centre - pc) % 12 + 12) % 12;  // at or below centre
    return (centre - base <= 6) ? base : base + 12;
}

// Lowest midi note of pitch class pc at or above lo.
int at_or_above(int pc, int lo)
{
    int n = lo + ((pc - lo) % 12 + 12) % 12;
    return n;
}

// Places a note at row `row` of pattern p plus `sub` ticks. Keys are clamped to 0..127 and
// velocities to 1..127, so computed velocities above 127 still give valid notes.
struct Out {
    std::vector<Note> &v;
    void add(int p, int row, int sub, int len_ticks, int stem, int key, int vel, int kind = 0, int glide = 0)
    {
        Note n;
        n.tick = tick_of_row(row_at(p, row)) + sub;
        n.len = len_ticks;
        n.stem = (uint8_t)stem;
        n.key = (uint8_t)std::clamp(key, 0, 127);
        n.vel = (uint8_t)std::clamp(vel, 1, 127);
        n.kind = (uint8_t)kind;
        n.glide = (int8_t)glide;
        v.push_back(n);
    }
};

// Copies only the first n pitch classes. For a triad, pcs[3] keeps whatever the caller held, so
// readers must stop at the returned count.
int chord_of(int p, int bar, int pcs[4])
{
    ensure_chords();
    const ChordInfo &c = g_chords[p][bar];
    for (int k = 0; k < c.n; k++)
        pcs[k] = c.pcs[k];
    return c.n;
}

// Chord tones ascending from lo: the k-th tone (k may exceed the chord size: next octaves).
int chord_tone(const int *pcs, int n, int lo, int k)
{
    // Each tone takes its lowest pitch at or above lo and the list is sorted; k then walks it with
    // octave wrap, and a negative k goes below. Example: Dm from 62 gives 62, 65, 69, so k = 4 is
    // 77 and k = -1 is 57.
    int sorted[4] = {};
    n = std::clamp(n, 1, 4);
    for (int i = 0; i < n; i++) {  // insertion sort of at most four tones
        int v = at_or_above(pcs[i], lo), j = i;
        for (; j > 0 && sorted[j - 1] > v; j--)
            sorted[j] = sorted[j - 1];
        sorted[j] = v;
    }
    int oct = k / n, idx = k % n;
    if (idx < 0)
        idx += n, oct--;
    return sorted[idx] + 12 * oct;
}

int bass_root(int pc)
{
    // Example: D maps to 38 and A to 33.
    return 29 + ((pc - 5) % 12 + 12) % 12;
}  // F1 .. E2

// ---------------------------------------------------------------- drums

void gen_kick(Out &o, int p)
{
    if (!score_active(p, kKick))
        return;
    // A special case replaces the four-on-the-floor for the rest of its bar through continue.
    // Pattern 24 keeps one downbeat. Pattern 25 waits two bars, then plays quarters and eighths
    // rising from velocity 70 to 98. The half-time patterns hit the downbeat plus row 10 of odd
    // bars, and the last bar of 13 plays four eighths and stops.
    for (int bar = 0; bar < 4; bar++) {
        int b = bar * 16;
        if (p == 24) {  // breakdown: a heartbeat on the first beat only
            o.add(p, b, 0, 24 * 4, kKick, 36, 70);
            continue;
        }
        if (p == 25) {  // coming back: beats from bar 3, then eighths
            if (bar >= 2)
                for (int r = 0; r < 16; r += (bar == 3 ? 2 : 4))
                    o.add(p, b + r, 0, 24 * 4, kKick, 36, 70 + 4 * r);
            continue;
        }
        if (p == 14 || p == 15 || p == 26 || p == 27) {  // half time under the wub
            o.add(p, b, 0, 24 * 6, kKick, 36, 127);
            if (bar % 2 == 1)
                o.add(p, b + 10, 0, 24 * 4, kKick, 36, 110);
            if (bar == 3 && p % 2 == 1)
                o.add(p, b + 14, 0, 24 * 2, kKick, 36, 100);
            continue;
        }
        if (p == 13 && bar == 3) {  // the build holds its breath before the drop
            for (int r = 0; r < 8; r += 2)
                o.add(p, b + r, 0, 24 * 2, kKick, 36, 100 + 3 * r);
            continue;
        }
        for (int r = 0; r < 16; r += 4)
            o.add(p, b + r, 0, 24 * 4, kKick, 36, r == 0 ? 127 : 118);
        // variation: a pickup kick before the next bar in the second and last bar of some patterns
        if ((bar == 3 && p % 2 == 1 && p != 37) || (bar == 1 && p >= 30 && p <= 33))
            o.add(p, b + 14, 0, 24 * 2, kKick, 36, 96);
    }
}

void gen_snare(Out &o, int p)
{
    if (!score_active(p, kSnare))
        return;
    // Pattern 10 hits each beat, 11 each eighth, 12 eighths then sixteenths within each half, and
    // 13 every sixteenth. Velocity climbs through each 32-row half; for example, pattern 12 row 40
    // is 60 + 24 + 8 = 92. Step-4 hits use the full sound, shorter ones the roll.
    if (p >= 10 && p <= 13) {  // build: ever denser rolls
        for (int r = 0; r < 64; r++) {
            int half = r % 32;
            int step = 4;
            if (p == 11)
                step = 2;
            if (p == 12)
                step = half < 16 ? 2 : 1;
            if (p == 13)
                step = 1;
            if (r % step)
                continue;
            int vel = 60 + (p - 10) * 12 + half;
            // Rows 48..55 take two 12-tick hits each, with velocity rising from 110 to 124.
            if (p == 13 && r >= 48) {  // thirty-seconds, then silence before the drop
                if (r >= 56)
                    continue;
                o.add(p, r, 0, 12, kSnare, 38, 110 + (r - 48) * 2, kSnareRoll);
                o.add(p, r, 12, 12, kSnare, 38, 110 + (r - 48) * 2, kSnareRoll);
                continue;
            }
            o.add(p, r, 0, 24 * step, kSnare, 38, vel, step >= 4 ? kSnareFull : kSnareRoll);
        }
        return;
    }
    bool half_time = (p == 14 || p == 15 || p == 26 || p == 27);
    for (int bar = 0; bar < 4; bar++) {
        int b = bar * 16;
        if (p == 5 && bar < 2) {  // snare arrives half way through the pattern, with a hint before
            if (bar == 1)
                o.add(p, b + 12, 0, 48, kSnare, 38, 80);
            continue;
        }
        if (half_time) {
            o.add(p, b + 8, 0, 24 * 4, kSnare, 38, 127);
            if (bar == 3)
                o.add(p, b + 14, 0, 24, kSnare, 38, 70, kSnareGhost);
            continue;
        }
        // The backbeat falls on rows 4 and 12. Ghost notes join from pattern 16 in odd bars and
        // from pattern 30 in even bars. The listed fills add rows 13..15 plus a hit half a row
        // into row 15.
        o.add(p, b + 4, 0, 24 * 4, kSnare, 38, 120);
        o.add(p, b + 12, 0, 24 * 4, kSnare, 38, 124);
        if (p >= 16 && bar % 2 == 1)
            o.add(p, b + 7, 0, 24, kSnare, 38, 55, kSnareGhost);
        if (p >= 30 && bar % 2 == 0)
            o.add(p, b + 15, 0, 24, kSnare, 38, 50, kSnareGhost);
        if (bar == 3 && (p == 5 || p == 9 || p == 19 || p == 23 || p == 29 || p == 33)) {  // fill
            for (int r = 13; r < 16; r++)
                o.add(p, b + r, 0, 24, kSnare, 38, 90 + 10 * (r - 13), kSnareRoll);
            o.add(p, b + 15, 12, 12, kSnare, 38, 120, kSnareRoll);
        }
    }
}

void gen_hats(Out &o, int p)
{
    if (!score_active(p, kHats))
        return;
    // Seeded per pattern, so its velocity draws repeat on every run.
    Rng rng(0x4A75u + (uint64_t)p * 7919);
    bool sparse = (p == 3 || p == 4);
    for (int r = 0; r < 64; r++) {
        int pos = r % 4;
        if (p == 13 && r >= 56)
            break;
        if (pos == 2) {
            o.add(p, r, 0, 48, kHats, 46, sparse ? 70 : 100, kHatOpen);
            continue;
        }
        if (sparse && pos != 0)
            continue;
        // Closed hats play every sixteenth from pattern 16 and in pattern 5, and skip each beat's
        // last sixteenth in 6..9. Otherwise they fall only on the beat, since row 2 of each beat
        // is already the open hat.
        bool sixteenths = p >= 16 || (p >= 6 && p <= 9 && pos != 3) || p == 5;
        if (!sixteenths && pos % 2)
            continue;
        // The draw comes before the pattern-28 skip, so skipped rows still consume a value; moving
        // the check would change all later velocities.
        int vel = (pos == 0 ? 90 : 62) + rng.below(18);
        if (p == 28 && pos == 1)
            continue;  // gated section: leave room
        o.add(p, r, 0, 24, kHats, 42, vel, kHatClosed);
    }
}

void gen_shaker(Out &o, int p)
{
    if (!score_active(p, kShaker))
        return;
    Rng rng(0x5A4Bu + (uint64_t)p);
    static const int accent[4] = {70, 45, 100, 55};
    for (int r = 0; r < 64; r++)
        o.add(p, r, 0, 24, kShaker, 70, accent[r % 4] + rng.below(15));
}

void gen_percbus(Out &o, int p)
{
    if (!score_active(p, kPercBus))
        return;
    // Two-bar conga and rim phrase in a 3-3-2 feel; busier from pattern 30.
    static const char *const phrase_a = "l..h..l.r..h.l.h"
                                        "l..h..l.r.hh.l.r";
    static const char *const phrase_b = "l.hh.rl.h.rh.lhh"
                                        "l.hl.rh.l.rh.hlr";
    bool soft = (p == 24 || p == 25 || p == 28);
    const char *ph = p >= 30 ? phrase_b : phrase_a;
    // Each 32-character phrase gives one row per character and plays twice per pattern. 'l' is the
    // low conga on 64, 'h' the high conga on 63, and any other letter the rim on 37. Soft patterns
    // keep even rows only.
    for (int r = 0; r < 64; r++) {
        char c = ph[r % 32];
        if (c == '.')
            continue;
        if (soft && r % 2)
            continue;
        int kind = c == 'l' ? kCongaLow : c == 'h' ? kCongaHigh : kRim;
        int key = c == 'l' ? 64 : c == 'h' ? 63 : 37;
        int vel = (soft ? 80 : 105) + (r % 4 == 0 ? 20 : 0);
        o.add(p, r, 0, 48, kPercBus, key, vel, kind);
    }
}

void gen_perc(Out &o, int p)
{
    if (!score_active(p, kPerc))
        return;
    // Assigns kinds from the high index down, with keys 48, 45 and 41 to match. Example: 7 rows
    // give kinds 2, 2, 2, 1, 1, 0, 0 at velocities 90 to 120.
    auto tom_fill = [&](int start, int rows) {
        for (int i = 0; i < rows; i++) {
            int kind = i * 3 / rows;  // high to low
            kind = 2 - kind;
            static const int keys[3] = {41, 45, 48};
            o.add(p, start + i, 0, 48, kPerc, keys[kind], 90 + 5 * i, kind);
        }
    };
    if (p >= 16 && p <= 19) {  // under the blur pulses
        tom_fill(25, 7);
        tom_fill(57, 7);
        return;
    }
    if (p == 29) {  // stutter under the strobe
        // Two bursts of 32 hits, 12 ticks apart and each half a row long, placed at row h + t / 24
        // with a 0 or 12 tick offset. Velocity climbs from 70 to 116.
        for (int h : {0, 32})
            for (int t = 0; t < 16 * 24; t += 12)
                o.add(p, h + t / 24, t % 24, 12, kPerc, 39, 70 + t / 8, kClapStutter);
        return;
    }
    // Other active patterns fall through to a fill over their last six rows when odd or their last
    // four when even, plus a mid tom on row 30.
    if (p == 15) {  // drop turnaround
        tom_fill(60, 4);
        return;
    }
    // end-of-pattern fill elsewhere, plus a sparse tom answer in bar 2
    tom_fill(p % 2 ? 58 : 60, p % 2 ? 6 : 4);
    o.add(p, 30, 0, 48, kPerc, 45, 80, kTomMid);
}

void gen_crash(Out &o, int p)
{
    // Crash notes ignore the arrangement: they follow kFlashes and the fixed patterns 17, 22 and
    // 32.
    for (int f : kFlashes)
        if (f == p)
            o.add(p, 0, 0, 24 * 64, kCrash, 49, 127, kImpact);
    if (p == 17)
        o.add(p, 32, 0, 24 * 32, kCrash, 57, 112, kImpact);  // the knot bursts
    if (p == 22 || p == 32)
        o.add(p, 0, 0, 24 * 32, kCrash, 57, 90, kCrashOnly);
}

void gen_riser(Out &o, int p)
{
    if (!score_active(p, kRiser))
        return;
    if (p == 12 || p == 13) {  // one riser per half pattern
        for (int h : {0, 32})
            o.add(p, h, 0, 24 * 32, kRiser, 60 + (p - 12) * 2 + h / 32, 100 + (p - 12) * 10);
        return;
    }
    // otherwise one riser over the last half pattern
    o.add(p, 32, 0, 24 * 32, kRiser, 60, 100);
}

// ---------------------------------------------------------------- bass, sub, wub

void gen_bass(Out &o, int p)
{
    if (!score_active(p, kBass))
        return;
    // Patterns outside the listed ranges use the offbeat style 0.
    int style = (p >= 6 && p <= 9)     ? 0
                : (p >= 10 && p <= 11) ? 1
                : (p >= 16 && p <= 19) ? 2
                : (p >= 20 && p <= 23) ? 3
                : (p >= 26 && p <= 27) ? 4
                : (p >= 30 && p <= 33) ? 2
                                       : 0;
    for (int bar = 0; bar < 4; bar++) {
        int pcs[4];
        chord_of(p, bar, pcs);
        // Example: a D chord gives root 50, fifth 57, octave 62 and minor seventh 60.
        int root = bass_root(pcs[0]) + 12;  // bass voice an octave above the sub
        int fifth = root + 7, oct = root + 12;
        int seventh = root + 10;
        int b = bar * 16;
        switch (style) {
        case 0:  // offbeat eighths
            for (int r = 2; r < 16; r += 4)
                o.add(p, b + r, 0, 24 * 2 - 4, kBass, (r == 14 && bar % 2) ? oct : root, 110);
            break;
        case 1:  // driving eighths for the build
            for (int r = 0; r < 16; r += 2)
                o.add(p, b + r, 0, 24 * 2 - 6, kBass, r % 4 ? oct : root, r % 4 ? 90 : 115);
            break;
        case 2: {  // rolling sixteenths around the kick
            // pat picks the note for each sixteenth: 1 root, 2 octave, 3 fifth, 4 minor seventh.
            // Its zeros sit on the beat rows, which are skipped to leave room for the kick.
            static const int pat[16] = {0, 1, 1, 2, 0, 1, 1, 3, 0, 1, 1, 2, 0, 3, 1, 4};
            for (int r = 0; r < 16; r++) {
                if (r % 4 == 0)
                    continue;
                int k = pat[r];
                int key = k == 1 ? root : k == 2 ? oct : k == 3 ? fifth : seventh;
                o.add(p, b + r, 0, 24 - 4, kBass, key, r % 4 == 2 ? 118 : 96);
            }
            break;
        }
        case 3:  // syncopated walker line
            o.add(p, b + 0, 0, 24 * 3 - 4, kBass, root, 115);
            o.add(p, b + 3, 0, 24 * 3 - 4, kBass, root, 100);
            o.add(p, b + 6, 0, 24 * 2 - 4, kBass, oct, 105);
            o.add(p, b + 10, 0, 24 * 2 - 4, kBass, fifth, 100);
            o.add(p, b + 13, 0, 24 - 4, kBass, root, 90);
            o.add(p, b + 14, 0, 24 * 2 - 4, kBass, bar == 3 ? seventh : oct, 105);
            break;
        case 4:  // rebuild: fills the gaps between the wub hits
            if (bar == 0 || bar == 2)
                for (int r = 2; r < 16; r += 4)
                    o.add(p, b + r, 0, 24 * 2 - 4, kBass, root, 105);
            break;
        }
    }
}

void gen_sub(Out &o, int p)
{
    if (!score_active(p, kSub))
        return;
    // One root note per bar between 29 and 40, held for only half a bar in patterns 3 and 4.
    for (int bar = 0; bar < 4; bar++) {
        int pcs[4];
        chord_of(p, bar, pcs);
        int root = bass_root(pcs[0]);
        if (p == 3 || p == 4) {  // pad stabs: sub only on the downbeat
            o.add(p, bar * 16, 0, 24 * 8, kSub, root, 90);
            continue;
        }
        o.add(p, bar * 16, 0, 24 * 16 - 8, kSub, root, 110);
    }
}

void gen_wub(Out &o, int p)
{
    // Wub notes also ignore the arrangement. Each spike in pattern p gives one note, lasting the
    // spike's width in rows, with the width also passed as the kind. The pitch is the root of the
    // bar holding the spike, an octave above the sub.
    for (const Spike &s : kSpikes) {
        if (s.pattern != p)
            continue;
        int pcs[4];
        chord_of(p, s.row / 16, pcs);
        int key = bass_root(pcs[0]) + 12;
        // every third stab jumps an octave for a vocal "wow"
        if (s.width == 3 && s.row == 38)
            key += 12;
        if (s.width == 2 && (s.row == 22 || s.row == 54))
            key += 7;
        o.add(p, s.row, 0, s.width * 24, kWub, key, 127, (uint8_t)s.width);
    }
}

// ---------------------------------------------------------------- pads and melodies

void gen_pad(Out &o, int p)
{
    if (!score_active(p, kPad))
        return;
    for (int bar = 0; bar < 4; bar++) {
        int pcs[4];
        int n = chord_of(p, bar, pcs);
        int b = bar * 16;
        // Voices the root near 50, each chord tone near 64 and, for triads only, the upper root an
        // octave up and 20 softer. Example: Dm gives 50, 62, 65, 69 and 74.
        auto chord_at = [&](int row, int len_rows, int vel, int kind) {
            o.add(p, b + row, 0, len_rows * 24, kPad, nearest(pcs[0], 50), vel, kind);
            for (int k = 0; k < n; k++)
                o.add(p, b + row, 0, len_rows * 24, kPad, nearest(pcs[k], 64), vel, kind);
            if (n == 3)
                o.add(p, b + row, 0, len_rows * 24, kPad, nearest(pcs[0], 64) + 12, vel - 20, kind);
        };
        if (p <= 1)
            chord_at(0, 16, 100, 1);  // slow swell per bar
        else if (p == 3) {
            chord_at(0, 3, 110, 0);
            chord_at(6, 3, 95, 0);
            chord_at(10, 4, 100, 0);
        }  // stabs
        else if (p == 38) {
            if (bar == 0)
                chord_at(0, 16, 110, 1);
        } else
            chord_at(0, 16, p >= 24 && p <= 25 ? 110 : 90, p >= 24 && p <= 25 ? 1 : 0);
    }
}

// A developing pluck figure: per section a rhythm and a contour over chord tones, mutated each pattern.
void gen_arp_a(Out &o, int p)
{
    if (!score_active(p, kArpA))
        return;
    static const char *const rhythms[] = {
        "x.x.x.x.x.x.x.x.",  // eighths
        "x..x..x.x..x..x.",  // 3-3-2
        "x.xx.xx.x.xx.x.x",
        "xx.x.xx.x.x.xx.x",
    };
    // The base contour depends only on the section seed, so each pattern of a section starts from
    // the same line.
    int section = p < 6 ? 0 : p < 10 ? 1 : p < 20 ? 2 : p < 26 ? 3 : p < 34 ? 4 : 5;
    Rng rng(0xA4Bu * 31 + (uint64_t)section * 977);
    int rhythm = section == 0 ? 0 : section == 1 ? 1 : section == 2 ? 2 : section == 3 ? 1 : 3;
    int contour[16];
    int c = 2;
    // A random walk over chord-tone indices 0..6, starting at 2, in steps of -2..2 where 0 becomes
    // +1. Only the clamp can repeat a value.
    for (int i = 0; i < 16; i++) {
        contour[i] = c;
        int step = rng.below(5) - 2;
        if (step == 0)
            step = 1;
        c = std::clamp(c + step, 0, 6);
    }
    // mutate a few steps for each pattern into the section: the line develops
    int first = section == 0 ? 4 : section == 1 ? 6 : section == 2 ? 16 : section == 3 ? 22 : section == 4 ? 30 : 34;
    Rng mut(0x77u + (uint64_t)p);
    // Each pattern past first makes two more rewrites; for example, pattern 19 makes six. Before
    // first the count is negative and the base contour stays.
    for (int k = 0; k < (p - first) * 2; k++)
        contour[mut.below(16)] = mut.below(7);
    int lift = (p >= 30 && p <= 33) ? 2 : p >= 34 ? 1 : 0;
    for (int bar = 0; bar < 4; bar++) {
        int pcs[4];
        int n = chord_of(p, bar, pcs);
        for (int r = 0; r < 16; r++) {
            if (rhythms[rhythm][r] != 'x')
                continue;
            // lift moves the line up the chord. Example: Dm with index 4, counted from 62, gives
            // 77.
            int key = chord_tone(pcs, n, 62, contour[r] + lift);
            int vel = r % 4 == 0 ? 112 : 88;
            if (p == 25 && bar < 2)
                vel -= 30;
            o.add(p, bar * 16 + r, 0, 24 * 2, kArpA, key, vel);
        }
    }
}

void gen_arp_b(Out &o, int p)
{
    if (!score_active(p, kArpB))
        return;
    // Sixteenths run the eight-step shape twice per bar and eighths once; each note lasts three
    // rows, so it overlaps the next. The offsets lift the figure one chord tone in 20..25 and two
    // in the last two bars of 13.
    bool sixteenths = (p >= 2 && p <= 4) || p == 12 || p == 13;
    for (int bar = 0; bar < 4; bar++) {
        int pcs[4];
        int n = chord_of(p, bar, pcs);
        int step = sixteenths ? 1 : 2;
        for (int r = 0; r < 16; r += step) {
            int i = r / step;
            // up four, down three: a rippling bell figure
            static const int shape[8] = {0, 1, 2, 3, 4, 3, 2, 1};
            int k = shape[i % 8] + (p >= 20 && p <= 25 ? 1 : 0) + ((p == 13 && bar >= 2) ? 2 : 0);
            int key = chord_tone(pcs, n, 69, k);
            int vel = (r % 4 == 0 ? 105 : 80) - (p == 2 && bar == 0 ? 20 : 0);
            o.add(p, bar * 16 + r, 0, 24 * 3, kArpB, key, vel);
        }
    }
}

struct MelNote {
    int row, len, key;
};

// The lead theme: a statement, an answer, and their developments an octave up.
void gen_lead(Out &o, int p)
{
    if (!score_active(p, kLead))
        return;
    static const MelNote statement[] = {
        {0, 3, 69},  {3, 3, 74},  {6, 2, 77},  {8, 2, 76},  {10, 2, 74}, {12, 4, 81}, {16, 3, 79},
        {19, 3, 77}, {22, 2, 74}, {24, 6, 77}, {30, 2, 79}, {32, 3, 81}, {35, 3, 79}, {38, 2, 82},
        {40, 2, 81}, {42, 2, 79}, {44, 4, 74}, {48, 3, 76}, {51, 3, 73}, {54, 2, 76}, {56, 8, 81},
    };
    static const MelNote answer[] = {
        {0, 3, 69},  {3, 3, 74},  {6, 2, 77},  {8, 2, 76},  {10, 2, 74}, {12, 4, 86}, {16, 3, 84},
        {19, 3, 82}, {22, 2, 77}, {24, 6, 86}, {30, 2, 84}, {32, 3, 82}, {35, 3, 81}, {38, 2, 79},
        {40, 4, 82}, {44, 4, 86}, {48, 4, 85}, {52, 4, 81}, {56, 4, 76}, {60, 4, 79},
    };
    const MelNote *m = (p % 2 == 0) ? statement : answer;
    int count = (p % 2 == 0) ? (int)(sizeof statement / sizeof *statement) : (int)(sizeof answer / sizeof *answer);
    int prev = -1;
    for (int i = 0; i < count; i++) {
        MelNote n = m[i];
        int key = n.key;
        if (p == 33 && i == count - 1) {
            key = 86;
            n.len = 4;
        }  // final resolve to D
        // glide is the previous key minus this one. It is set only for leaps of up to 5 semitones
        // off the beat; for example, 77 after 74 stores -3.
        int glide = (prev >= 0 && std::abs(key - prev) <= 5 && n.row % 4 != 0) ? prev - key : 0;
        o.add(p, n.row, 0, n.len * 24 - 6, kLead, key, n.row % 16 == 0 ? 120 : 100, 0, glide);
        prev = key;
        // A minor third below is kept unless it leaves D minor or the melody note is a C#, in
        // which case a major third is used. Example: 81 gives 78, which is outside the scale, so
        // 77; 77 gives 74.
        if (p >= 32) {  // development: a second voice a diatonic third below
            int low = key - 3;
            bool in_scale = false;
            for (int s = 0; s < 7; s++)
                in_scale |= kScale[s] == ((low % 12) + 12) % 12;
            if (!in_scale || (key % 12 == 1))
                low = key - 4;
            o.add(p, n.row, 0, n.len * 24 - 6, kLead, low, 80, 0, glide);
        }
        // development: ornament long notes with a sixteenth turn a scale step up
        if (p >= 32 && n.len >= 4 && n.row % 16 == 12) {
            // The turn sits on the long note's last row, a scale step up, or at the same pitch if
            // the note is off the scale. Example: statement row 12 at 81 adds 82 on row 15, and
            // prev follows it for the next glide.
            int up = key;
            for (int s = 0; s < 7; s++)
                if (kScale[s] == ((key % 12) + 12) % 12)
                    up = key + ((kScale[(s + 1) % 7] - kScale[s] + 12) % 12);
            o.add(p, n.row + n.len - 1, 0, 24 - 4, kLead, up, 90, 0, 0);
            prev = up;
        }
    }
}

}  // namespace

const std::vector<Spike> &score_spikes()
{
    return kSpikes;
}
const std::vector<int> &score_flash_patterns()
{
    return kFlashes;
}

int score_chord(int pattern, int bar, int pcs[4])
{
    return chord_of(pattern, bar, pcs);
}

const char *score_chord_name(int pattern, int bar)
{
    ensure_chords();
    return g_chords[pattern][bar].name;
}

bool score_active(int pattern, int stem)
{
    // Out-of-range patterns or stems count as silent.
    if (pattern < 0 || pattern > kPatterns || stem < 0 || stem >= kStems)
        return false;
    return kArrangement[pattern][stem] == 'x';
}

std::vector<Note> score_build()
{
    std::vector<Note> v;
    Out o{v};
    // After the stable sort, notes on equal ticks keep this call order, so reordering the calls
    // reorders the list without changing the notes.
    for (int p = 0; p <= kPatterns; p++) {
        gen_arp_a(o, p);
        gen_bass(o, p);
        gen_pad(o, p);
        gen_arp_b(o, p);
        gen_snare(o, p);
        gen_wub(o, p);
        gen_hats(o, p);
        gen_riser(o, p);
        gen_sub(o, p);
        gen_lead(o, p);
        gen_kick(o, p);
        gen_perc(o, p);
        gen_crash(o, p);
        gen_percbus(o, p);
        gen_shaker(o, p);
    }
    std::stable_sort(v.begin(), v.end(), [](const Note &a, const Note &b) { return a.tick < b.tick; });
    return v;
}

}  // namespace cmp
