// Checks rendered show frames against the reference pictures, or stores new references.
//   golden_compare GOLDEN_DIR RENDER_DIR LIST    compare RENDER_DIR/MMMMMM.png with GOLDEN_DIR/MMMMMM.png
//   golden_compare --store RENDER_DIR GOLDEN_DIR LIST    copy the renders as references (max compression)
//   golden_compare --bounds MEAN BLOCK GOLDEN_DIR RENDER_DIR LIST    compare with bounds of one's own
//       on every difference (no rounding tolerance), e.g. one effects quality against the other's pictures
//   golden_compare --near MEAN SSIM GOLDEN_DIR RENDER_DIR LIST    a mean absolute difference of at most
//       MEAN per channel and a luminance SSIM (8 x 8 windows) of at least SSIM: the same picture drawn
//       another way
// LIST holds one show time per line, as given to the demo's "-snapshots".
#include "golden_diff.h"

#include "show/offline/snapshot_list.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

static const int SHOW_LENGTH = 264000;
static const int DIFF_GAIN = 8;

static std::string frame_path(const char *dir, int ms, const char *suffix)
{
    char name[32];
    std::snprintf(name, sizeof name, "/%06d%s.png", ms, suffix);
    return std::string(dir) + name;
}

static bool read_list(const char *list, std::vector<int> &times)
{
    int bad = 0;
    if (SNAPSHOT_ReadList(list, SHOW_LENGTH, times, &bad) == 0)
        return true;
    if (bad > 0)
        std::fprintf(stderr, "%s:%d: not a show time in ms\n", list, bad);
    else
        std::fprintf(stderr, "%s: cannot read the list of times (or it is empty)\n", list);
    return false;
}

static int store(const char *renderDir, const char *goldenDir, const std::vector<int> &times)
{
    for (int ms : times) {
        GOLDEN_IMAGE img;
        std::string err, from = frame_path(renderDir, ms, ""), to = frame_path(goldenDir, ms, "");
        if (GOLDEN_READPNG(from.c_str(), img, err) != 0) {
            std::fprintf(stderr, "%s: %s\n", from.c_str(), err.c_str());
            return 1;
        }
        if (GOLDEN_WRITEPNG(to.c_str(), img) != 0) {
            std::fprintf(stderr, "cannot write %s\n", to.c_str());
            return 1;
        }
        std::printf("stored %s\n", to.c_str());
    }
    return 0;
}

// What a frame may differ by: the default absorbs a software rasteriser's rounding; "--bounds" sets
// bounds on the raw differences.
struct Limits {
    GOLDEN_BOUNDS bounds;
    int tolerance;
    double ssim = -1;  // the least SSIM, or -1: not checked
};

