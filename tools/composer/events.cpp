/*
 * Turns the piece's notes into an event table of exactly count entries. Notes are sorted by tick,
 * and whole tracks are dropped in kDropOrder until the kept notes fit. Any shortfall is filled
 * with empty events at the last note's time. events_write stores each event as 8 little-endian
 * bytes.
 */
#include "events.h"

#include <algorithm>
#include <cstdio>

#include "base/file_save.h"

namespace cmp {

namespace {
// Dropped first to last; track 4 (the snare) drives the picture and is kept.
const int kDropOrder[] = {kShaker, kHats, kPercBus, kPerc,  kArpB, kArpA, kBass,
                          kSub,    kPad,  kRiser,   kCrash, kLead, kWub,  kKick};
}  // namespace

EventList events_build(const std::vector<Note> &notes, int count)
{
    EventList out;
    std::vector<Note> sorted(notes);
    // A stable sort keeps notes with the same tick in their input order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Note &a, const Note &b) { return a.tick < b.tick; });
    bool drop[256] = {};
    auto kept = [&] {
        int n = 0;
        for (const Note &x : sorted)
            if (!drop[x.stem] && x.tick >= 0 && x.stem < kEventTracks)
                n++;
        return n;
    };
    for (int t : kDropOrder) {
        // For example, with 500 notes and count 400: dropping the shaker leaves 420, and dropping
        // hats leaves 380, where the loop stops. Notes with a negative tick or a stem of
        // kEventTracks or above never count.
        if (kept() <= count)
            break;
        drop[t] = true;
        out.dropped_tracks.push_back(t);
    }
    int32_t last = 0;
    for (const Note &x : sorted) {
        if (drop[x.stem] || x.tick < 0 || x.stem >= kEventTracks)
            continue;
        // If the notes still exceed count after every listed track is dropped, the latest ones are
        // cut here.
        if ((int)out.events.size() >= count)
            break;
        last = (int32_t)x.tick;
        out.events.push_back({last, 1, x.stem, x.key, x.vel});
    }
    out.notes = (int)out.events.size();
    // Padding events have type 0 and repeat the last time, so times never decrease.
    while ((int)out.events.size() < count)
        out.events.push_back({last, 0, 0, 0, 0});
    return out;
}

bool events_write(const std::string &path, const std::vector<Event> &events)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(events.size() * 8);
    for (const Event &e : events) {
        // Each event is a 4-byte little-endian time followed by type, track, param1 and param2.
        uint32_t t = (uint32_t)e.time;
        for (int k = 0; k < 4; k++)
            bytes.push_back((uint8_t)(t >> (8 * k)));
        bytes.push_back(e.type);
        bytes.push_back(e.track);
        bytes.push_back(e.param1);
        bytes.push_back(e.param2);
    }
    return SYS_FileSave(path.c_str(), bytes.data(), bytes.size()) == 0;
}

}  // namespace cmp
