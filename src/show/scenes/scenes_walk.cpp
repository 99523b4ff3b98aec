#include "show/scenes/scenes_util.h"

#include "show/core/clock.h"
#include "show/core/sync.h"

static int cell_of(float x)
{
    int c = (int)(1.5f + x);  // toward zero
    return c < 0 ? 0 : c > 2 ? 2 : c;
}

int SCENE_PART10(POINTOBJECT *P, int CAP)
{
    TIME3 = TIME2 - 200000;
    if (!RAND || !SP)
        return 0;
    const int n = point_cap(CAP) < SP_COUNT ? point_cap(CAP) : SP_COUNT;
    const int lit = (TIME / 107) % 27;  // one cell after another, one per sixteenth note
    const float size0 = SCREEN_FACTOR * 0.01f, t14 = 4 * TRACKS[14];
    for (int i = 0; i < n; i++) {
        const _SNV_VECTOR r = RAND[i];
        _SNV_VECTOR VV{};
        SPLINE_INTERPOLATE(VV, SP[i], TIME3 / 2400.0f + 1 + r.X / 5);
        const int cell = 9 * cell_of(VV.X) + 3 * cell_of(VV.Y) + cell_of(VV.Z);
        float v = std::fabs(std::sin(TIME3 / 1000.0f + r.X * (float)M_PI)) / 1.2f;
        v *= v;
        if (cell == lit)
            v *= 2;
        put(P[i], (1 / 1.6f) * VV, (t14 * v + 1) * size0, v, v, v);
    }
    return n;
}

int SCENE_BURST(int SCENE, POINTOBJECT *P, int CAP)
{
    int start, L;
    float div, sign, size, c;
    switch (SCENE) {
    case 11: start = 240000, L = 170, div = 13, sign = -1, size = SCREEN_FACTOR * 0.03f, c = 0; break;
    case 13: start = 250000, L = 100, div = 15, sign = 1, size = SCREEN_FACTOR * 0.02f, c = 0; break;
    case 14:
        start = 260000, L = 170, div = 14, sign = -1, size = TRACKS[4] * 0.01f * SCREEN_FACTOR + 0.03f, c = 0.6f;
        break;
    case 15:
        start = 270000, L = 200, div = 15, sign = 1, size = SCREEN_FACTOR * 0.04f, c = (1 - TRACKS[4]) * 0.6f;
        break;
    default: return 0;
    }
    TIME3 = TIME2 - start;
    if (!RAND2)
        return 0;
    const int cap = point_cap(CAP);
    const float turn = sign * TIME3 / div;
    int idx = 0;
    for (int a = 0; a < 50; a++)
        for (int b = 0; b < 1000; b++) {
            if (idx >= cap)
                return idx;
            _SNV_VECTOR VV = ((float)b / L * 0.1f) * RAND2[a];
            float v = length(VV);
            v = v > 1 ? 1 : v;
            // Points near the centre turn most: each ray winds into a spiral.
            const float w = (1 - v) * turn;
            VV = rotate(VV, w, w);
            put(P[idx++], 2 * VV, size, c, c, c);
        }
    return idx;
}

int SCENE_PART12(POINTOBJECT *P, int CAP)
{
    TIME3 = TIME2;
    const TMESH *src = SCONTENT.MTORUS;
    TMESH *knot = SCONTENT.MTORUS2;
    if (!RAND || !src || !knot || src->VERTICES <= 0 || knot->VERTICES < src->VERTICES)
        return 0;
    const float alpha = TIME / 13.0f, beta = -TIME / 15.0f;
    for (int v = 0; v < src->VERTICES; v++) {
        const float *s = src->VERTEX + 3 * v;
        float *d = knot->VERTEX + 3 * v;
        ROTATE3D(0.86f * s[0], 0.86f * s[1], 0.86f * s[2], alpha, beta, d[0], d[1], d[2]);
    }
    const int nv = src->VERTICES, lights = nv / 200;
    const int n = point_cap(CAP) < 50000 ? point_cap(CAP) : 50000;
    const bool strobe = PATTERN == 29 && ROW % 32 < 16, flip = (TIME / 13) % 4 <= 1;
    const float size0 = 0.08f * (1 + 0.25f * TRACKS[13]) * SCREEN_FACTOR;
    for (int i = 0; i < n; i++) {
        const _SNV_VECTOR VV = RAND[i];
        float v = 0;
        for (int k = 0; k <= lights; k++) {
            const int j = 200 * k % nv;
            float x = 1 - length(mesh_vertex(knot->VERTEX, j) - VV);
            if (x > 0)
                v += x * x * x * x * x;
        }
        v *= v;
        if (v < 0.04f)
            v = 0;
        const float c = strobe && flip ? v : 1 - v;
        put(P[i], 1.7f * VV, v * size0, c, c, c);
    }
    return n;
}
