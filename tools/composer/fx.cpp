/*
 * Whole-buffer effects that process a stem or the mix in place. Each call starts from zeroed delay
 * lines and filter states, so no call carries state into the next. fx_tap is the fractional ring
 * read behind the chorus, and fx_duck_envelope builds the curve that fx_duck applies.
 */
#include "fx.h"

#include <algorithm>
#include <cmath>

namespace cmp {

// Both lines are `delay` samples long, so delay must be at least 1. The input enters only the left
// line; its output feeds the right line, and the right line feeds back into the left. Echoes
// therefore alternate sides at multiples of delay, each passing through a one-pole low-pass set to
// 4200.
void fx_pingpong(Stereo &s, int delay, float feedback, float wet)
{
    std::vector<float> dl((size_t)delay, 0.0f), dr((size_t)delay, 0.0f);
    OnePole tone_l, tone_r;
    tone_l.set_lp(4200.0f);
    tone_r.set_lp(4200.0f);
    size_t idx = 0, n = s.size();
    for (size_t i = 0; i < n; i++) {
        float yl = dl[idx], yr = dr[idx];
        float in = (s.l[i] + s.r[i]) * 0.5f;
        dl[idx] = tone_l.lp(in + yr * feedback);
        dr[idx] = tone_r.lp(yl * feedback);
        s.l[i] += yl * wet;
        s.r[i] += yr * wet;
        if (++idx == (size_t)delay)
            idx = 0;
    }
}

// Example: w = 5 and d = 2.25 give pos 2.75, i0 = 2 and f = 0.75, so the result is b[2] + 0.75 *
// (b[3] - b[2]).
float fx_tap(const std::vector<float> &b, size_t w, float d)
{
    const size_t cap = b.size();
    float pos = (float)w - d;
    while (pos < 0)
        pos += (float)cap;
    size_t i0 = (size_t)pos;
    float f = pos - (float)i0;
    // A tiny negative position rounds up to exactly cap above, which is position 0 of the ring.
    i0 %= cap;
    size_t i1 = (i0 + 1) % cap;
    return b[i0] + (b[i1] - b[i0]) * f;
}

void fx_chorus(Stereo &s, float wet)
{
    const size_t cap = 2048;
    std::vector<float> bl(cap, 0.0f), br(cap, 0.0f);
    size_t n = s.size(), w = 0;
    float ph = 0.0f;
    // The delay swings between about 331 and 639 samples, inside the 2048-sample ring. Each sample
    // is written at w before the taps read behind it.
    const float base = 0.011f * kRate, depth = 0.0035f * kRate;
    for (size_t i = 0; i < n; i++) {
        bl[w] = s.l[i];
        br[w] = s.r[i];
        ph += 0.27f * kInvRate;
        if (ph >= 1.0f)
            ph -= 1.0f;
        float m = std::sin(kTwoPi * ph);
        float dl = base + depth * m, dr = base - depth * m;
        float wl = fx_tap(br, w, dl), wr = fx_tap(bl, w, dr);  // cross-fed for a wider image
        s.l[i] += wl * wet;
        s.r[i] += wr * wet;
        w = (w + 1) % cap;
    }
}

void fx_highpass(Stereo &s, float hz)
{
    Svf a, b;
    a.set(hz, 0.3f);
    b.set(hz, 0.3f);
    for (size_t i = 0; i < s.size(); i++) {
        a.run(s.l[i]);
        b.run(s.r[i]);
        s.l[i] = a.hp;
        s.r[i] = b.hp;
    }
}

void fx_duck(Stereo &s, const std::vector<float> &env, float depth)
{
    size_t n = std::min(s.size(), env.size());
    for (size_t i = 0; i < n; i++) {
        float g = 1.0f - depth * env[i];
        s.l[i] *= g;
        s.r[i] *= g;
    }
}

// Each trigger ramps from 0 to 1 over 176 samples, then decays by rel per sample until it falls
// below 1e-3 or the buffer ends. Overlapping triggers take the maximum, so the envelope stays
// within [0, 1]. Triggers outside the buffer are skipped.
std::vector<float> fx_duck_envelope(const std::vector<int64_t> &triggers, size_t length)
{
    std::vector<float> env(length, 0.0f);
    const int64_t attack = (int64_t)(0.004f * kRate);
    const float rel = decay_coef(0.09f);
    for (int64_t t : triggers) {
        if (t < 0 || (size_t)t >= length)
            continue;
        float v = 1.0f;
        for (int64_t i = 0; (size_t)(t + i) < length && v > 1e-3f; i++) {
            float a = i < attack ? (float)i / (float)attack : 1.0f;
            float e = a * v;
            float &d = env[(size_t)(t + i)];
            d = std::max(d, e);
            if (i >= attack)
                v *= rel;
        }
    }
    return env;
}

// Rows count from `from`. A row is open only for its first 3543 samples (three quarters of 4725)
// when its pattern character is 'x'. The smoother starts at 1, so the gate begins fully open
// instead of fading in.
void fx_gate(Stereo &s, int64_t from, int64_t to, const char *pattern16)
{
    OnePole smooth;
    smooth.set_lp(300.0f);
    smooth.z = 1.0f;
    to = std::min<int64_t>(to, (int64_t)s.size());
    for (int64_t i = from; i < to; i++) {
        int64_t row = (i - from) / kSixteenth;
        int64_t in_row = (i - from) % kSixteenth;
        bool open = pattern16[row % 16] == 'x' && in_row < kSixteenth * 3 / 4;
        float g = smooth.lp(open ? 1.0f : 0.0f);
        s.l[(size_t)i] *= g;
        s.r[(size_t)i] *= g;
    }
}

namespace {

// Feedback comb whose fed-back signal is low-passed: store blends each output with its previous
// value by damp, then is scaled by fb.
struct Comb {
    std::vector<float> buf;
    size_t idx = 0;
    float store = 0, fb, damp;
    Comb(size_t n, float f, float d) : buf(n, 0.0f), fb(f), damp(d) {}
    float run(float x)
    {
        float y = buf[idx];
        store = y * (1.0f - damp) + store * damp;
        buf[idx] = x + store * fb;
        if (++idx == buf.size())
            idx = 0;
        return y;
    }
};

// Delay-line all-pass with a fixed 0.5 coefficient.
struct Allpass {
    std::vector<float> buf;
    size_t idx = 0;
    explicit Allpass(size_t n) : buf(n, 0.0f) {}
    float run(float x)
    {
        float b = buf[idx];
        float y = b - x;
        buf[idx] = x + b * 0.5f;
        if (++idx == buf.size())
            idx = 0;
        return y;
    }
};

}  // namespace

// Each channel sums eight parallel combs and passes the sum through four all-passes in series. The
// right-hand lines are 23 samples longer, which decorrelates the sides. The send is delayed 1102
// samples, band-limited to 280 Hz to 7 kHz and scaled by 0.015.
void fx_reverb(const std::vector<float> &send, Stereo &out, float wet)
{
    static const size_t combs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const size_t aps[4] = {556, 441, 341, 225};
    const size_t spread = 23;
    const float fb = 0.86f, damp = 0.3f;
    std::vector<Comb> cl, cr;
    std::vector<Allpass> al, ar;
    for (size_t c : combs) {
        cl.emplace_back(c, fb, damp);
        cr.emplace_back(c + spread, fb, damp);
    }
    for (size_t a : aps) {
        al.emplace_back(a);
        ar.emplace_back(a + spread);
    }
    const size_t predelay = (size_t)(0.025f * kRate);
    Svf hp;
    hp.set(280.0f, 0.3f);
    OnePole lp;
    lp.set_lp(7000.0f);
    size_t n = std::min(send.size(), out.size());
    for (size_t i = 0; i < n; i++) {
        float x = i >= predelay ? send[i - predelay] : 0.0f;
        hp.run(x);
        x = lp.lp(hp.hp) * 0.015f;
        float l = 0, r = 0;
        for (int k = 0; k < 8; k++) {
            l += cl[(size_t)k].run(x);
            r += cr[(size_t)k].run(x);
        }
        for (int k = 0; k < 4; k++) {
            l = al[(size_t)k].run(l);
            r = ar[(size_t)k].run(r);
        }
        out.l[i] += l * wet;
        out.r[i] += r * wet;
    }
}

}  // namespace cmp
