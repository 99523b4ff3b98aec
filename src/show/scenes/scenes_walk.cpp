/*
 * Holds three point scenes that read the tables. Part10 moves each point along its walk and
 * brightens the cell of a 3×3×3 grid picked by the clock, and Burst winds 50 rays of RAND2
 * directions into spirals. Part12 rotates the torus-knot mesh into a second mesh every frame and
 * lights a random fog by its vertices. Each scene sets TIME3 from its start, calls TABLES_Wait,
 * then fills P in parallel slices.
 */
#include "show/scenes/scenes_util.h"

#include "show/core/clock.h"
#include "show/core/sync.h"

#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Maps a coordinate to cell 0, 1 or 2: x = -0.6 gives (int)0.9 = 0, x = 0.7 gives (int)2.2 = 2,
// and anything past the grid is clamped.
static int cell_of(float x)
{
    int c = (int)(1.5f + x);  // toward zero
    return c < 0 ? 0 : c > 2 ? 2 : c;
}

int SCENE_Part10(POINTOBJECT *P, int CAP)
{
    CLOCK.TIME3 = CLOCK.TIME2 - 200000;
    TABLES_Wait();
    const _SNV_VECTOR *RAND = TABLES_Rand();
    if (!RAND || !TABLES_Sp())
        return 0;
    // Point i follows walk i, so the count is also bounded by the number of walks.
    const int n = point_cap(CAP) < SP_COUNT ? point_cap(CAP) : SP_COUNT;
    const int lit = (CLOCK.TIME / 107) % 27;  // one cell after another, one per sixteenth note
    const float size0 = SCENES.SCREEN_FACTOR * 0.01f, t14 = 4 * SYNC.TRACKS[14];
    POINTS_For(n, [&](int b, int e) {
        for (int i = b; i < e; i++) {
            const _SNV_VECTOR r = RAND[i];
            _SNV_VECTOR VV{};
            WALK_Interpolate(VV, i, CLOCK.TIME3 / 2400.0f + 1 + r.X / 5);
            // Cells are numbered 9x + 3y + z like lit, so both run 0 .. 26.
            const int cell = 9 * cell_of(VV.X) + 3 * cell_of(VV.Y) + cell_of(VV.Z);
            // After squaring, v is at most (1/1.2)² ≈ 0.69, and it doubles inside the lit cell.
            float v = std::fabs(std::sin(CLOCK.TIME3 / 1000.0f + r.X * (float)M_PI)) / 1.2f;
            v *= v;
            if (cell == lit)
                v *= 2;
            put(P[i], (1 / 1.6f) * VV, (t14 * v + 1) * size0, v, v, v);
        }
    });
    return n;
}

int SCENE_Burst(int SCENE, POINTOBJECT *P, int CAP)
{
    int start, L;
    float div, sign, size, c;
    switch (SCENE) {
    case 11: start = 240000, L = 170, div = 13, sign = -1, size = SCENES.SCREEN_FACTOR * 0.03f, c = 0; break;
    case 13: start = 250000, L = 100, div = 15, sign = 1, size = SCENES.SCREEN_FACTOR * 0.02f, c = 0; break;
    case 14:
        start = 260000, L = 170, div = 14, sign = -1, size = SYNC.TRACKS[4] * 0.01f * SCENES.SCREEN_FACTOR + 0.03f,
        c = 0.6f;
        break;
    case 15:
        start = 270000, L = 200, div = 15, sign = 1, size = SCENES.SCREEN_FACTOR * 0.04f,
        c = (1 - SYNC.TRACKS[4]) * 0.6f;
        break;
    default: return 0;
    }
    CLOCK.TIME3 = CLOCK.TIME2 - start;
    TABLES_Wait();
    const _SNV_VECTOR *RAND2 = TABLES_Rand2();
    if (!RAND2)
        return 0;
    const int cap = point_cap(CAP);
    const float turn = sign * CLOCK.TIME3 / div;
    // 50 rays of 1000 points.
    const int n = cap < 50 * 1000 ? cap : 50 * 1000;
    POINTS_For(n, [&](int b, int e) {
        for (int idx = b; idx < e; idx++) {
            // RAND2[a] is a unit vector, so point k lies at distance k / L × 0.1: with L = 100 the
            // last point, k = 999, reaches 0.999, and with L = 170 it reaches only about 0.59.
            const int a = idx / 1000, k = idx % 1000;
            _SNV_VECTOR VV = ((float)k / L * 0.1f) * RAND2[a];
            float v = length(VV);
            v = v > 1 ? 1 : v;
            // Points near the centre turn most: each ray winds into a spiral.
            const float w = (1 - v) * turn;
            VV = rotate(VV, w, w);
            put(P[idx], 2 * VV, size, c, c, c);
        }
    });
    return n;
}

// The light positions of part12: sized once.
static std::vector<float> light_xyz;

