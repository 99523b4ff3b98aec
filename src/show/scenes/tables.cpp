/*
 * Builds and hands out the start-up tables: RAND holds coordinates in steps of 1/1000, RAND2 holds
 * turned unit vectors, KOCK holds the cell patterns, and SP holds walks. Each walk steps from the
 * origin into cells of value 1 and is read back as a spline with every point doubled. The draws
 * from RANDOM come in a fixed order, X before Y before Z and walk after walk. TABLES_Wait lets a
 * scene block until a builder that set WAIT has finished.
 */
#include "show/scenes/tables.h"

#include "base/rng.h"

#include "base/mem.h"

#include <cmath>

// The module's state: the tables and the wait for their builder.
static struct {
    _SNV_VECTOR *RAND;
    _SNV_VECTOR *RAND2;
    WALK *SP;
    void (*WAIT)(void);
} TABLES;

const _SNV_VECTOR *TABLES_Rand(void)
{
    return TABLES.RAND;
}

const _SNV_VECTOR *TABLES_Rand2(void)
{
    return TABLES.RAND2;
}

const WALK *TABLES_Sp(void)
{
    return TABLES.SP;
}

void TABLES_Alloc(void)
{
    // RAND stands for all three blocks: once it is set, the call returns at once.
    if (TABLES.RAND)
        return;
    // A few large blocks instead of two per spline: the walks are never released one by one.
    TABLES.RAND = (_SNV_VECTOR *)SYS_MemGet(sizeof(_SNV_VECTOR) * RAND_COUNT, "RAND");
    TABLES.RAND2 = (_SNV_VECTOR *)SYS_MemGet(sizeof(_SNV_VECTOR) * RAND2_COUNT, "RAND2");
    TABLES.SP = (WALK *)SYS_MemGet(sizeof(WALK) * SP_COUNT, "SP");
}

static float random_unit(void)
{
    return (float)RANDOM(2000) / 1000.0f - 1.0f;
}

void TABLES_BuildRand(TABLES_TICK tick)
{
    for (int i = 0; i < RAND_COUNT; i++) {
        // Separate statements keep the order X, Y, Z.
        TABLES.RAND[i].X = random_unit();
        TABLES.RAND[i].Y = random_unit();
        TABLES.RAND[i].Z = random_unit();
        TABLES.RAND[i].P = 0;
        // Ticks come at i = 0, 100000, ..., 500000, six in all, which is TABLES_RAND_TICKS.
        if (i % 100000 == 0 && tick)
            tick();
    }
}

static bool pattern_has_one(int k)
{
    for (int x = 0; x < 3; x++)
        for (int y = 0; y < 3; y++)
            for (int z = 0; z < 3; z++)
                if (KOCK[x][y][z][k] == 1)
                    return true;
    return false;
}

void TABLES_BuildKock(void)
{
    for (int x = 0; x < 3; x++)
        for (int y = 0; y < 3; y++)
            for (int z = 0; z < 3; z++)
                for (int k = 0; k <= 10; k++)
                    KOCK[x][y][z][k] = (unsigned char)RANDOM(4);
    // A pattern without a 1-cell would leave its walk step nowhere to go.
    for (int k = 1; k <= 9; k++) {
        // A pattern gets up to 64 fresh draws; if none of them has a 1-cell, the centre cell is
        // set to 1.
        for (int tries = 0; tries < 64 && !pattern_has_one(k); tries++)
            for (int x = 0; x < 3; x++)
                for (int y = 0; y < 3; y++)
                    for (int z = 0; z < 3; z++)
                        KOCK[x][y][z][k] = (unsigned char)RANDOM(4);
        if (!pattern_has_one(k))
            KOCK[1][1][1][k] = 1;
    }
}

// A draw in 1/1000 steps strictly inside (lo, hi).
static float random_inside(float lo, float hi)
{
    return lo + (hi - lo) * (float)(RANDOM(999) + 1) / 1000.0f;
}

static int walk_fallback(const _SNV_VECTOR &from, _SNV_VECTOR *to)
{
    const float f[3] = {from.X, from.Y, from.Z};
    int cells[27], reach[27], ncells = 0, nreach = 0;
    // Cell c is 9i + 3j + k, and along each axis index idx covers idx - 1.5 .. idx - 0.5. A 1-cell
    // is within reach when that span overlaps FROM - 2 .. FROM + 1.999 on every axis.
    for (int c = 0; c < 27; c++) {
        int i = c / 9, j = c / 3 % 3, k = c % 3;
        if (KOCKC[i][j][k] != 1)
            continue;
        cells[ncells++] = c;
        const int idx[3] = {i, j, k};
        bool ok = true;
        for (int a = 0; a < 3 && ok; a++) {
            float lo = idx[a] - 1.5f, hi = idx[a] - 0.5f;
            // For example, from X = 1 with i = 0, the spans -1 .. 2.999 and -1.5 .. -0.5 overlap,
            // and the draw is later clipped to -1 .. -0.5.
            ok = f[a] - 2.0f < hi && f[a] + 1.999f > lo;
        }
        if (ok)
            reach[nreach++] = c;
    }
    // The choice falls to a reachable cell first, else any 1-cell, else the centre cell 13 when
    // the pattern has none.
    int c = nreach ? reach[RANDOM(nreach)] : ncells ? cells[RANDOM(ncells)] : 13;
    const int idx[3] = {c / 9, c / 3 % 3, c % 3};
    float p[3];
    for (int a = 0; a < 3; a++) {
        float lo = idx[a] - 1.5f, hi = idx[a] - 0.5f;
        if (nreach) {
            lo = f[a] - 2.0f > lo ? f[a] - 2.0f : lo;
            hi = f[a] + 1.999f < hi ? f[a] + 1.999f : hi;
        }
        p[a] = random_inside(lo, hi);
    }
    *to = from;
    to->X = p[0];
    to->Y = p[1];
    to->Z = p[2];
    return WALK_TRIES + 1;
}

