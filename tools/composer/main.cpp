// orv_composer: renders the show's music, its level tracks and its event list from one score.
//   orv_composer OUTDIR [--preview FILE.wav] [--report FILE.txt]
#include <xmmintrin.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/file_save.h"
#include "encode.h"
#include "events.h"
#include "levels.h"
#include "mixer.h"
#include "render.h"
#include "report.h"
#include "score.h"

using namespace cmp;

namespace {

// Loudness target and sample-peak ceiling for master_finish; kQuality goes to the Vorbis encoder.
constexpr double kTargetLufs = -14.0;
constexpr double kCeilingDb = -2.6;  // the encoder overshoots by up to about 1 dB
constexpr float kQuality = 0.4f;

// Prints the message to stderr and returns 1, which main passes back as its exit status.
int fail(const std::string &what)
{
    std::fprintf(stderr, "orv_composer: %s\n", what.c_str());
    return 1;
}

// "cannot write PATH: REASON" of the failed save.
int cannot_write(void)
{
    return fail(std::string("cannot write ") + SYS_FileSaveWhy());
}

}  // namespace

int main(int argc, char **argv)
{
    std::string outdir, preview, report;
    // A flag with no value falls through to the error branch, and so does a second positional
    // argument.
    for (int i = 1; i < argc; i++) {
        if (!std::strcmp(argv[i], "--preview") && i + 1 < argc)
            preview = argv[++i];
        else if (!std::strcmp(argv[i], "--report") && i + 1 < argc)
            report = argv[++i];
        else if (argv[i][0] != '-' && outdir.empty())
            outdir = argv[i];
        else
            return fail(std::string("unknown argument ") + argv[i] +
                        "\nusage: orv_composer OUTDIR [--preview FILE] [--report FILE]");
    }
    if (outdir.empty())
        return fail("usage: orv_composer OUTDIR [--preview FILE] [--report FILE]");
    auto t0 = std::chrono::steady_clock::now();
    // Decaying filter states in silent stretches would otherwise crawl through denormals.
    _mm_setcsr(_mm_getcsr() | 0x8040);

    std::vector<Note> notes = score_build();
    RenderResult r = render_score(notes);
    // The master is a copy because r still goes to the report. Clearing r.mix afterwards frees the
    // unmastered buffer, which the report does not read.
    Stereo master = r.mix;
    MasterStats st = master_finish(master, kTargetLufs, kCeilingDb);
    r.mix = Stereo();

    // Stem k goes to OUTDIR/NN.rms with NN = k + 1, so stem 0 is written as 01.rms.
    for (int k = 0; k < kStems; k++) {
        char name[16];
        std::snprintf(name, sizeof name, "/%02d.rms", k + 1);
        const auto &lv = r.levels[(size_t)k];
        if (!levels_write(outdir + name, lv))
            return cannot_write();
    }
    // The events come from the same sorted notes the audio was rendered from.
    EventList ev = events_build(notes);
    if (!events_write(outdir + "/music.msd", ev.events))
        return cannot_write();
    std::string err;
    if (!encode_vorbis(outdir + "/music.ogg", master, kQuality, err))
        return fail(err);
    if (!preview.empty() && !encode_wav(preview, master))
        return cannot_write();
    // The report text is built even without --report, but it is saved only when a path was given.
    std::string text = report_text(r, master, st, ev);
    if (!report.empty() && SYS_FileSave(report.c_str(), text.data(), text.size()) != 0)
        return cannot_write();

    // The elapsed time covers the whole run from just after argument parsing.
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("orv_composer: %zu notes, %.2f LUFS, peak %.2f dBFS, %.1f s\n", notes.size(), st.lufs, st.peak_db,
                secs);
    return 0;
}