// One frame; true when it matches its reference.
static bool check(const char *goldenDir, const char *renderDir, int ms, const Limits &lim)
{
    GOLDEN_IMAGE want, got;
    std::string err, wantPath = frame_path(goldenDir, ms, ""), gotPath = frame_path(renderDir, ms, "");
    if (GOLDEN_READPNG(wantPath.c_str(), want, err) != 0) {
        std::printf("%06d FAILED: reference %s: %s (scripts/golden.sh --refresh stores new references)\n", ms,
                    wantPath.c_str(), err.c_str());
        return false;
    }
    if (GOLDEN_READPNG(gotPath.c_str(), got, err) != 0) {
        std::printf("%06d FAILED: render %s: %s\n", ms, gotPath.c_str(), err.c_str());
        return false;
    }
    GOLDEN_DIFF d;
    if (!GOLDEN_COMPARE(want, got, d, lim.tolerance)) {
        std::printf("%06d FAILED: render %s is %d x %d, reference %d x %d\n", ms, gotPath.c_str(), got.WIDTH,
                    got.HEIGHT, want.WIDTH, want.HEIGHT);
        return false;
    }
    const GOLDEN_BOUNDS &b = lim.bounds;
    const double ssim = lim.ssim >= 0 ? GOLDEN_SSIM(want, got) : 1;
    if (lim.ssim >= 0 && ssim < lim.ssim)
        std::printf("%06d FAILED: SSIM %.4f (bound %.4f)\n", ms, ssim, lim.ssim);
    else if (GOLDEN_WITHIN(d, b)) {
        std::printf("%06d ok: mean %.3f, worst block %.2f, worst pixel %d", ms, d.MEAN, d.BLOCK, d.PIXEL);
        if (lim.ssim >= 0)
            std::printf(", SSIM %.4f", ssim);
        std::printf("\n");
        return true;
    }
    std::string diffPath = frame_path(renderDir, ms, ".diff");
    bool wrote = GOLDEN_WRITEPNG(diffPath.c_str(), GOLDEN_DIFFIMAGE(want, got, DIFF_GAIN)) == 0;
    std::printf("%06d FAILED: mean %.3f (bound %.3f), worst block %.2f at (%d, %d) (bound %.2f), worst pixel %d\n"
                "       render: %s\n       reference: %s\n       difference x%d: %s\n",
                ms, d.MEAN, b.MEAN, d.BLOCK, d.BLOCK_X, d.BLOCK_Y, b.BLOCK, d.PIXEL, gotPath.c_str(), wantPath.c_str(),
                DIFF_GAIN, wrote ? diffPath.c_str() : "(could not be written)");
    return false;
}

// "--near MEAN SSIM": a non-negative mean and an SSIM of at most 1; no bound on blocks.
static bool read_near(const char *mean, const char *ssim, Limits &lim)
{
    char *end1, *end2;
    lim.bounds.MEAN = std::strtod(mean, &end1);
    lim.bounds.BLOCK = 255;
    lim.ssim = std::strtod(ssim, &end2);
    lim.tolerance = 0;
    return end1 != mean && !*end1 && end2 != ssim && !*end2 && lim.bounds.MEAN >= 0 && lim.ssim >= 0 && lim.ssim <= 1;
}

// "--bounds MEAN BLOCK": two non-negative numbers.
static bool read_bounds(const char *mean, const char *block, Limits &lim)
{
    char *end1, *end2;
    lim.bounds.MEAN = std::strtod(mean, &end1);
    lim.bounds.BLOCK = std::strtod(block, &end2);
    lim.tolerance = 0;
    return end1 != mean && !*end1 && end2 != block && !*end2 && lim.bounds.MEAN >= 0 && lim.bounds.BLOCK >= 0;
}

int main(int argc, char **argv)
{
    bool storing = argc == 5 && std::strcmp(argv[1], "--store") == 0;
    bool bounded = argc == 7 && std::strcmp(argv[1], "--bounds") == 0;
    bool near = argc == 7 && std::strcmp(argv[1], "--near") == 0;
    Limits lim = {GOLDEN_DEFAULT_BOUNDS, GOLDEN_TOLERANCE};
    if ((argc != 4 && !storing && !bounded && !near) || (bounded && !read_bounds(argv[2], argv[3], lim)) ||
        (near && !read_near(argv[2], argv[3], lim))) {
        std::fprintf(stderr, "usage: golden_compare GOLDEN_DIR RENDER_DIR LIST\n"
                             "       golden_compare --store RENDER_DIR GOLDEN_DIR LIST\n"
                             "       golden_compare --bounds MEAN BLOCK GOLDEN_DIR RENDER_DIR LIST\n"
                             "       golden_compare --near MEAN SSIM GOLDEN_DIR RENDER_DIR LIST\n");
        return 2;
    }
    char **a = argv + (storing ? 2 : (bounded || near) ? 4 : 1);
    std::vector<int> times;
    if (!read_list(a[2], times))
        return 2;
    if (storing)
        return store(a[0], a[1], times);
    int failed = 0;
    for (int ms : times)
        failed += check(a[0], a[1], ms, lim) ? 0 : 1;
    if (failed)
        std::printf("%d of %zu frames differ from their references\n", failed, times.size());
    std::fflush(stdout);
    return failed ? 1 : 0;
}
