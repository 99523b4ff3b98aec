/*
 * Holds the music-sync state in one global and fills its per-frame values from file bytes kept in
 * place. SYNC_Load or SYNC_Reload reads the files and hands each block to SYNC_SetLevelTrack or
 * SYNC_SetEvents. SYNC_Sample then turns CLOCK.TIME into stem levels, the spike sum WUB and note
 * envelopes. The state points into the loaded blocks, so a block may be freed only once it has
 * been replaced.
 */
#include "show/core/sync.h"

#include "show/core/clock.h"
#include "show/core/show_geom.h"
#include "audio/spikes.h"

#include <algorithm>
#include "show/core/loadfile.h"
#include "base/mem.h"
#include <cstdio>
#include <cstring>

SYNC_STATE SYNC;

void SYNC_SetLevelTrack(int k, const void *bytes, size_t size)
{
    if (k < 0 || k >= SYNC_LEVELTRACKS)
        return;
    SYNC.LEVELBYTES[k] = (const uint8_t *)bytes;
    // Each entry is two bytes; an odd trailing byte is dropped by the division.
    SYNC.LEVELCOUNT[k] = bytes ? size / 2 : 0;
}

void SYNC_SetEvents(const void *bytes, size_t size)
{
    SYNC.EVENTBYTES = (const uint8_t *)bytes;
    SYNC.EVENTCOUNT = bytes ? std::min<size_t>(size / 8, SYNC_MAXEVENTS) : 0;
}

void SYNC_Reset()
{
    SYNC = SYNC_STATE{};
}

static void sample_levels(int time)
{
    // One entry per 10 ms: time 1234 reads entry 123, and a negative time reads entry 0.
    size_t n = time < 0 ? 0 : (size_t)(time / 10);
    for (int k = 0; k < SYNC_LEVELTRACKS; k++) {
        if (SYNC.LEVELCOUNT[k] == 0) {
            SYNC.TRACKS[k] = 0;
            continue;
        }
        // A short track holds its last entry.
        size_t e = std::min(n, SYNC.LEVELCOUNT[k] - 1);
        const uint8_t *p = SYNC.LEVELBYTES[k] + e * 2;
        // The little-endian u16 is scaled into [0, 1): bytes 0x00 0x80 give 32768 / 65536 = 0.5.
        SYNC.TRACKS[k] = (float)(p[0] | p[1] << 8) / 65536.0f;
    }
}

static void sample_wub()
{
    float sum = 0;
    for (const SYNC_SPIKE &s : SYNC_SPIKES)
        sum += SPIKE1(s.START, (float)s.WIDTH);
    SYNC.WUB = sum;
}

void SYNC_NoteEnvelopes(double ticks)
{
    for (size_t i = 0; i < SYNC.EVENTCOUNT; i++) {
        const uint8_t *r = SYNC.EVENTBYTES + i * 8;
        int32_t when = (int32_t)((uint32_t)r[0] | (uint32_t)r[1] << 8 | (uint32_t)r[2] << 16 | (uint32_t)r[3] << 24);
        uint8_t type = r[4], track = r[5], note = r[6];
        // Every record is scanned, so for each note track the last type-1 record at or before
        // ticks, in file order, sets its note and envelope. LEVEL ends with the last such record
        // of any track.
        if (type != 1 || when > ticks || track >= SYNC_NOTETRACKS)
            continue;
        SYNC.TRACKNOTE[track] = (uint16_t)(note + 1);
        // LEVEL rises over 100 ticks after the note: 50 ticks on, LEVEL is 0.5 and the envelope 1
        // - LEVEL is 0.5. The note tracks fill TRACKS[19] .. TRACKS[45].
        SYNC.LEVEL = std::clamp((float)((ticks - when) / 100.0), 0.0f, 1.0f);
        SYNC.TRACKS[19 + track] = 1 - SYNC.LEVEL;
    }
}

void SYNC_Sample()
{
    sample_levels(CLOCK.TIME);
    sample_wub();
    // Ticks are 4.464 ms long: time 4464 is tick 1000.
    SYNC_NoteEnvelopes(CLOCK.TIME / SYNC_TICK_MS);
}

// One file of the sync data with the loading redraw that follows it; null on failure.
static void *load_one(const char *name, uint32_t minSize, uint32_t *size, const char **why)
{
    void *p = LOADFILE(name, size);
    if (!p)
        return nullptr;
    if (*size < minSize) {
        *why = "too short";
        SYS_MemFree(&p);
        return nullptr;
    }
    if (LOADING_PROC)
        LOADING_PROC();
    return p;
}

int SYNC_Load(const char **BADNAME, const char **WHY)
{
    // Static because *BADNAME points into it after the return.
    static char bad[16];
    *BADNAME = nullptr;
    *WHY = nullptr;
    // k runs 1..16: the first 15 are level tracks, the 16th is the event file.
    for (int k = 1; k <= SYNC_LEVELTRACKS + 1; k++) {
        if (k <= SYNC_LEVELTRACKS)
            std::snprintf(bad, sizeof bad, "%02d.rms", k);
        else
            std::snprintf(bad, sizeof bad, "music.msd");
        uint32_t size = 0;
        const bool events = k > SYNC_LEVELTRACKS;
        void *p = load_one(bad, events ? 8 : 2, &size, WHY);
        if (!p) {
            *BADNAME = bad;
            return -1;
        }
        if (events)
            SYNC_SetEvents(p, size);
        else
            SYNC_SetLevelTrack(k - 1, p, size);
    }
    if (LOADING_PROC)
        LOADING_PROC();
    return 0;
}

// Track 0 .. 14 for "01.rms" .. "15.rms", SYNC_LEVELTRACKS for "music.msd", -1 for anything else.
static int sync_slot(const char *name)
{
    if (!std::strcmp(name, "music.msd"))
        return SYNC_LEVELTRACKS;
    int k = 0, used = 0;
    if (std::sscanf(name, "%2d.rms%n", &k, &used) == 1 && used == 6 && !name[used] && k >= 1 && k <= SYNC_LEVELTRACKS)
        return k - 1;
    return -1;
}

int SYNC_Reload(const char *NAME, char *WHY, size_t WHYSIZE)
{
    const int k = NAME ? sync_slot(NAME) : -1;
    if (k < 0)
        return 0;
    const bool events = k == SYNC_LEVELTRACKS;
    const uint32_t record = events ? 8 : 2;
    uint32_t size = 0;
    void *p = LOADFILE(NAME, &size);
    // Unlike SYNC_Load, a size that is not a whole number of records is refused here too.
    const char *why = !p ? "cannot be read" : size < record ? "too short" : size % record ? "truncated" : nullptr;
    if (why) {
        SYS_MemFree(&p);
        std::snprintf(WHY, WHYSIZE, "%s: %s (%u bytes; records of %u)", NAME, why, (unsigned)size, (unsigned)record);
        return -1;
    }
    // The old block is taken before the new one is installed and freed only after, so the state
    // never points at freed bytes.
    void *old = (void *)(events ? SYNC.EVENTBYTES : SYNC.LEVELBYTES[k]);
    if (events)
        SYNC_SetEvents(p, size);
    else
        SYNC_SetLevelTrack(k, p, size);
    SYS_MemFree(&old);
    return 1;
}
