/*
 * Measures decoded audio independently of the composer's own code. integrated_lufs passes each
 * channel through a high-shelf pre-filter and a high-pass, takes 400 ms mean squares every 100 ms,
 * and applies an absolute gate then a relative gate. true_peak_db interpolates 4x with a windowed
 * sinc, but only around the largest samples of each channel. A Biquad carries state from sample to
 * sample, so each channel needs its own pair of filters, fed in sample order.
 */
#include "audio_check.h"

#include <algorithm>
#include <cmath>

namespace audio_check {

namespace {

// Direct-form-I biquad whose denominator is normalised so that a[0] is 1. run takes one sample,
// then shifts the two-sample input and output histories.
struct Biquad {
    double b[3], a[3];  // a[0] == 1
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double run(double x)
    {
        double y = b[0] * x + b[1] * x1 + b[2] * x2 - a[1] * y1 - a[2] * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// Pre-filter (high shelf, +4 dB above ~1.7 kHz) and RLB high-pass from their analogue prototypes.
void k_filters(int rate, Biquad &shelf, Biquad &rlb)
{
    const double pi = 3.14159265358979323846;
    // Bilinear prewarp k = tan(pi * fc / rate), with fc in Hz, so the coefficients follow the
    // sample rate passed in.
    double k = std::tan(pi * 1681.974450955533 / rate), q = 0.7071752369554196;
    double vh = std::pow(10.0, 3.999843853973347 / 20.0), vb = std::pow(vh, 0.4996667741545416);
    double d = 1.0 + k / q + k * k;
    shelf.b[0] = (vh + vb * k / q + k * k) / d;
    shelf.b[1] = 2.0 * (k * k - vh) / d;
    shelf.b[2] = (vh - vb * k / q + k * k) / d;
    shelf.a[0] = 1.0;
    shelf.a[1] = 2.0 * (k * k - 1.0) / d;
    shelf.a[2] = (1.0 - k / q + k * k) / d;
    k = std::tan(pi * 38.13547087602444 / rate);
    q = 0.5003270373238773;
    d = 1.0 + k / q + k * k;
    // The high-pass numerator 1, -2, 1 puts a double zero at DC, so a constant input decays to 0.
    rlb.b[0] = 1.0, rlb.b[1] = -2.0, rlb.b[2] = 1.0;
    rlb.a[0] = 1.0;
    rlb.a[1] = 2.0 * (k * k - 1.0) / d;
    rlb.a[2] = (1.0 - k / q + k * k) / d;
}

}  // namespace

double integrated_lufs(const std::vector<float> &left, const std::vector<float> &right, int rate)
{
    // Uses the shorter channel's length and ignores any extra samples in the longer one.
    size_t n = std::min(left.size(), right.size());
    // step is 100 ms and block is 400 ms. At 44100 Hz, step = 4410 and block = 17640, so blocks
    // overlap by 75%. If n < block, z stays empty and the result is -HUGE_VAL.
    size_t step = (size_t)rate / 10, block = 4 * step;
    Biquad s[2], h[2];
    k_filters(rate, s[0], h[0]);
    k_filters(rate, s[1], h[1]);
    // Per-sample sum of both channels' weighted squares, so each channel has weight 1.
    std::vector<double> sq(n);
    for (size_t i = 0; i < n; i++) {
        double l = h[0].run(s[0].run(left[i])), r = h[1].run(s[1].run(right[i]));
        sq[i] = l * l + r * r;
    }
    std::vector<double> z;
    // Blocks start every step, and only whole blocks count. A trailing partial block is dropped.
    for (size_t start = 0; start + block <= n; start += step) {
        double sum = 0;
        for (size_t i = start; i < start + block; i++)
            sum += sq[i];
        z.push_back(sum / (double)block);
    }
    auto loud = [](double v) { return -0.691 + 10.0 * std::log10(v); };
    auto gated_mean = [&](double gate) {
        double sum = 0;
        int cnt = 0;
        for (double v : z)
            if (v > 0 && loud(v) > gate)
                sum += v, cnt++;
        return cnt ? sum / cnt : 0.0;
    };
    // First pass applies the absolute gate at -70. The second gate sits 10 LU below the loudness
    // of the first mean but never below -70. If the first mean is at -14, the second gate is -24.
    double m = gated_mean(-70.0);
    if (m <= 0)
        return -HUGE_VAL;
    double m2 = gated_mean(std::max(-70.0, loud(m) - 10.0));
    return m2 > 0 ? loud(m2) : -HUGE_VAL;
}

double true_peak_db(const std::vector<float> &left, const std::vector<float> &right)
{
    // 4x polyphase windowed-sinc interpolator, 12 taps per phase
    const int taps = 12, half = taps / 2, os = 4;
    double h[os][taps];
    const double pi = 3.14159265358979323846;
    for (int p = 0; p < os; p++)
        for (int t = 0; t < taps; t++) {
            // Phase p evaluates the sinc p/4 of a sample away from the taps. Over t = 0..11, x
            // runs from -5 - p/4 to 6 - p/4.
            double x = (double)(t - half + 1) - (double)p / os;
            double sinc = x == 0 ? 1.0 : std::sin(pi * x) / (pi * x);
            // Hann window spanning ±(half + 1) = ±7, so it stays positive across the tap range.
            double w = 0.5 + 0.5 * std::cos(pi * x / (half + 1));
            h[p][t] = sinc * w;
        }
    double peak = 0;
    for (const std::vector<float> *ch : {&left, &right}) {
        const std::vector<float> &x = *ch;
        float sample_peak = 0;
        for (float v : x)
            sample_peak = std::max(sample_peak, std::fabs(v));
        // Only samples of at least half the channel's sample peak (about -6 dB) trigger
        // interpolation. Quieter samples count only as sample peaks.
        float near = sample_peak * 0.5f;
        for (size_t i = 0; i < x.size(); i++) {
            peak = std::max(peak, (double)std::fabs(x[i]));
            if (std::fabs(x[i]) < near)
                continue;
            // Each acc is the signal at position c + p/4. Phase 0, the sample itself, is skipped,
            // and samples outside the channel count as zero.
            for (size_t c = i > 0 ? i - 1 : 0; c <= i; c++)  // the gaps on both sides of a large sample
                for (int p = 1; p < os; p++) {
                    double acc = 0;
                    for (int t = 0; t < taps; t++) {
                        long k = (long)c + t - half + 1;
                        if (k >= 0 && k < (long)x.size())
                            acc += h[p][t] * x[(size_t)k];
                    }
                    peak = std::max(peak, std::fabs(acc));
                }
        }
    }
    // The floor of 1e-12 makes silence read -240 dB instead of -inf.
    return 20.0 * std::log10(std::max(peak, 1e-12));
}

}  // namespace audio_check
