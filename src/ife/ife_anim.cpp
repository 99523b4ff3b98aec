/*
 * Works out what an overlay layer shows at a given frame. IFE_FINDKEYS picks the keys on either
 * side of the frame, IFE_SAMPLE turns the frame into a 0..1 fraction between them, and
 * INTERPOLATELINEAR maps each property along the lower key's curve. Colour and alpha are divided
 * by 255 on the way out.
 */
#include "ife/ife_anim.h"

#include <cmath>
#include <numbers>

float INTERPOLATELINEAR(float MIN, float MAX, float VALUE, uint8_t TYPEI)
{
    // The span is computed in long double from MAX - MIN. For VALUE 0.5 from 0 to 100, EASEOUT
    // gives sin(pi/4) ≈ 0.707, about 70.7, and EASEIN gives 1 - cos(pi/4), about 29.3.
    long double lo = MIN, span = (long double)MAX - lo, v = VALUE;
    const long double half_pi = std::numbers::pi_v<long double> / 2;
    switch (TYPEI) {
    case IFE_EASEOUT: return float(lo + span * std::sin(v * half_pi));
    case IFE_EASEIN: return float(lo + span * (1 - std::cos(v * half_pi)));
    default: return float(lo + span * v);
    }
}

void IFE_FINDKEYS(const ife_layer &LAYER, float FRM, int *LOWER, int *HIGHER)
{
    // Scans from both ends at once, relying on key times that never decrease. With times 0, 10,
    // 20: FRM 15 gives lower 1 and higher 2, and FRM 10 gives 1 for both.
    int n = LAYER.KEYS, lower = 0, higher = n - 1;
    for (int j = 0; j < n; j++) {
        if (FRM >= float(LAYER.KEY[j].TIME))
            lower = j;
        if (FRM <= float(LAYER.KEY[n - 1 - j].TIME))
            higher = n - 1 - j;
    }
    *LOWER = lower;
    *HIGHER = higher;
}

bool IFE_SAMPLE(const ife_layer &LAYER, float FRM, ife_state *OUT)
{
    if (LAYER.KEYS <= 0 || !LAYER.KEY)
        return false;
    int lo, hi;
    IFE_FINDKEYS(LAYER, FRM, &lo, &hi);
    const ife_keys &a = LAYER.KEY[lo], &b = LAYER.KEY[hi];
    // Two keys at the same time show the later one; a time that is not a number holds the lower key.
    double span = double(b.TIME) - double(a.TIME);
    // Keys at 10 and 20 with FRM 15 give f = 0.5. A NaN fails the f >= 0 test below and becomes 0.
    double f = span != 0 ? (double(FRM) - double(a.TIME)) / span : 0;
    if (!(f >= 0))
        f = 0;
    if (f > 1)
        f = 1;
    float v = float(f);
    // The lower key's curve shapes the whole stretch up to the higher key.
    uint8_t c = a.INTERPOLATION;
    OUT->ANGLE = INTERPOLATELINEAR(a.ANGLE, b.ANGLE, v, c);
    OUT->X = INTERPOLATELINEAR(a.X, b.X, v, c);
    OUT->Y = INTERPOLATELINEAR(a.Y, b.Y, v, c);
    OUT->WIDTH = INTERPOLATELINEAR(a.WIDTH, b.WIDTH, v, c);
    OUT->HEIGHT = INTERPOLATELINEAR(a.HEIGHT, b.HEIGHT, v, c);
    OUT->R = INTERPOLATELINEAR(a.R, b.R, v, c) / 255;
    OUT->G = INTERPOLATELINEAR(a.G, b.G, v, c) / 255;
    OUT->B = INTERPOLATELINEAR(a.B, b.B, v, c) / 255;
    OUT->A = INTERPOLATELINEAR(a.A, b.A, v, c) / 255;
    return true;
}
