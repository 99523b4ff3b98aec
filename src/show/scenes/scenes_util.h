// Small helpers shared by the scene units.
#pragma once

#include "show/scenes/scenes.h"
#include "show/scenes/points_pool.h"
#include "show/scenes/tables.h"

#include <cmath>

static inline _SNV_VECTOR vec(float x, float y, float z)
{
    return _SNV_VECTOR{x, y, z, 0};
}
static inline _SNV_VECTOR operator+(_SNV_VECTOR a, _SNV_VECTOR b)
{
    return vec(a.X + b.X, a.Y + b.Y, a.Z + b.Z);
}
static inline _SNV_VECTOR operator-(_SNV_VECTOR a, _SNV_VECTOR b)
{
    return vec(a.X - b.X, a.Y - b.Y, a.Z - b.Z);
}
static inline _SNV_VECTOR operator*(float s, _SNV_VECTOR a)
{
    return vec(s * a.X, s * a.Y, s * a.Z);
}
static inline float length(_SNV_VECTOR a)
{
    return std::sqrt(a.X * a.X + a.Y * a.Y + a.Z * a.Z);
}
static inline _SNV_VECTOR rotate(_SNV_VECTOR v, float alpha, float beta)
{
    _SNV_VECTOR r{};
    ROTATE3D(v.X, v.Y, v.Z, alpha, beta, r.X, r.Y, r.Z);
    return r;
}
// rotate() by a rotation made once for several points (the same bits).
static inline _SNV_VECTOR rotate(_SNV_VECTOR v, const ROTATION3D &m)
{
    _SNV_VECTOR r{};
    ROTATE3D_By(m, v.X, v.Y, v.Z, r.X, r.Y, r.Z);
    return r;
}
static inline _SNV_VECTOR mesh_vertex(const float *a, int i)
{
    return vec(a[3 * i], a[3 * i + 1], a[3 * i + 2]);
}
static inline int round_int(float x)
{
    return (int)std::nearbyint(x);
}
static inline void put(POINTOBJECT &p, _SNV_VECTOR pos, float size, float r, float g, float b)
{
    p.X = pos.X;
    p.Y = pos.Y;
    p.Z = pos.Z;
    p.SIZE = size;
    p.R = r;
    p.G = g;
    p.B = b;
    p.A = 1;
}
// The points a scene may write: the list and RAND both bound it.
static inline int point_cap(int cap)
{
    if (cap > SCENE_MAXPOINTS)
        cap = SCENE_MAXPOINTS;
    if (cap > RAND_COUNT)
        cap = RAND_COUNT;
    return cap < 0 ? 0 : cap;
}

// One triangle of a mesh sampled in rows parallel to edge BC: N + 1 rows, row I from V1 to V2.
struct face_rows_t {
    _SNV_VECTOR VA, VB, VC, NA, NB, NC;
    int n;
};
static inline face_rows_t face_rows(const TMESH &M, int f, float D)
{
    face_rows_t r;
    uint32_t a = M.FACE[3 * f], b = M.FACE[3 * f + 1], c = M.FACE[3 * f + 2];
    r.VA = mesh_vertex(M.VERTEX, a), r.VB = mesh_vertex(M.VERTEX, b), r.VC = mesh_vertex(M.VERTEX, c);
    r.NA = mesh_vertex(M.NORMAL, a), r.NB = mesh_vertex(M.NORMAL, b), r.NC = mesh_vertex(M.NORMAL, c);
    float lab = length(r.VA - r.VB), lac = length(r.VA - r.VC);
    r.n = round_int(D * (lab > lac ? lab : lac));
    if (r.n <= 0)
        r.n = 1;
    return r;
}
// Row I's ends and its M + 1 samples.
static inline int face_row(const face_rows_t &r, int i, float D, _SNV_VECTOR *V1, _SNV_VECTOR *V2)
{
    float t = (float)i / r.n;
    *V1 = INTERVECNC(r.VA, r.VC, t), *V2 = INTERVECNC(r.VA, r.VB, t);
    int m = round_int(length(*V2 - *V1) * D);
    return m <= 0 ? 1 : m;
}

// The samples of face F numbered from FIRST: calls EMIT(idx, VV, normal) for those below CAP.
// Returns FIRST plus the face's samples, or a value of at least CAP once CAP is reached.
template <class F>
static int sample_face(const TMESH &M, int f, float D, int first, int cap, F &&emit)
{
    const face_rows_t r = face_rows(M, f, D);
    int idx = first;
    for (int i = 0; i <= r.n && idx < cap; i++) {
        _SNV_VECTOR V1, V2;
        const int m = face_row(r, i, D, &V1, &V2);
        const float t = (float)i / r.n;
        const _SNV_VECTOR N1 = INTERVECNC(r.NA, r.NC, t), N2 = INTERVECNC(r.NA, r.NB, t);
        const int last = cap - 1 - idx < m ? cap - 1 - idx : m;
        for (int j = 0; j <= last; j++) {
            float u = (float)j / m;
            emit(idx + j, INTERVECNC(V1, V2, u), INTERVECNC(N1, N2, u));
        }
        idx += m + 1;
    }
    return idx;
}

// The samples of face F, or LIMIT when it has at least that many.
static inline int face_count(const TMESH &M, int f, float D, int limit)
{
    const face_rows_t r = face_rows(M, f, D);
    if (r.n >= limit)
        return limit;  // every row has a sample
    int c = 0;
    for (int i = 0; i <= r.n && c < limit; i++) {
        _SNV_VECTOR V1, V2;
        c += face_row(r, i, D, &V1, &V2) + 1;
    }
    return c < limit ? c : limit;
}

// Samples the triangles of M in rows parallel to edge BC at density D, in face order; calls
// EMIT(idx, VV, normal) for each sample until CAP samples are made. Returns the number of samples.
template <class F>
static int sample_surface(const TMESH &M, float D, int cap, F &&emit)
{
    int idx = 0;
    for (int f = 0; f < M.FACES && idx < cap; f++)
        idx = sample_face(M, f, D, idx, cap, emit);
    return idx < cap ? idx : cap;
}

// The same samples made by the point-generation threads: EMIT is called on several threads at
// once, each index once. FIRST holds M.FACES + 1 ints: the faces' first sample numbers.
template <class F>
static int sample_surface_parallel(const TMESH &M, float D, int cap, int *first, F &&emit)
{
    // Counts in slices: a slice stops counting at CAP, the faces after it lie beyond CAP anyway.
    POINTS_For(M.FACES, [&](int b, int e) {
        int sum = 0;
        for (int f = b; f < e; f++) {
            first[f] = sum < cap ? face_count(M, f, D, cap) : 0;
            sum += first[f] < cap - sum ? first[f] : cap - sum;
        }
    });
    int sum = 0;
    for (int f = 0; f < M.FACES; f++) {
        const int c = first[f];
        first[f] = sum;
        sum = c < cap - sum ? sum + c : cap;
    }
    first[M.FACES] = sum;
    POINTS_For(M.FACES, [&](int b, int e) {
        for (int f = b; f < e && first[f] < cap; f++)
            sample_face(M, f, D, first[f], cap, emit);
    });
    return sum;
}
