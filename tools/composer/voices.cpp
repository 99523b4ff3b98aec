/*
 * Renders each note of the score into its stem's stereo buffer by summing samples into it, so
 * overlapping notes mix. voice_render picks a voice by the note's stem (and, for the perc stem,
 * its kind); each voice builds a Writer, which clamps the write length to the buffer, pans and
 * fades the tail, and then runs a per-sample loop of oscillators, filters and envelopes. Voices
 * share no state: every oscillator, filter and noise source is local to one note, and noise is
 * seeded from the note itself. Sustained voices hold for the note's length through asr and then
 * add a fixed release tail.
 */
#include "voices.h"

#include <algorithm>
#include <cmath>

namespace cmp {
namespace {

// Writes a voice's output into the stem with a short fade at the end, so no voice clicks off.
struct Writer {
    Stereo &s;
    int64_t start;
    int64_t count;  // samples this voice may write
    float gl, gr;   // constant-power pan gains
    // Pan runs -1..1 and maps to an angle of 0..pi/2; the sqrt(2) factor makes centre pan give
    // unity on both sides. Example: pan 0.3 gives about 0.74 left and 1.21 right.
    Writer(Stereo &st, int64_t at, int64_t n, float pan) : s(st), start(at)
    {
        // A note that runs past the end of the buffer is cut short, and one that starts at or past
        // the end gets a count of 0 and writes nothing.
        int64_t room = (int64_t)s.size() - at;
        count = std::max<int64_t>(0, std::min(n, room));
        float a = (pan + 1.0f) * 0.25f * kPi;
        gl = std::cos(a) * 1.41421356f;
        gr = std::sin(a) * 1.41421356f;
    }
    float fade(int64_t i) const
    {
        // The last 256 samples ramp linearly down to 1/256 at i = count - 1. A voice shorter than
        // 256 samples fades over its whole length.
        int64_t left = count - i;
        return left < 256 ? (float)left / 256.0f : 1.0f;
    }
    void put(int64_t i, float l, float r)
    {
        float f = fade(i);
        // Adds rather than assigns, so every note on a stem mixes into the same buffer.
        s.l[(size_t)(start + i)] += l * gl * f;
        s.r[(size_t)(start + i)] += r * gr * f;
    }
    void mono(int64_t i, float v) { put(i, v, v); }
};

// exp(-t / tau) by repeated multiplication, instead of a call per sample.
struct Decay {
    float v = 1.0f, k;
    explicit Decay(float tau) : k(decay_coef(tau)) {}
    float next()
    {
        float r = v;
        v *= k;
        return r;
    }
};

// Sample length is the difference of two converted ticks rather than a converted len, so adjacent
// notes meet on the same sample.
int64_t note_start(const Note &n)
{
    return tick_to_sample(n.tick);
}
int64_t note_samples(const Note &n)
{
    return tick_to_sample(n.tick + n.len) - tick_to_sample(n.tick);
}
int64_t secs(float s)
{
    return (int64_t)(s * (float)kRate);
}
float vel_of(const Note &n)
{
    return (float)n.vel / 127.0f;
}
uint32_t seed_of(const Note &n)
{
    // The seed depends only on tick, stem and key, so a note's noise comes out the same on every
    // build.
    return (uint32_t)(n.tick * 2654435761u) ^ ((uint32_t)n.stem << 24) ^ n.key;
}

// Attack / gate / release amplitude for sustained voices.
float asr(int64_t i, int64_t attack, int64_t gate, float release_coef, float &level)
{
    if (i < attack)
        return level = (float)i / (float)attack;
    if (i < gate)
        return level = level < 1.0f ? std::min(1.0f, level + 1.0f / (float)attack) : 1.0f;
    return level *= release_coef;
}

void kick(const Note &n, Stereo &s)
{
    Writer w(s, note_start(n), secs(0.5f), 0.0f);
    Noise nz(seed_of(n));
    OnePole click_hp;
    click_hp.set_lp(1500.0f);
    float ph = 0, v = vel_of(n);
    for (int64_t i = 0; i < w.count; i++) {
        float t = (float)i * kInvRate;
        // The pitch sweep starts at 570 Hz at t = 0 and falls toward 45 Hz, with a fast 4 ms click
        // drop and a slower 35 ms body drop.
        float hz = 45.0f + 105.0f * std::exp(-t / 0.035f) + 420.0f * std::exp(-t / 0.004f);
        ph += hz * kInvRate;
        // loudest in its first 20 ms, so the level track peaks right on the hit
        float amp = (0.3f * std::exp(-t / 0.22f) + 0.7f * std::exp(-t / 0.035f)) * std::min(1.0f, t / 0.0015f + 0.2f);
        float body = soft_clip(1.4f * std::sin(kTwoPi * ph) * amp) * 1.1f;
        float click = click_hp.hp(nz.next()) * std::exp(-t / 0.003f) * 0.5f;
        w.mono(i, (body + click) * v);
    }
}

void snare(const Note &n, Stereo &s)
{
    float v = vel_of(n);
    bool full = n.kind == kSnareFull, ghost = n.kind == kSnareGhost;
    float body_t = full ? 0.1f : 0.05f, noise_t = full ? 0.17f : ghost ? 0.05f : 0.08f;
    // Only rolls are pitched up, by loud velocity. Example: vel 120 gives 1 + 30/120 = 1.25, so a
    // 231 Hz body.
    float pitch = 1.0f + (n.kind == kSnareRoll ? std::max(0, n.vel - 90) / 120.0f : 0.0f);
    Writer w(s, note_start(n), secs(full ? 0.6f : 0.3f), 0.0f);
    // Independent left and right noise give the snare width, while the centre noise c is shared
    // with the clap filter.
    Noise nc(seed_of(n)), nl(seed_of(n) ^ 0xABCDu), nr(seed_of(n) ^ 0x1357u);
    Svf hp_c, hp_l, hp_r, clap;
    hp_c.set(1400.0f, 0.1f);
    hp_l.set(2000.0f, 0.1f);
    hp_r.set(2000.0f, 0.1f);
    clap.set(1250.0f, 0.45f);
    Sine t1, t2;
    for (int64_t i = 0; i < w.count; i++) {
        float t = (float)i * kInvRate;
        float f = 185.0f * pitch * (1.0f + 0.4f * std::exp(-t / 0.015f));
        float tone = (t1.next(f) * 0.8f + t2.next(f * 1.78f) * 0.35f) * std::exp(-t / body_t);
        float c = nc.next();
        hp_c.run(c);
        hp_l.run(nl.next());
        hp_r.run(nr.next());
        float ne = std::exp(-t / noise_t);
        float l = tone + (hp_c.hp * 0.6f + hp_l.hp * 0.35f) * ne;
        float r = tone + (hp_c.hp * 0.6f + hp_r.hp * 0.35f) * ne;
        if (full) {  // hand clap layered on the snare: three quick bursts and a tail
            clap.run(c);
            float burst = 0.0f;
            for (int k = 0; k < 3; k++) {
                // Bursts start at 0, 11 and 22 ms, each gated to 11 ms. The tail begins where the
                // third burst starts.
                float tk = t - 0.011f * (float)k;
                if (tk >= 0)
                    burst += std::exp(-tk / 0.005f) * (tk < 0.011f ? 1.0f : 0.0f);
            }
            float tail = t > 0.022f ? std::exp(-(t - 0.022f) / 0.14f) : 0.0f;
            float cl = clap.bp * (burst + tail) * 1.6f;
            l += cl * 1.1f;
            r += cl * 0.9f;
        }
        w.put(i, soft_clip(l * 0.9f * v), soft_clip(r * 0.9f * v));
    }
}

// Six detuned square partials: the metallic core of hats and cymbals.
struct Metal {
    // Staggered start phases keep the six squares from switching together on the first sample.
    float ph[6] = {0, 0.13f, 0.37f, 0.51f, 0.71f, 0.89f};
    float hz[6];
    explicit Metal(float scale)
    {
        const float base[6] = {205.3f, 304.4f, 369.6f, 522.7f, 540.0f, 800.0f};
        for (int k = 0; k < 6; k++)
            hz[k] = base[k] * scale;
    }
    float next()
    {
        float v = 0;
        for (int k = 0; k < 6; k++) {
            ph[k] += hz[k] * kInvRate;
            if (ph[k] >= 1.0f)
                ph[k] -= 1.0f;
            v += ph[k] < 0.5f ? 1.0f : -1.0f;
        }
        // Dividing by 6 keeps the sum of the six ±1 squares within -1..1.
        return v * (1.0f / 6.0f);
    }
};

void hat(const Note &n, Stereo &s)
{
    bool open = n.kind == kHatOpen;
    float decay = open ? 0.16f : 0.03f;
    Writer w(s, note_start(n), secs(open ? 0.5f : 0.12f), 0.3f);
    Noise nz(seed_of(n));
    Metal m(1.7f);
    Svf hp, bp;
    hp.set(7200.0f, 0.2f);
    bp.set(10500.0f, 0.3f);
    Decay env(decay);
    float v = vel_of(n);
    for (int64_t i = 0; i < w.count; i++) {
        float x = m.next() * 0.6f + nz.next() * 0.5f;
        hp.run(x);
        bp.run(hp.hp);
        float y = (bp.bp * 0.7f + hp.hp * 0.5f) * env.next() * v;
        w.mono(i, y * 0.8f);
    }
}

void shaker(const Note &n, Stereo &s)
{
    Writer w(s, note_start(n), secs(0.12f), -0.45f);
    Noise nz(seed_of(n));
    Svf bp;
    bp.set(7500.0f, 0.35f);
    float v = vel_of(n);
    for (int64_t i = 0; i < w.count; i++) {
        float t = (float)i * kInvRate;
        bp.run(nz.next());
        float env = std::min(1.0f, t / 0.006f) * std::exp(-std::max(0.0f, t - 0.006f) / 0.035f);
        w.mono(i, bp.bp * env * v * 1.2f);
    }
}

void tom(const Note &n, Stereo &s)
{
    static const float base[3] = {92.0f, 128.0f, 176.0f};
    static const float pans[3] = {0.45f, 0.0f, -0.45f};
    // The index is clamped to 2 so that any kind above kTomHigh stays inside the tables.
    int k = std::min<int>(n.kind, 2);
    Writer w(s, note_start(n), secs(0.6f), pans[k]);
    Noise nz(seed_of(n));
    Svf bp;
    bp.set(2200.0f, 0.2f);
    float ph = 0, v = vel_of(n);
    for (int64_t i = 0; i < w.count; i++) {
        float t = (float)i * kInvRate;
        float hz = base[k] * (1.0f + 0.7f * std::exp(-t / 0.035f));
        ph += hz * kInvRate;
        bp.run(nz.next());
        float y = std::sin(kTwoPi * ph) * std::exp(-t / 0.3f) + bp.bp * std::exp(-t / 0.02f) * 0.5f;
        w.mono(i, soft_clip(y * 1.3f) * v);
    }
}

void clap_stutter(const Note &n, Stereo &s)
{
    // Lasts exactly the note's own length, so the score sets the spacing of the stutter.
    Writer w(s, note_start(n), note_samples(n), 0.0f);
    Noise nz(seed_of(n));
    Svf bp;
    // Brighter with velocity: vel 100 centres the band at 2300 Hz.
    bp.set(1500.0f + 8.0f * (float)n.vel, 0.4f);
    float v = vel_of(n);
    for (int64_t i = 0; i < w.count; i++) {
        float t = (float)i * kInvRate;
        bp.run(nz.next());
        w.mono(i, bp.bp * std::exp(-t / 0.025f) * v * 2.0f);
    }
}

void conga(const Note &n, Stereo &s)
{
    float v = vel_of(n);
    if (n.kind == kRim) {
        Writer w(s, note_start(n), secs(0.12f), 0.15f);
        Noise nz(seed_of(n));
        Svf bp;
        bp.set(1800.0f, 0.6f);
        Sine a, b;
        for (int64_t i = 0; i < w.count; i++) {
            float t = (float)i * kInvRate;
            bp.run(nz.next());
            float y = (a.next(1710.0f) * 0.5f + b.next(820.0f) * 0.6f + bp.bp * 0.8f) * std::exp(-t / 0.022f);
            w.mono(i, y * v * 0.9f);
        }
        // The rim shot returns here, so the conga body below only runs for the low and high kinds.
        return;
    }
    bool high = n.kind == kCongaHigh;
    Writer w(s, note_start(n), secs(0.35f), high ? 0.4f : -0.35f);
    Noise nz(seed_of(n));
    Svf bp;
    bp.set(3000.0f, 0.3f);
    float f0 = high ? 330.0f : 225.0f, ph = 0;
    for (int64_t i = 0; i < w.count; i++) {
        float t = (float)i * kInvRate;
        ph += f0 * (1.0f + 0.25f * std::exp(-t / 0.012f)) * kInvRate;
        bp.run(nz.next());
        float y = std::sin(kTwoPi * ph) * std::exp(-t / (high ? 0.11f : 0.16f)) + bp.bp * std::exp(-t / 0.006f) * 0.6f;
        w.mono(i, y * v);
    }
}

void crash(const Note &n, Stereo &s)
{
    bool impact = n.kind == kImpact;
    float ring = impact ? 2.2f : 1.5f;
    // The ring is capped both by the note length and by a fixed maximum, so a crash cut short by
    // the next note stops at its tail fade.
    Writer w(s, note_start(n), std::min(note_samples(n), secs(impact ? 3.6f : 2.6f)), 0.0f);
    Noise nl(seed_of(n)), nr(seed_of(n) ^ 0x9E37u), nb(seed_of(n) ^ 0x7F4Au);
    Metal m(2.3f), m2(2.9f);
    Svf hl, hr, boom_lp;
    hl.set(4500.0f, 0.2f);
    hr.set(4700.0f, 0.2f);
    float v = vel_of(n), ph = 0;
    for (int64_t i = 0; i < w.count; i++) {
        float t = (float)i * kInvRate;
        float met = m.next() * 0.35f, met2 = m2.next() * 0.35f;
        hl.run(nl.next() * 0.7f + met);
        hr.run(nr.next() * 0.7f + met2);
        float env = std::min(1.0f, t / 0.001f) * (0.65f * std::exp(-t / ring) + 0.35f * std::exp(-t / 0.12f));
        float l = hl.hp * env * 0.7f, r = hr.hp * env * 0.7f;
        if (impact) {  // a falling sub boom and a whoosh under the cymbal
            // The boom falls from 118 Hz toward 28 Hz, and the whoosh cutoff below closes from
            // 7200 Hz toward 200 Hz.
            float hz = 28.0f + 90.0f * std::exp(-t / 0.12f);
            ph += hz * kInvRate;
            float boom = soft_clip(2.0f * std::sin(kTwoPi * ph) * std::exp(-t / 0.7f)) * 0.9f;
            boom_lp.set(200.0f + 7000.0f * std::exp(-t / 0.15f), 0.2f);
            boom_lp.run(nb.next());
            float whoosh = boom_lp.lp * std::exp(-t / 0.5f) * 0.5f;
            l += boom + whoosh;
            r += boom + whoosh;
        }
        w.put(i, l * v, r * v);
    }
}

void riser(const Note &n, Stereo &s)
{
    int64_t len = note_samples(n);
    Writer w(s, note_start(n), len, 0.0f);
    Noise nl(seed_of(n)), nr(seed_of(n) ^ 0x5151u);
    Svf bl, br, sl;
    Saw saw;
    float v = vel_of(n), f0 = midi_hz((float)n.key - 12.0f);
    for (int64_t i = 0; i < w.count; i++) {
        // x goes from 0 to 1 across the note's full length. If the Writer clamps the count, x
        // never reaches 1. A zero-length note has a count of 0, so this division never runs.
        float x = (float)i / (float)len;
        if ((i & 7) == 0) {
            // The squared sweep stays low for most of the rise, going from 250 Hz at x = 0 to
            // about 9.2 kHz at x = 1.
            float cut = 250.0f * std::exp2(5.2f * x * x);
            bl.set(cut, 0.55f);
            br.set(cut * 1.06f, 0.55f);
            sl.set(400.0f + 5000.0f * x, 0.3f);
        }
        bl.run(nl.next());
        br.run(nr.next());
        // The saw starts an octave below the key and rises two octaves, ending an octave above it.
        sl.run(saw.next(f0 * std::exp2(2.0f * x)));
        // Silent at the start and reaching full velocity only at the end of the note.
        float amp = std::pow(x, 1.6f) * v;
        float tone = sl.lp * 0.25f;
        w.put(i, (bl.bp * 1.3f + tone) * amp, (br.bp * 1.3f + tone) * amp);
    }
}

void bass(const Note &n, Stereo &s)
{
    int64_t gate = note_samples(n);
    // The Writer runs 30 ms past the gate so the release has room. The Writer's fade then covers
    // its last 256 samples.
    Writer w(s, note_start(n), gate + secs(0.03f), 0.0f);
    Saw a, b;
    Svf f;
    float hz = midi_hz(n.key), v = vel_of(n), level = 0, rel = decay_coef(0.008f);
    for (int64_t i = 0; i < w.count; i++) {
        float t = (float)i * kInvRate;
        // The filter is retuned only every 4th sample to save work, with a 90 ms pluck on the
        // cutoff scaled by velocity.
        if ((i & 3) == 0)
            f.set(160.0f + 2600.0f * v * std::exp(-t / 0.09f), 0.4f);
        f.run(a.next(hz) * 0.6f + b.next(hz * 1.006f) * 0.6f);
        float amp = asr(i, 60, gate, rel, level);
        w.mono(i, soft_clip(f.lp * 1.6f) * amp * 0.85f);
    }
}

void sub(const Note &n, Stereo &s)
{
    int64_t gate = note_samples(n);
    Writer w(s, note_start(n), gate + secs(0.06f), 0.0f);
    Sine o;
    float hz = midi_hz(n.key), v = vel_of(n), level = 0, rel = decay_coef(0.015f);
    for (int64_t i = 0; i < w.count; i++) {
        float x = o.next(hz);
        float amp = asr(i, 200, gate, rel, level);
        // The squared term adds a second harmonic. sin² averages 0.5, so the -0.06 cancels its DC
        // offset of 0.12 * 0.5.
        w.mono(i, (x + 0.12f * x * x - 0.06f) * amp * v * 0.9f);
    }
}

void pad(const Note &n, Stereo &s)
{
    bool swell = n.kind == 1;
    int64_t gate = note_samples(n);
    float release = swell ? 1.3f : 0.7f;
    // The tail after the gate is three release time constants, about 5% of the level, before the
    // Writer's fade.
    Writer w(s, note_start(n), gate + secs(release * 3.0f), 0.0f);
    Saw a, b, c;
    a.phase = 0.1f;
    b.phase = 0.6f;
    c.phase = 0.35f;
    Svf fl, fr;
    float hz = midi_hz(n.key), v = vel_of(n), level = 0, rel = decay_coef(release);
    int64_t attack = secs(swell ? 1.8f : 0.25f);
    // Each key gets one of seven LFO start phases, so notes of one chord don't sweep in step.
    float lfo_ph = (float)(n.key % 7) / 7.0f;
    for (int64_t i = 0; i < w.count; i++) {
        float t = (float)i * kInvRate;
        if ((i & 15) == 0) {
            float lfo = std::sin(kTwoPi * (lfo_ph + 0.13f * t));
            // In a swell the cutoff follows the envelope, from 500 Hz at silence to 2100 Hz at
            // full level, plus ±350 Hz of slow LFO.
            float cut = (swell ? 500.0f + 1600.0f * level : 1100.0f) + 350.0f * lfo;
            fl.set(cut, 0.2f);
            fr.set(cut * 1.04f, 0.2f);
        }
        // The two detuned saws go one to each side, and the centre saw is shared by both.
        float sa = a.next(hz * 0.9948f), sb = b.next(hz * 1.0052f), sc = c.next(hz);
        fl.run(sa + sc * 0.5f);
        fr.run(sb + sc * 0.5f);
        float amp = asr(i, attack, gate, rel, level);
        w.put(i, fl.lp * amp * v * 0.35f, fr.lp * amp * v * 0.35f);
    }
}

void pluck(const Note &n, Stereo &s)
{
    int64_t gate = note_samples(n);
    Writer w(s, note_start(n), gate + secs(0.35f), 0.0f);
    Saw a;
    Square q;
    Svf f;
    float hz = midi_hz(n.key), v = vel_of(n);
    Decay d_amp(0.22f);
    for (int64_t i = 0; i < w.count; i++) {
        float t = (float)i * kInvRate;
        if ((i & 3) == 0)
            f.set(350.0f + 5200.0f * v * std::exp(-t / 0.06f), 0.5f);
        f.run(a.next(hz) * 0.55f + q.next(hz * 1.003f, 0.3f) * 0.45f);
        // The amplitude is not gated by the note length: it decays from onset with a 0.22 s
        // constant, and the Writer stops 0.35 s after the gate.
        float amp = std::min(1.0f, t / 0.002f) * d_amp.next();
        w.mono(i, f.lp * amp * v * 0.7f);
    }
}

void bell(const Note &n, Stereo &s)
{
    // Spreads keys across five pan positions from -0.5 to 0.5 by key modulo 5.
    float pan = (float)((n.key % 5) - 2) * 0.25f;
    Writer w(s, note_start(n), secs(1.4f), pan);
    Sine car, mod, mod2;
    Decay d_idx(0.2f), d_mod2(0.5f), d_amp(0.55f);
    float hz = midi_hz(n.key), v = vel_of(n);
    for (int64_t i = 0; i < w.count; i++) {
        float t = (float)i * kInvRate;
        // The modulation index starts at 2.5 and settles to 0.3, so the bell is bright at the
        // strike and pure as it rings.
        float idx = 2.2f * d_idx.next() + 0.3f;
        float m = mod.next(hz * 3.5f) * idx + mod2.next(hz * 2.0f) * 0.6f * d_mod2.next();
        car.phase += m * 0.02f;  // phase modulation
        // The offset per sample is at most about 0.062, since |m| <= 3.1, so one wrap in each
        // direction keeps the phase in 0..1.
        if (car.phase < 0)
            car.phase += 1.0f;
        if (car.phase >= 1.0f)
            car.phase -= 1.0f;
        float y = car.next(hz) * std::min(1.0f, t / 0.002f) * d_amp.next();
        w.mono(i, y * v * 0.45f);
    }
}

void lead(const Note &n, Stereo &s)
{
    int64_t gate = note_samples(n);
    Writer w(s, note_start(n), gate + secs(0.4f), 0.0f);
    Saw a, b, c;
    b.phase = 0.33f;
    c.phase = 0.66f;
    Square sq;
    Svf fl, fr;
    float v = vel_of(n), level = 0, rel = decay_coef(0.09f);
    float key = (float)n.key;
    for (int64_t i = 0; i < w.count; i++) {
        float t = (float)i * kInvRate;
        // Starts glide semitones away from the key and settles on it within about 0.1 s. Example:
        // a glide of -2 starts a whole tone below.
        float glide = n.glide ? (float)n.glide * std::exp(-t / 0.025f) : 0.0f;
        // A 0.22-semitone vibrato at 5.3 Hz fades in between 0.2 s and 0.5 s, so short notes stay
        // steady.
        float vib = 0.22f * std::min(1.0f, std::max(0.0f, t - 0.2f) / 0.3f) * std::sin(kTwoPi * 5.3f * t);
        float hz = midi_hz(key + glide + vib);
        if ((i & 7) == 0) {
            float cut = 900.0f + 3800.0f * std::exp(-t / 0.18f) + 900.0f;
            fl.set(cut, 0.35f);
            fr.set(cut, 0.35f);
        }
        float sub_osc = sq.next(hz * 0.5f) * 0.3f;
        float sa = a.next(hz * 0.993f), sb = b.next(hz * 1.007f), sc = c.next(hz);
        fl.run(sa + sc * 0.6f + sub_osc);
        fr.run(sb + sc * 0.6f + sub_osc);
        float amp = asr(i, 300, gate, rel, level);
        w.put(i, fl.lp * amp * v * 0.5f, fr.lp * amp * v * 0.5f);
    }
}

// The wobble: saws through a resonant low-pass swept by a tempo-synced LFO. The gate closes early so
// every stab is separated from the next by a short silence.
void wub(const Note &n, Stereo &s)
{
    // kind carries the note's width here, and it picks 1, 2 or 4 LFO cycles per stab.
    int width = std::max<int>(1, n.kind);
    int64_t len = note_samples(n);
    // The gate closes 75 ms before the note ends and the Writer stops 15 ms after the gate,
    // leaving 60 ms of silence. A note shorter than 75 ms writes nothing.
    int64_t gate = len - secs(0.075f);
    Writer w(s, note_start(n), gate + secs(0.015f), 0.0f);
    Saw a, b;
    Square q;
    Sine sb;
    Svf fl, fr;
    Noise nz(seed_of(n));
    Svf hiss;
    hiss.set(5000.0f, 0.1f);
    float cycles = width >= 8 ? 4.0f : width >= 4 ? 2.0f : 1.0f;
    float hz = midi_hz(n.key), v = vel_of(n), level = 0, rel = decay_coef(0.005f);
    for (int64_t i = 0; i < w.count; i++) {
        float t = (float)i * kInvRate;
        float x = (float)i / (float)gate;
        if ((i & 3) == 0) {
            // The cosine starts at 1, so each stab opens at about 110 * 2^5.6 ≈ 5.3 kHz plus a 3.5
            // kHz transient, then closes to 110 Hz mid-cycle.
            float lfo = 0.5f + 0.5f * std::cos(kTwoPi * cycles * x);
            float cut = 110.0f * std::exp2(5.6f * lfo) + 3500.0f * std::exp(-t / 0.025f);
            fl.set(cut, 0.78f);
            fr.set(cut * 1.02f, 0.78f);
        }
        float sq = q.next(hz * 0.5f, 0.5f) * 0.5f;
        fl.run(a.next(hz) * 0.7f + sq);
        fr.run(b.next(hz * 1.008f) * 0.7f + sq);
        hiss.run(nz.next());
        // A 12 ms burst of high-passed noise marks the attack of each stab.
        float acc = hiss.hp * std::exp(-t / 0.012f) * 0.6f;
        float subw = sb.next(hz * 0.5f) * 0.55f;
        float amp = asr(i, 90, gate, rel, level) * v;
        w.put(i, (soft_clip(fl.lp * 2.2f) * 0.7f + subw + acc) * amp,
              (soft_clip(fr.lp * 2.2f) * 0.7f + subw + acc) * amp);
    }
}

}  // namespace

// Stems that match no case render nothing. The perc stem splits by kind: stutter claps go to
// clap_stutter and every other kind goes to tom.
void voice_render(const Note &n, Stereo &stem)
{
    switch (n.stem) {
    case kArpA: pluck(n, stem); break;
    case kBass: bass(n, stem); break;
    case kPad: pad(n, stem); break;
    case kArpB: bell(n, stem); break;
    case kSnare: snare(n, stem); break;
    case kWub: wub(n, stem); break;
    case kHats: hat(n, stem); break;
    case kRiser: riser(n, stem); break;
    case kSub: sub(n, stem); break;
    case kLead: lead(n, stem); break;
    case kKick: kick(n, stem); break;
    case kPerc: n.kind == kClapStutter ? clap_stutter(n, stem) : tom(n, stem); break;
    case kCrash: crash(n, stem); break;
    case kPercBus: conga(n, stem); break;
    case kShaker: shaker(n, stem); break;
    default: break;
    }
}

}  // namespace cmp
