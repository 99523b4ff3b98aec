/*
 * Master bus. loudness_lufs measures gated integrated loudness through K-weighting filters.
 * limiter_run caps both the samples and the interpolated values between them with a look-ahead
 * gain curve. master_finish repeats gain, limiting and measurement until the limited mix lands on
 * the target.
 */
#include "mixer.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace cmp {

namespace {

// Transposed direct form II biquad in double precision, with a0 normalised to 1.
struct Biquad {
    double b0, b1, b2, a1, a2, z1 = 0, z2 = 0;
    double run(double x)
    {
        double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two K-weighting stages, derived for any sample rate from their analogue prototypes.
void k_weighting(double fs, Biquad &shelf, Biquad &hp)
{
    // A high shelf near 1.68 kHz with about 4 dB of gain, followed by a high-pass near 38 Hz. Both
    // are mapped to fs through the prewarped bilinear transform.
    double f0 = 1681.974450955533, g = 3.999843853973347, q = 0.7071752369554196;
    double k = std::tan(M_PI * f0 / fs);
    double vh = std::pow(10.0, g / 20.0), vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1.0 + k / q + k * k;
    shelf = {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
             2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    f0 = 38.13547087602444;
    q = 0.5003270373238773;
    k = std::tan(M_PI * f0 / fs);
    a0 = 1.0 + k / q + k * k;
    hp = {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

}  // namespace

double loudness_lufs(const Stereo &s, size_t from, size_t to)
{
    to = std::min(to, s.size());
    // Mean squares of left and right are summed with weight 1 per channel. A trailing partial hop
    // is dropped, and fewer than four hops give no block and so -200. Example: a 10 s range gives
    // 100 hops and 97 blocks.
    const size_t hop = kRate / 10;  // 100 ms; blocks are four hops (400 ms, 75 % overlap)
    Biquad sh[2], hp[2];
    k_weighting(kRate, sh[0], hp[0]);
    k_weighting(kRate, sh[1], hp[1]);
    std::vector<double> hops;
    double acc = 0.0;
    size_t in_hop = 0;
    for (size_t i = from; i < to; i++) {
        double l = hp[0].run(sh[0].run(s.l[i])), r = hp[1].run(sh[1].run(s.r[i]));
        acc += l * l + r * r;
        if (++in_hop == hop) {
            hops.push_back(acc);
            acc = 0.0;
            in_hop = 0;
        }
    }
    std::vector<double> blocks;
    for (size_t h = 3; h < hops.size(); h++)
        blocks.push_back((hops[h] + hops[h - 1] + hops[h - 2] + hops[h - 3]) / (4.0 * hop));
    auto lufs = [](double z) { return -0.691 + 10.0 * std::log10(z); };
    double sum = 0.0;
    size_t n = 0;
    for (double z : blocks)
        if (z > 0 && lufs(z) > -70.0)
            sum += z, n++;
    if (n == 0)
        return -200.0;
    // The relative gate sits 10 LU below the loudness of the blocks that passed the -70 LUFS
    // absolute gate. Only blocks above both gates count in the final mean.
    double rel = lufs(sum / (double)n) - 10.0;
    sum = 0.0;
    n = 0;
    for (double z : blocks)
        if (z > 0 && lufs(z) > -70.0 && lufs(z) > rel)
            sum += z, n++;
    return n ? lufs(sum / (double)n) : -200.0;
}

void limiter_run(Stereo &s, float ceiling)
{
    const size_t n = s.size();
    const size_t look = 256;  // 5.8 ms
    const float release = decay_coef(0.08f);
    auto at = [&](const std::vector<float> &v, int64_t i) { return (i < 0 || (size_t)i >= n) ? 0.0f : v[(size_t)i]; };
    // required gain per sample, from the sample and the half-sample estimates around it
    std::vector<float> gain(n);
    for (size_t i = 0; i < n; i++) {
        float peak = 0.0f;
        for (const std::vector<float> *c : {&s.l, &s.r}) {
            int64_t k = (int64_t)i;
            float x0 = at(*c, k - 1), x1 = at(*c, k), x2 = at(*c, k + 1), x3 = at(*c, k + 2);
            // Four-tap midpoint estimate between x1 and x2. prev_mid covers the midpoint between
            // x0 and x1, so both half-samples next to sample i are checked.
            float mid = (-x0 + 9.0f * x1 + 9.0f * x2 - x3) * (1.0f / 16.0f);
            peak = std::max({peak, std::fabs(x1), std::fabs(mid)});
            float xm = at(*c, k - 2);
            float prev_mid = (-xm + 9.0f * x0 + 9.0f * x1 - x2) * (1.0f / 16.0f);
            peak = std::max(peak, std::fabs(prev_mid));
        }
        gain[i] = peak > ceiling ? ceiling / peak : 1.0f;
    }
    // gain at time j must not exceed the requirement of any sample in [j - look, j]
    std::vector<float> env(n);
    std::deque<size_t> q;
    float held = 1.0f;
    // The deque keeps indices in order of increasing gain, so its front is the minimum requirement
    // over [j - look, j]. held drops to that minimum at once and otherwise recovers toward 1 by
    // the factor release per sample. The loop runs look samples past the end so that every env
    // entry gets written.
    for (size_t j = 0; j < n + look; j++) {
        if (j < n) {
            while (!q.empty() && gain[q.back()] >= gain[j])
                q.pop_back();
            q.push_back(j);
        }
        while (!q.empty() && q.front() + look < j)
            q.pop_front();
        float m = q.empty() ? 1.0f : gain[q.front()];
        held = std::min(m, 1.0f - (1.0f - held) * release);
        if (j >= look)
            env[j - look] = held;  // env[k] covers the future window of sample k
    }
    // a box average over the window keeps every sample under its requirement and smooths the attack
    double run = 0.0;
    std::vector<float> smooth(n);
    // run is the sum of env over the last look + 1 entries (fewer at the start), and cnt is how
    // many entries it holds.
    for (size_t k = 0; k < n; k++) {
        run += env[k];
        if (k >= look + 1)
            run -= env[k - look - 1];
        size_t cnt = std::min(k + 1, look + 1);
        smooth[k] = (float)(run / (double)cnt);
    }
    for (size_t k = 0; k < n; k++) {
        // smooth[k] averages env over [k - look, k]; each of those windows covers sample k
        float g = std::min(smooth[k], gain[k]);
        s.l[k] = std::clamp(s.l[k] * g, -ceiling, ceiling);
        s.r[k] = std::clamp(s.r[k] * g, -ceiling, ceiling);
    }
}

MasterStats master_finish(Stereo &mix, double target_lufs, double ceiling_db)
{
    const float ceiling = (float)std::pow(10.0, ceiling_db / 20.0);
    double gain_db = target_lufs - loudness_lufs(mix);
    Stereo work;
    MasterStats st{};
    for (int pass = 0; pass < 4; pass++) {
        work = mix;
        float g = (float)std::pow(10.0, gain_db / 20.0);
        for (size_t i = 0; i < work.size(); i++)
            work.l[i] *= g, work.r[i] *= g;
        limiter_run(work, ceiling);
        st.lufs = loudness_lufs(work);
        st.gain_db = gain_db;
        if (std::fabs(st.lufs - target_lufs) < 0.05)
            break;
        gain_db += (target_lufs - st.lufs) * 1.1;
    }
    float peak = 0.0f;
    for (size_t i = 0; i < work.size(); i++)
        peak = std::max({peak, std::fabs(work.l[i]), std::fabs(work.r[i])});
    // A silent result reports -180 dB rather than minus infinity.
    st.peak_db = 20.0 * std::log10(std::max(peak, 1e-9f));
    mix = std::move(work);
    return st;
}

}  // namespace cmp
