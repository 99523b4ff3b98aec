/*
 * Renders all notes into the full-length mix one stem at a time. Each stem's notes are voiced into
 * a buffer and processed by its row of kMix. The stem is then measured for its level track and
 * per-pattern RMS, and summed into the mix and the shared reverb send. The reverb and a closing
 * fade run last, on the summed mix.
 */
#include "render.h"

#include <algorithm>
#include <cmath>

#include "fx.h"
#include "levels.h"
#include "voices.h"

namespace cmp {

namespace {

struct StemMix {
    const char *name;
    float gain_db;
    float highpass;   // Hz, 0 = none
    float duck;       // sidechain depth from the kick
    float delay_wet;  // ping-pong delay
    int delay_rows;
    float delay_fb;
    float chorus;
    float reverb;  // send to the shared reverb
};

// Row k configures stem k, so the rows must follow the stem numbering used by the score. A delay
// of 3 rows is 14175 samples, a dotted eighth.
const StemMix kMix[kStems] = {
    {"arp A / pluck", -11.0f, 160.0f, 0.45f, 0.35f, 3, 0.42f, 0.0f, 0.30f},
    {"bass", -8.0f, 35.0f, 0.55f, 0.0f, 0, 0.0f, 0.0f, 0.0f},
    {"pad", -9.0f, 130.0f, 0.6f, 0.0f, 0, 0.0f, 0.45f, 0.45f},
    {"arp B / bells", -13.0f, 220.0f, 0.3f, 0.3f, 2, 0.38f, 0.0f, 0.45f},
    {"snare / clap", -6.5f, 110.0f, 0.0f, 0.0f, 0, 0.0f, 0.0f, 0.22f},
    {"wub bass", -4.5f, 28.0f, 0.0f, 0.0f, 0, 0.0f, 0.0f, 0.04f},
    {"hats", -15.0f, 500.0f, 0.0f, 0.0f, 0, 0.0f, 0.0f, 0.08f},
    {"riser", -13.0f, 180.0f, 0.0f, 0.0f, 0, 0.0f, 0.0f, 0.35f},
    {"sub", -9.0f, 25.0f, 0.75f, 0.0f, 0, 0.0f, 0.0f, 0.0f},
    {"lead", -10.0f, 150.0f, 0.2f, 0.28f, 3, 0.35f, 0.15f, 0.35f},
    {"kick", -3.5f, 25.0f, 0.0f, 0.0f, 0, 0.0f, 0.0f, 0.0f},
    {"perc / toms", -10.0f, 60.0f, 0.0f, 0.0f, 0, 0.0f, 0.0f, 0.25f},
    {"crash / impacts", -9.0f, 25.0f, 0.0f, 0.0f, 0, 0.0f, 0.0f, 0.25f},
    {"percussion", -12.0f, 120.0f, 0.2f, 0.12f, 3, 0.25f, 0.0f, 0.18f},
    {"shaker", -17.0f, 600.0f, 0.0f, 0.0f, 0, 0.0f, 0.0f, 0.10f},
};

const char kGate[] = "x.xx.x.xx.xx.x.x";

// The steps run in this order: high-pass, the pad's gate over patterns 28 and 29, chorus, delay,
// kick ducking, then the stem gain. The level tracks and the reverb send therefore both see the
// gained signal.
void apply_stem_fx(int k, Stereo &s, const std::vector<float> &duck)
{
    const StemMix &m = kMix[k];
    if (m.highpass > 0)
        fx_highpass(s, m.highpass);
    if (k == kPad)
        fx_gate(s, row_to_sample(row_at(28, 0)), row_to_sample(row_at(30, 0)), kGate);
    if (m.chorus > 0)
        fx_chorus(s, m.chorus);
    if (m.delay_wet > 0)
        fx_pingpong(s, m.delay_rows * kSixteenth, m.delay_fb, m.delay_wet);
    if (m.duck > 0)
        fx_duck(s, duck, m.duck);
    float g = db_gain(m.gain_db);
    for (size_t i = 0; i < s.size(); i++)
        s.l[i] *= g, s.r[i] *= g;
}

// Mean of both channels' squares over [from, to). An empty or silent range gives -200.
float rms_db(const Stereo &s, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; i++)
        sum += 0.5 * ((double)s.l[i] * s.l[i] + (double)s.r[i] * s.r[i]);
    double ms = sum / (double)std::max<size_t>(1, to - from);
    return ms > 0 ? (float)(10.0 * std::log10(ms)) : -200.0f;
}

}  // namespace

const char *stem_name(int stem)
{
    return stem >= 0 && stem < kStems ? kMix[stem].name : "?";
}

RenderResult render_score(const std::vector<Note> &notes)
{
    RenderResult out;
    // n is 11 686 500 samples and blocks is 26 500. The kick note starts become the trigger
    // samples of one duck envelope, shared by every ducked stem.
    const size_t n = (size_t)kLength;
    const size_t blocks = n / kBlock;
    out.mix.resize(n);
    std::vector<float> send(n, 0.0f);
    std::vector<int64_t> kicks;
    for (const Note &x : notes)
        if (x.stem == kKick)
            kicks.push_back(tick_to_sample(x.tick));
    std::vector<float> duck = fx_duck_envelope(kicks, n);

    Stereo stem;
    for (int k = 0; k < kStems; k++) {
        stem.resize(n);
        for (const Note &x : notes)
            if (x.stem == k)
                voice_render(x, stem);
        apply_stem_fx(k, stem, duck);
        out.levels.push_back(levels_quantise(levels_rms(stem, blocks)));
        // The last pattern is cut at the buffer end: pattern 38 covers samples 11 491 200 to 11
        // 686 500, about 4.4 s instead of the full 6.9 s.
        for (int p = 0; p <= kPatterns; p++) {
            size_t a = (size_t)row_to_sample(row_at(p, 0));
            size_t b = std::min(n, (size_t)row_to_sample(row_at(p + 1, 0)));
            out.stem_db[(size_t)k][(size_t)p] = rms_db(stem, a, b);
        }
        float r = kMix[k].reverb;
        for (size_t i = 0; i < n; i++) {
            out.mix.l[i] += stem.l[i];
            out.mix.r[i] += stem.r[i];
            send[i] += (stem.l[i] + stem.r[i]) * r;
        }
    }
    fx_reverb(send, out.mix, 1.0f);
    // the tail closes to silence before the file ends
    const size_t fade_from = (size_t)(263.0 * kRate), fade_to = (size_t)(263.9 * kRate);
    for (size_t i = fade_from; i < n; i++) {
        float g =
            i >= fade_to ? 0.0f : 0.5f + 0.5f * std::cos(kPi * (float)(i - fade_from) / (float)(fade_to - fade_from));
        out.mix.l[i] *= g;
        out.mix.r[i] *= g;
    }
    return out;
}

}  // namespace cmp
