/*
 * Turns four pictures into point clouds for scenes 2 to 5, where each pixel with a nonzero first
 * byte becomes t.n points taken from RAND around its grid position. A serial pass stores the lit
 * pixels of each outer line as running sums in first, so the parallel pass knows where every
 * line's points begin and the threads write separate ranges of P.
 */
#include "show/scenes/scenes_util.h"

#include "show/core/clock.h"
#include "show/core/sync.h"

SCENES_STATE SCENES;

void SCENES_Reset(void)
{
    SCENES = SCENES_STATE{};
}

// One row per portrait: n points per lit pixel, 1/d the spread of each point around its pixel, s
// the point size before SCREEN_FACTOR.
struct portrait_t {
    int start, n;
    float z0, d, s;
};
static const portrait_t PORTRAITS[4] = {
    {20000, 60, -1, 20, 0.013f},
    {30000, 52, -1, 20, 0.013f},
    {40000, 67, -1, 20, 0.013f},
    {50000, 50, 1, 64, 0.014f},
};

int SCENE_Portrait(int SCENE, POINTOBJECT *P, int CAP)
{
    if (SCENE < 2 || SCENE > 5)
        return 0;
    const int q = SCENE - 2;
    const portrait_t &t = PORTRAITS[q];
    CLOCK.TIME3 = CLOCK.TIME2 - t.start;
    const uint8_t *img = SCENES.SCONTENT.PORTRAIT[q];
    TABLES_Wait();
    const _SNV_VECTOR *RAND = TABLES_Rand();
    if (!img || SCENES.SCONTENT.PORTRAIT_SIZE[q] < PORTRAIT_MINSIZE || !RAND)
        return 0;
    const int cap = point_cap(CAP);
    const float amp = q == 0   ? SYNC.TRACKS[3] + 0.5f
                      : q == 1 ? SYNC.TRACKS[2] + 0.5f
                      : q == 2 ? SYNC.TRACKS[0] * 2
                               : SYNC.TRACKS[10] * 2;
    const float time3 = (float)CLOCK.TIME3;
    // The title, q 3, runs over 32 rows of 128 pixels; the others run over 128 columns of 32
    // pixels.
    const int outers = q == 3 ? 32 : 128, inners = q == 3 ? 128 : 32;
    auto lit = [&](int outer, int inner) {
        const int px = q == 3 ? inner : outer, py = q == 3 ? outer : inner;
        // The first byte of pixel (px, py) comes after 18 leading bytes, in rows of 384 bytes with
        // 3 bytes per pixel.
        return img[18 + 3 * px + 384 * py] != 0;
    };
    // Each lit pixel makes t.n points: the first point number of every outer line.
    int first[129];
    first[0] = 0;
    for (int outer = 0; outer < outers; outer++) {
        int lines = 0;
        for (int inner = 0; inner < inners; inner++)
            lines += lit(outer, inner);
        first[outer + 1] = first[outer] + lines * t.n;
    }
    POINTS_For(outers, [&](int b, int e) {
        // Outer line o owns indices first[o] .. first[o + 1] - 1, so slices never overlap, and
        // lines that start at or past cap are skipped.
        for (int outer = b; outer < e && first[outer] < cap; outer++) {
            int idx = first[outer];
            for (int inner = 0; inner < inners && idx < cap; inner++) {
                const int px = q == 3 ? inner : outer, py = q == 3 ? outer : inner;
                _SNV_VECTOR VV = vec(0, (py - 16) / 32.0f, -(px - 64) / 32.0f);
                if (q == 3) {
                    VV.Y /= 1.5f;
                    VV.Z /= 1.5f;
                    VV.Z -= SYNC.TRACKS[23] * RAND[idx].X / 5;
                }
                if (!lit(outer, inner))
                    continue;
                for (int k = 0; k < t.n && idx < cap; k++, idx++) {
                    const _SNV_VECTOR r = RAND[idx];
                    // The burst sweeps through the points, 24 per unit of TIME3.
                    float idopont = idx / 24.0f + 3000;
                    float v = 0;
                    // For example, point 0 has idopont 3000, and at time3 3750 it gets v = sin(pi
                    // / 2) / 2 * amp = amp / 2.
                    if (idopont < time3 && time3 < idopont + 1500)
                        v = std::sin((float)M_PI * (time3 - idopont) / 1500) / 2 * amp;
                    _SNV_VECTOR V1 = v * r;
                    v = (idx / 20.0f + time3 - 3000) / 2000;
                    _SNV_VECTOR V2 = vec(INTERPOLATELINEAR(2, 0, v, 1), 0, INTERPOLATELINEAR(t.z0, 0, v, 1));
                    v = 1;
                    // From 8000 to 10000 v falls from 1 to 0: at 9000 the point is half size and
                    // V2 = r pushes it out along its random vector.
                    if (CLOCK.TIME3 > 8000) {
                        v = (10000 - time3) / 2000;
                        V2 = (1 - v) * 2 * r;
                    }
                    const float c = r.X;
                    float R, G, B;
                    switch (q) {
                    case 0: R = c, G = c, B = 1.2f * c; break;
                    case 1: R = 1.2f * c, G = c, B = c; break;
                    case 2: R = c, G = 1.2f * c, B = c; break;
                    default: {
                        float kk = 0.4f * c + 0.6f * SYNC.TRACKS[0];
                        R = 2.4f * kk, G = kk, B = kk;
                    }
                    }
                    put(P[idx], (1 / t.d) * r + VV + V1 + V2, v * t.s * SCENES.SCREEN_FACTOR, R, G, B);
                }
            }
        }
    });
    // Points past cap were never written, so the count is clipped to cap.
    return first[outers] < cap ? first[outers] : cap;
}
