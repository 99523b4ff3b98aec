// How far the sound of one recording lies from another's around given moments: for each time, the shift of
// B against A (within a search range) that best matches a window of A, by normalised cross-correlation.
//   av_lag A.s16 B.s16 RATE WINDOW_MS SEARCH_MS T_MS...   (raw 16-bit mono)
// Prints "T_MS LAG_SAMPLES LAG_MS CORRELATION" per time; exit status 2 for bad arguments or unreadable files.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

static bool read_pcm(const char *path, std::vector<double> &out)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.eof() && in.fail())
        return false;
    out.resize(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); i++)
        out[i] = (int16_t)((uint8_t)bytes[2 * i] | (uint8_t)bytes[2 * i + 1] << 8);
    return !out.empty();
}

struct Match {
    long lag;
    double corr;
};

// The window [c - w, c + w) of A against B shifted by every lag in [-s, s]; lags that leave B are skipped.
static Match best_lag(const std::vector<double> &a, const std::vector<double> &b, long c, long w, long s)
{
    Match best = {0, -2};
    double ea = 0;
    for (long i = c - w; i < c + w; i++)
        ea += a[i] * a[i];
    for (long lag = -s; lag <= s; lag++) {
        if (c - w + lag < 0 || c + w + lag > (long)b.size())
            continue;
        double ab = 0, eb = 0;
        for (long i = c - w; i < c + w; i++) {
            ab += a[i] * b[i + lag];
            eb += b[i + lag] * b[i + lag];
        }
        const double corr = ea > 0 && eb > 0 ? ab / std::sqrt(ea * eb) : 0;
        if (corr > best.corr)
            best = {lag, corr};
    }
    return best;
}

int main(int argc, char **argv)
{
    if (argc < 7) {
        std::fprintf(stderr, "usage: av_lag A.s16 B.s16 RATE WINDOW_MS SEARCH_MS T_MS...\n");
        return 2;
    }
    std::vector<double> a, b;
    if (!read_pcm(argv[1], a) || !read_pcm(argv[2], b)) {
        std::fprintf(stderr, "av_lag: cannot read %s or %s\n", argv[1], argv[2]);
        return 2;
    }
    const long rate = std::atol(argv[3]), w = rate * std::atol(argv[4]) / 1000, s = rate * std::atol(argv[5]) / 1000;
    for (int k = 6; k < argc; k++) {
        const long t = std::atol(argv[k]), c = rate * t / 1000;
        if (rate <= 0 || w <= 0 || c - w < 0 || c + w > (long)a.size()) {
            std::fprintf(stderr, "av_lag: %ld ms with its window is outside %s\n", t, argv[1]);
            return 2;
        }
        const Match m = best_lag(a, b, c, w, s);
        std::printf("%ld %ld %.3f %.4f\n", t, m.lag, 1000.0 * m.lag / rate, m.corr);
    }
    return 0;
}
