#include "show/core/adapt.h"

#include <algorithm>
#include <cstdlib>

ADAPT_STATE ADAPT;

void ADAPT_Reset(void)
{
    ADAPT = ADAPT_STATE{};
}

double ADAPT_BudgetMs(int REFRESH_HZ)
{
    const int hz = REFRESH_HZ <= 0 ? 60 : std::clamp(REFRESH_HZ, 30, 60);
    return 1000.0 / hz;
}

static int nearest_scale(int percent)
{
    int best = ADAPT_SCALES[0];
    for (int s : ADAPT_SCALES)
        if (std::abs(s - percent) < std::abs(best - percent))
            best = s;
    return best;
}

static void add_level(ADAPT_T *a, int quality, int scale)
{
    a->QUALITY[a->LEVELS] = quality;
    a->SCALE[a->LEVELS] = scale;
    a->LEVELS++;
}

void ADAPT_Init(ADAPT_T *A, int REFRESH_HZ, int QUALITY, int SCALE)
{
    *A = ADAPT_T{};
    A->BUDGET_MS = ADAPT_BudgetMs(REFRESH_HZ);
    A->LEVELS = 0;
    const int fixed_scale = SCALE > 0 ? nearest_scale(SCALE) : 0;
    // Quality goes first: fast costs less to look at than a softer picture.
    if (QUALITY != ADAPT_FAST)
        add_level(A, ADAPT_FULL, fixed_scale ? fixed_scale : ADAPT_SCALES[0]);
    if (QUALITY != ADAPT_FULL || !fixed_scale) {
        const int q = QUALITY == ADAPT_FULL ? ADAPT_FULL : ADAPT_FAST;
        for (int s : ADAPT_SCALES) {
            if (fixed_scale && s != fixed_scale)
                continue;
            if (q == ADAPT_FULL && s == ADAPT_SCALES[0] && A->LEVELS > 0)
                continue;  // full at 100 % is there already
            add_level(A, q, s);
        }
    }
}

int ADAPT_Quality(const ADAPT_T &A)
{
    return A.QUALITY[A.LEVEL];
}

int ADAPT_Scale(const ADAPT_T &A)
{
    return A.SCALE[A.LEVEL];
}

static double median(const ADAPT_T &a)
{
    double v[ADAPT_WINDOW];
    std::copy(a.COST, a.COST + a.SAMPLES, v);
    std::nth_element(v, v + a.SAMPLES / 2, v + a.SAMPLES);
    return v[a.SAMPLES / 2];
}

// The relative cost of a level: the pixels drawn, and fast's blurs at about two thirds of full's.
static double weight(const ADAPT_T &a, int level)
{
    const double s = a.SCALE[level] / 100.0;
    return s * s * (a.QUALITY[level] == ADAPT_FULL ? 1.5 : 1.0);
}

static void go(ADAPT_T *a, int level, double cost)
{
    a->LEFT = level > a->LEVEL ? cost : 0;
    a->LEVEL = level;
    a->SAMPLES = 0;
    a->SINCE = 0;
}

bool ADAPT_Frame(ADAPT_T *A, double COST_MS, bool SCENE_CHANGE)
{
    if (SCENE_CHANGE)  // another scene, other effects: what was learnt of the last one is no guide
        std::fill(A->RATIO, A->RATIO + A->LEVELS, 0.0);
    A->COST[A->SINCE % ADAPT_WINDOW] = COST_MS;
    A->SAMPLES = std::min(A->SAMPLES + 1, ADAPT_WINDOW);
    A->SINCE++;
    if (A->LEVELS < 2 || A->SAMPLES < ADAPT_MIN_FRAMES)
        return false;
    const double m = median(*A);
    if (A->LEFT > 0 && A->LEVEL > 0) {
        A->RATIO[A->LEVEL - 1] = A->LEFT / m;
        A->LEFT = 0;
    }
    const int up = A->LEVEL - 1, down = A->LEVEL + 1;
    if (m > A->BUDGET_MS && down < A->LEVELS) {
        if (SCENE_CHANGE || A->SINCE >= ADAPT_DOWN_FRAMES) {
            go(A, down, m);
            return true;
        }
        return false;
    }
    if (up < 0)
        return false;
    // What the level above is expected to cost: by the ratio measured in this scene, else by its pixels.
    const double ratio = A->RATIO[up] > 0 ? A->RATIO[up] : weight(*A, up) / weight(*A, A->LEVEL);
    const double expect = m * ratio;
    if (expect <= A->BUDGET_MS * ADAPT_UP_MARGIN && (SCENE_CHANGE || A->SINCE >= ADAPT_UP_FRAMES)) {
        go(A, up, m);
        return true;
    }
    return false;
}
