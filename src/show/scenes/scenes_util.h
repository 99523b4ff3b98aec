// Small helpers shared by the scene units.
#pragma once

#include "show/scenes/scenes.h"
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

// Samples the triangles of M in rows parallel to edge BC at density D; calls EMIT(idx, VV, normal)
// for each sample until CAP samples are made. Returns the number of samples.
template <class F>
static int sample_surface(const TMESH &M, float D, int cap, F &&emit)
{
    int idx = 0;
    for (int f = 0; f < M.FACES; f++) {
        uint32_t a = M.FACE[3 * f], b = M.FACE[3 * f + 1], c = M.FACE[3 * f + 2];
        _SNV_VECTOR VA = mesh_vertex(M.VERTEX, a), VB = mesh_vertex(M.VERTEX, b), VC = mesh_vertex(M.VERTEX, c);
        _SNV_VECTOR NA = mesh_vertex(M.NORMAL, a), NB = mesh_vertex(M.NORMAL, b), NC = mesh_vertex(M.NORMAL, c);
        float lab = length(VA - VB), lac = length(VA - VC);
        int n = round_int(D * (lab > lac ? lab : lac));
        if (n <= 0)
            n = 1;
        for (int i = 0; i <= n; i++) {
            float t = (float)i / n;
            _SNV_VECTOR V1 = INTERVECNC(VA, VC, t), V2 = INTERVECNC(VA, VB, t);
            _SNV_VECTOR N1 = INTERVECNC(NA, NC, t), N2 = INTERVECNC(NA, NB, t);
            int m = round_int(length(V2 - V1) * D);
            if (m <= 0)
                m = 1;
            for (int j = 0; j <= m; j++) {
                if (idx >= cap)
                    return idx;
                float u = (float)j / m;
                emit(idx, INTERVECNC(V1, V2, u), INTERVECNC(N1, N2, u));
                idx++;
            }
        }
    }
    return idx;
}
