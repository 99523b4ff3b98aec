// Animation tracks: the camera's cubic curves and the linear object and light paths.
#include <cmath>

#include "scene/scene.h"

namespace {

// Keeps only the key's position; P is 0, so eases built from keys have P 0 as well.
_SNV_VECTOR keyVector(const _SNV_KEYVECTOR &k)
{
    return _SNV_VECTOR{k.X, k.Y, k.Z, 0};
}

// Each ease is a sixth of the chord between the key's neighbours, one-sided at the two ends; E
// needs n entries. Keys at x 0, 6 and 18 give eases 1, 3 and 2.
void initTrack(_SNV_VECTOR *E, const _SNV_KEYVECTOR *K, int n)
{
    if (!E || !K || n <= 0)
        return;
    // One key has no neighbour, so its ease is zero; segment then always returns FIRST_KEY or
    // LAST_KEY, and the key itself is used.
    if (n == 1) {
        E[0] = _SNV_VECTOR{};
        return;
    }
    SPLINE_INIT_EASE(E[0], keyVector(K[0]), keyVector(K[1]));
    SPLINE_INIT_EASE(E[n - 1], keyVector(K[n - 2]), keyVector(K[n - 1]));
    for (int i = 1; i <= n - 2; i++)
        SPLINE_INIT_EASE(E[i], keyVector(K[i - 1]), keyVector(K[i + 1]));
}

// Negative, so they cannot be mistaken for a segment index.
enum { FIRST_KEY = -1, LAST_KEY = -2 };

// The segment s holding FRAME (K[s].KEY <= FRAME < K[s+1].KEY, the last such s) with its parameter T,
// or FIRST_KEY / LAST_KEY when FRAME lies outside the keys or, with keys out of order, in no segment.
int segment(const _SNV_KEYVECTOR *K, int n, float FRAME, float &T)
{
    double f = FRAME;
    // The negated test makes a NaN FRAME give FIRST_KEY; a frame equal to the first key also gives
    // FIRST_KEY, the same point as segment 0 at T 0.
    if (!(f > K[0].KEY))
        return FIRST_KEY;
    if (!(f < K[n - 1].KEY))
        return LAST_KEY;
    // Searching from the end makes the last matching segment win when KEY values repeat; a
    // zero-length segment can never match, so the divisor below is never zero.
    for (int s = n - 2; s >= 0; s--) {
        if (K[s].KEY <= f && f < K[s + 1].KEY) {
            // Keys at 10 and 20 with FRAME 12.5 give T 0.25.
            T = float((f - K[s].KEY) / (double(K[s + 1].KEY) - K[s].KEY));
            return s;
        }
    }
    // Reached only with keys out of order: the nearer end key wins, the first on a tie.
    return std::fabs(f - K[0].KEY) <= std::fabs(f - K[n - 1].KEY) ? FIRST_KEY : LAST_KEY;
}

void putKey(_SNV_VECTOR &OUT, const _SNV_KEYVECTOR &k)
{
    OUT.X = k.X;
    OUT.Y = k.Y;
    OUT.Z = k.Z;
}

}  // namespace

// Must run after the camera keys change and before SPLINE_CAMVECTORS, because the cubic tracks
// read the eases filled here.
void SPLINE_INITIALIZE(_SNV_SCENE &SCENE)
{
    initTrack(SCENE.CAMPOSEASE, SCENE.CAMPOSITION, SCENE.CAMPOSKEYS);
    initTrack(SCENE.CAMTARGETEASE, SCENE.CAMTARGET, SCENE.CAMTARGETKEYS);
}

void SPLINE_TrackCubic(_SNV_VECTOR &OUT, const _SNV_KEYVECTOR *KEYS, const _SNV_VECTOR *EASE, int N, float FRAME)
{
    if (!KEYS || N <= 0)
        return;
    float t = 0;
    int s = segment(KEYS, N, FRAME, t);
    // Outside the keys the track holds the end key; OUT.P is left as it was.
    if (s < 0) {
        putKey(OUT, s == FIRST_KEY ? KEYS[0] : KEYS[N - 1]);
        return;
    }
    const _SNV_KEYVECTOR &k0 = KEYS[s], &k1 = KEYS[s + 1];
    // Without eases the inner control points sit on the keys, giving a straight path between k0
    // and k1 with eased speed.
    _SNV_VECTOR e0 = EASE ? EASE[s] : _SNV_VECTOR{}, e1 = EASE ? EASE[s + 1] : _SNV_VECTOR{};
    float u = 1 - t;
    // Bernstein weights for control points k0, k0 + e0, k1 - e1 and k1; they sum to 1, so t 0
    // gives k0 and t 1 gives k1. At t 0.5 they are 0.125, 0.375, 0.375, 0.125.
    float b0 = u * u * u, b1 = 3 * t * u * u, b2 = 3 * t * t * u, b3 = t * t * t;
    OUT.X = k0.X * b0 + (k0.X + e0.X) * b1 + (k1.X - e1.X) * b2 + k1.X * b3;
    OUT.Y = k0.Y * b0 + (k0.Y + e0.Y) * b1 + (k1.Y - e1.Y) * b2 + k1.Y * b3;
    OUT.Z = k0.Z * b0 + (k0.Z + e0.Z) * b1 + (k1.Z - e1.Z) * b2 + k1.Z * b3;
}

void SPLINE_TrackLinear(_SNV_VECTOR &OUT, const _SNV_KEYVECTOR *KEYS, int N, float FRAME)
{
    if (!KEYS || N <= 0)
        return;
    float t = 0;
    int s = segment(KEYS, N, FRAME, t);
    if (s < 0) {
        putKey(OUT, s == FIRST_KEY ? KEYS[0] : KEYS[N - 1]);
        return;
    }
    const _SNV_KEYVECTOR &k0 = KEYS[s], &k1 = KEYS[s + 1];
    OUT.X = k0.X + (k1.X - k0.X) * t;
    OUT.Y = k0.Y + (k1.Y - k0.Y) * t;
    OUT.Z = k0.Z + (k1.Z - k0.Z) * t;
}

void SPLINE_CAMVECTORS(_SNV_VECTOR &POSITION, _SNV_VECTOR &TARGET, const _SNV_SCENE &SCENE, float FRAME)
{
    SPLINE_TrackCubic(POSITION, SCENE.CAMPOSITION, SCENE.CAMPOSEASE, SCENE.CAMPOSKEYS, FRAME);
    SPLINE_TrackCubic(TARGET, SCENE.CAMTARGET, SCENE.CAMTARGETEASE, SCENE.CAMTARGETKEYS, FRAME);
}

void SPLINE_LINEAR_POS(_SNV_VECTOR &POSITION, const _SNV_SCENE &SCENE, int OBJNUM, float FRAME)
{
    // A missing object table or an out-of-range number leaves POSITION unchanged.
    if (!SCENE.OBJ || OBJNUM < 0 || OBJNUM >= SCENE.OBJECTS)
        return;
    const _SNV_OBJECT &o = SCENE.OBJ[OBJNUM];
    SPLINE_TrackLinear(POSITION, o.POSITION, o.POSKEYS, FRAME);
}

void SPLINE_LIGHT_POS(_SNV_VECTOR &POSITION, const _SNV_SCENE &SCENE, int LIGHTNUM, float FRAME)
{
    if (LIGHTNUM < 0 || LIGHTNUM >= _SNV_LIGHTS)
        return;
    const _SNV_LIGHT &l = SCENE.LIGHT[LIGHTNUM];
    SPLINE_TrackLinear(POSITION, l.POSITION, l.POSKEYS, FRAME);
}
