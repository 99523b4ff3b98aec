/*
 * Builds the plain-text run report. A header gives the master's length, loudness, peak and make-up
 * gain, followed by the event counts and any dropped tracks. A legend of stem columns comes next,
 * then one line per pattern with its loudness, the stems above -45 dBFS and its four chords.
 */
#include "report.h"

#include <cstdio>

namespace cmp {

namespace {

// Names a pattern's arrangement section by range; anything past 37 is the tail.
const char *section_of(int p)
{
    if (p <= 1)
        return "intro";
    if (p <= 5)
        return "portraits";
    if (p <= 9)
        return "full groove";
    if (p <= 13)
        return "build";
    if (p <= 15)
        return "drop";
    if (p <= 19)
        return "main groove";
    if (p <= 23)
        return "walkers";
    if (p <= 25)
        return "breakdown";
    if (p <= 27)
        return "rebuild";
    if (p <= 29)
        return "gated";
    if (p <= 33)
        return "lead";
    if (p <= 37)
        return "outro";
    return "tail";
}

}  // namespace

std::string report_text(const RenderResult &r, const Stereo &master, const MasterStats &st, const EventList &ev)
{
    std::string s;
    char line[512];
    std::snprintf(line, sizeof line,
                  "music: %.3f s, 44100 Hz stereo, integrated %.2f LUFS, sample peak %.2f dBFS, make-up %.2f dB\n",
                  (double)master.size() / kRate, st.lufs, st.peak_db, st.gain_db);
    s += line;
    std::snprintf(line, sizeof line, "events: %d note starts, %d padding records", ev.notes,
                  (int)ev.events.size() - ev.notes);
    s += line;
    if (!ev.dropped_tracks.empty()) {
        s += "; tracks left out:";
        // Track numbers are named through stem_name, which gives "?" outside 0..14.
        for (int t : ev.dropped_tracks) {
            std::snprintf(line, sizeof line, " %d (%s)", t, stem_name(t));
            s += line;
        }
    }
    s += "\n\nstems (column = stem, shown when its RMS over the pattern is above -45 dBFS):\n";
    for (int k = 0; k < kStems; k++) {
        std::snprintf(line, sizeof line, "  %c  %2d  %02d.rms  %s\n", "0123456789ABCDE"[k], k, k + 1, stem_name(k));
        s += line;
    }
    s += "\npat  start    section       LUFS   stems            chords\n";
    for (int p = 0; p <= kPatterns; p++) {
        size_t a = (size_t)row_to_sample(row_at(p, 0));
        // The last pattern runs to the end of the master. Its start at 11 491 200 samples prints
        // as 4:20.57. A full pattern of 302 400 samples gives the meter 68 hops and so 65 blocks.
        size_t b = p == kPatterns ? master.size() : (size_t)row_to_sample(row_at(p + 1, 0));
        double lufs = loudness_lufs(master, a, b);
        char stems[kStems + 1];
        for (int k = 0; k < kStems; k++)
            stems[k] = r.stem_db[(size_t)k][(size_t)p] > -45.0f ? "0123456789ABCDE"[k] : '.';
        stems[kStems] = 0;
        double t = (double)a / kRate;
        std::snprintf(line, sizeof line, "%3d  %2d:%05.2f  %-12s %6.1f   %s  %s %s %s %s\n", p, (int)(t / 60),
                      t - 60 * (int)(t / 60), section_of(p), lufs, stems, score_chord_name(p, 0),
                      score_chord_name(p, 1), score_chord_name(p, 2), score_chord_name(p, 3));
        s += line;
    }
    return s;
}

}  // namespace cmp