// Adds to V[0..7] the light of the point at (LX, LY, LZ) on the points P[XYZ][0..7]: the fifth power
// of 1 - distance where that is positive. Adding 0 leaves a lane as it is (V starts at +0 and only
// grows), so the lanes run side by side with the scalar results bit for bit.
static inline void add_light(const float *px, const float *py, const float *pz, float *v, float lx, float ly, float lz)
{
#if defined(__SSE2__)
    const __m128 one = _mm_set1_ps(1), zero = _mm_setzero_ps();
    // Two four-lane steps cover the eight lanes, so each array passed in must hold eight floats.
    for (int l = 0; l < 8; l += 4) {
        const __m128 dx = _mm_sub_ps(_mm_set1_ps(lx), _mm_loadu_ps(px + l));
        const __m128 dy = _mm_sub_ps(_mm_set1_ps(ly), _mm_loadu_ps(py + l));
        const __m128 dz = _mm_sub_ps(_mm_set1_ps(lz), _mm_loadu_ps(pz + l));
        const __m128 d2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
        const __m128 x = _mm_sub_ps(one, _mm_sqrt_ps(d2));
        // ANDing the compare mask with x gives +0.0 wherever x is not above zero, NaN included,
        // matching the scalar branch that skips those lanes.
        const __m128 y = _mm_and_ps(_mm_cmpgt_ps(x, zero), x);
        const __m128 y5 = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(_mm_mul_ps(y, y), y), y), y);
        _mm_storeu_ps(v + l, _mm_add_ps(_mm_loadu_ps(v + l), y5));
    }
#else
    for (int l = 0; l < 8; l++) {
        const float dx = lx - px[l], dy = ly - py[l], dz = lz - pz[l];
        // A light 0.5 away adds 0.5^5 = 0.03125, and one 1 or more away adds nothing.
        const float x = 1 - std::sqrt(dx * dx + dy * dy + dz * dz);
        if (x > 0)
            v[l] += x * x * x * x * x;
    }
#endif
}

int SCENE_Part12(POINTOBJECT *P, int CAP)
{
    CLOCK.TIME3 = CLOCK.TIME2;
    const TMESH *src = SCENES.SCONTENT.MTORUS;
    TMESH *knot = SCENES.SCONTENT.MTORUS2;
    TABLES_Wait();
    const _SNV_VECTOR *RAND = TABLES_Rand();
    // The rotated copy is written into knot's vertex array, so knot needs at least as many
    // vertices as src.
    if (!RAND || !src || !knot || src->VERTICES <= 0 || knot->VERTICES < src->VERTICES)
        return 0;
    const float alpha = CLOCK.TIME / 13.0f, beta = -CLOCK.TIME / 15.0f;
    POINTS_For(src->VERTICES, [&](int b, int e) {
        for (int v = b; v < e; v++) {
            const float *s = src->VERTEX + 3 * v;
            float *d = knot->VERTEX + 3 * v;
            // Because knot is rebuilt from src every frame, scaled by 0.86 and turned by the
            // time-driven angles, rotations never pile up.
            ROTATE3D(0.86f * s[0], 0.86f * s[1], 0.86f * s[2], alpha, beta, d[0], d[1], d[2]);
        }
    });
    const int nv = src->VERTICES, lights = nv / 200;
    // Every 200th vertex lights the fog: their positions side by side for the inner loop.
    if (light_xyz.size() < 3 * (size_t)(lights + 1))
        light_xyz.resize(3 * (size_t)(lights + 1));
    // These are lights + 1 lights at vertices 0, 200, 400, and so on: with nv = 1050 that makes
    // six, up to vertex 1000.
    for (int k = 0; k <= lights; k++) {
        const int j = 200 * k % nv;
        for (int a = 0; a < 3; a++)
            light_xyz[3 * k + a] = knot->VERTEX[3 * j + a];
    }
    const float *L = light_xyz.data();
    const int n = point_cap(CAP) < 50000 ? point_cap(CAP) : 50000;
    const bool strobe = CLOCK.PATTERN == 29 && CLOCK.ROW % 32 < 16, flip = (CLOCK.TIME / 13) % 4 <= 1;
    const float size0 = 0.08f * (1 + 0.25f * SYNC.TRACKS[13]) * SCENES.SCREEN_FACTOR;
    // Blocks of eight points, each light applied to the whole block.
    enum { LANES = 8 };
    POINTS_For((n + LANES - 1) / LANES, [&](int b, int e) {
        for (int block = b; block < e; block++) {
            const int i0 = block * LANES, lanes = n - i0 < LANES ? n - i0 : LANES;
            float px[LANES], py[LANES], pz[LANES], v[LANES];
            for (int l = 0; l < LANES; l++) {
                // Lanes past the end of a short last block copy lane 0, so add_light reads valid
                // numbers, and only the real lanes are written: n = 13 gives one full block and
                // one block of 5.
                const _SNV_VECTOR &r = RAND[i0 + (l < lanes ? l : 0)];
                px[l] = r.X, py[l] = r.Y, pz[l] = r.Z, v[l] = 0;
            }
            for (int k = 0; k <= lights; k++)
                add_light(px, py, pz, v, L[3 * k], L[3 * k + 1], L[3 * k + 2]);
            for (int l = 0; l < lanes; l++) {
                float w = v[l] * v[l];
                // A w below 0.04, that is v under 0.2, becomes 0, which also makes the point size
                // 0.
                if (w < 0.04f)
                    w = 0;
                // During the first half of every 32 rows of pattern 29, every other pair of TIME /
                // 13 steps shows w instead of 1 - w.
                const float c = strobe && flip ? w : 1 - w;
                put(P[i0 + l], 1.7f * RAND[i0 + l], w * size0, c, c, c);
            }
        }
    });
    return n;
}
