// orv_composer: renders the show's music, its level tracks and its event list from one score.
//   orv_composer OUTDIR [--preview FILE.wav] [--report FILE.txt]
#include <xmmintrin.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "encode.h"
#include "events.h"
#include "levels.h"
#include "mixer.h"
#include "render.h"
#include "report.h"
#include "score.h"

using namespace cmp;

namespace {

constexpr double kTargetLufs = -14.0;
constexpr double kCeilingDb = -2.6;  // the encoder overshoots by up to about 1 dB
constexpr float kQuality = 0.4f;

// Writes through a temporary name so an interrupted run never leaves a half file behind.
template <class F>
bool write_atomic(const std::string &path, F &&writer)
{
    std::string tmp = path + ".tmp";
    if (!writer(tmp)) {
        std::remove(tmp.c_str());
        return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

bool write_text(const std::string &path, const std::string &text)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

int fail(const std::string &what)
{
    std::fprintf(stderr, "orv_composer: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char **argv)
{
    std::string outdir, preview, report;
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
    Stereo master = r.mix;
    MasterStats st = master_finish(master, kTargetLufs, kCeilingDb);
    r.mix = Stereo();

    for (int k = 0; k < kStems; k++) {
        char name[16];
        std::snprintf(name, sizeof name, "/%02d.rms", k + 1);
        const auto &lv = r.levels[(size_t)k];
        if (!write_atomic(outdir + name, [&](const std::string &p) { return levels_write(p, lv); }))
            return fail(std::string("cannot write ") + outdir + name);
    }
    EventList ev = events_build(notes);
    if (!write_atomic(outdir + "/music.msd", [&](const std::string &p) { return events_write(p, ev.events); }))
        return fail("cannot write " + outdir + "/music.msd");
    std::string err;
    if (!write_atomic(outdir + "/music.ogg",
                      [&](const std::string &p) { return encode_vorbis(p, master, kQuality, err); }))
        return fail(err.empty() ? "cannot write " + outdir + "/music.ogg" : err);
    if (!preview.empty() && !write_atomic(preview, [&](const std::string &p) { return encode_wav(p, master); }))
        return fail("cannot write " + preview);
    std::string text = report_text(r, master, st, ev);
    if (!report.empty() && !write_atomic(report, [&](const std::string &p) { return write_text(p, text); }))
        return fail("cannot write " + report);

    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("orv_composer: %zu notes, %.2f LUFS, peak %.2f dBFS, %.1f s\n", notes.size(), st.lufs, st.peak_db,
                secs);
    return 0;
}