int WALK_Step(const _SNV_VECTOR &FROM, _SNV_VECTOR *TO)
{
    for (int t = 1; t <= WALK_TRIES; t++) {
        float x = (float)RANDOM(4000) / 1000.0f - 2.0f;
        float y = (float)RANDOM(4000) / 1000.0f - 2.0f;
        float z = (float)RANDOM(4000) / 1000.0f - 2.0f;
        if (CHECK(FROM, x, y, z)) {
            *TO = FROM;
            TO->X = FROM.X + x;
            TO->Y = FROM.Y + y;
            TO->Z = FROM.Z + z;
            return t;
        }
    }
    return walk_fallback(FROM, TO);
}

void TABLES_BuildSp(TABLES_TICK tick, int COUNT)
{
    if (COUNT > SP_COUNT)
        COUNT = SP_COUNT;
    for (int s = 0; s < COUNT; s++) {
        _SNV_VECTOR at{0, 0, 0, 0};
        // Step k uses pattern k, copied into the single global KOCKC that the fall-back reads, so
        // walks are built one after another.
        for (int k = 1; k <= SP_POINTS; k++) {
            for (int x = 0; x < 3; x++)
                for (int y = 0; y < 3; y++)
                    for (int z = 0; z < 3; z++)
                        KOCKC[x][y][z] = KOCK[x][y][z][k];
            _SNV_VECTOR next;
            WALK_Step(at, &next);
            float *p = TABLES.SP[s].POINT[k - 1];
            p[0] = next.X, p[1] = next.Y, p[2] = next.Z;
            at = _SNV_VECTOR{next.X, next.Y, next.Z, 0};
        }
        if (s % 5000 == 0 && tick)
            tick();
    }
}

_SNV_VECTOR WALK_Key(int S, int K)
{
    if (K <= 0)
        return _SNV_VECTOR{0, 0, 0, 0};
    // Keys 1 and 2 give point 0, keys 3 and 4 give point 1, and so on up to keys 17 and 18 for
    // point 8.
    const float *p = TABLES.SP[S].POINT[(K + 1) / 2 - 1];
    return _SNV_VECTOR{p[0], p[1], p[2], 0};
}

void WALK_Interpolate(_SNV_VECTOR &POSITION, int S, float FRAME)
{
    if (std::isnan(FRAME))
        return;
    float t = 0;
    const int i = SPLINE_Segment(SP_KEYS, FRAME, &t);
    if (i < 0 || i >= SP_KEYS - 1) {
        POSITION = WALK_Key(S, i < 0 ? 0 : SP_KEYS - 1);
        return;
    }
    // The tangent of key k is (key k + 1 - key k - 1) / 6 with the end keys standing in for the ones
    // past them, as SPLINE_INITIALIZE gives it: segment i needs keys i - 1 .. i + 2.
    const _SNV_VECTOR k0 = WALK_Key(S, i - 1), k1 = WALK_Key(S, i), k2 = WALK_Key(S, i + 1),
                      k3 = WALK_Key(S, i + 2 < SP_KEYS ? i + 2 : SP_KEYS - 1);
    _SNV_VECTOR e1, e2;
    SPLINE_INIT_EASE(e1, k0, k2);
    SPLINE_INIT_EASE(e2, k1, k3);
    SPLINE_Bezier(POSITION, k1, e1, k2, e2, t);
}

void TABLES_SetWait(void (*WAIT)(void))
{
    TABLES.WAIT = WAIT;
}

void TABLES_Wait(void)
{
    if (!TABLES.WAIT)
        return;
    void (*wait)(void) = TABLES.WAIT;
    // WAIT is cleared before it runs, so only the first call waits, and a call made from inside it
    // returns at once.
    TABLES.WAIT = nullptr;
    wait();
}

void TABLES_BuildRand2(TABLES_TICK tick)
{
    for (int i = 0; i < RAND2_COUNT; i++) {
        // Turning (1, 0, 0) by two whole-number angles keeps the length at 1; ticks come at every
        // 20000th i, six in all.
        float alpha = (float)RANDOM(360);
        float beta = (float)RANDOM(360);
        _SNV_VECTOR &v = TABLES.RAND2[i];
        ROTATE3D(1, 0, 0, alpha, beta, v.X, v.Y, v.Z);
        v.P = 0;
        if (i % 20000 == 0 && tick)
            tick();
    }
}
