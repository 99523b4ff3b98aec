/*
 * Geometry and animation helpers for the scenes. Mesh data from three files is validated into a
 * TMESH that points at the loaded buffers, and vertices can be centred and scaled into the unit
 * sphere. Keyed positions are eased with cubic Beziers, using tangents precomputed by
 * SPLINE_INITIALIZE. Points are turned by two angles, pulses follow CLOCK.TIME, and CHECK tests a
 * point against the 3x3x3 grid KOCKC.
 */
#include "show/core/geom.h"

#include "show/core/clock.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include "show/core/loadfile.h"
#include "base/log.h"
#include <string>

// Mesh files are little-endian arrays used in place.
static_assert(std::endian::native == std::endian::little);

unsigned char KOCK[3][3][3][11];
// Indexed [x][y][z] by cell_index; CHECK counts only the value 1 as filled.
unsigned char KOCKC[3][3][3];

static const float SPLINE_CONST_05 = 0.5f;
static const float SPLINE_CONST_3 = 3.0f;
// The ease divisor applied to every component, P included.
static const _SNV_VECTOR SPLINE_CONST_6P = {6, 6, 6, 6};

int MESH_FromBuffers(TMESH *MESH, void *face, size_t faceSize, void *vertex, size_t vertexSize, void *normal,
                     size_t normalSize, const char **why)
{
    const char *dummy;
    // Lets callers pass no reason pointer.
    if (!why)
        why = &dummy;
    *MESH = TMESH{};
    // A face is three 32-bit indices and a vertex three floats, 12 bytes each; a partial trailing
    // record is ignored, so 30 bytes give 2 faces.
    size_t faces = faceSize / 12, vertices = vertexSize / 12;
    if (!face || !vertex || !normal || faces == 0 || vertices == 0) {
        *why = "empty mesh";
        return -1;
    }
    // The counts are stored in int fields.
    if (faces > INT32_MAX || vertices > INT32_MAX) {
        *why = "mesh too large";
        return -1;
    }
    if (normalSize < vertices * 12) {
        *why = "fewer normals than vertices";
        return -1;
    }
    const uint32_t *idx = (const uint32_t *)face;
    // Every index is checked, so each one addresses a vertex and its normal inside the buffers.
    for (size_t i = 0; i < faces * 3; i++)
        if (idx[i] >= vertices) {
            *why = "face index past the last vertex";
            return -1;
        }
    // TMESH points into the caller's buffers, so they must outlive it.
    MESH->FACE = (uint32_t *)face;
    MESH->VERTEX = (float *)vertex;
    MESH->NORMAL = (float *)normal;
    MESH->FACES = (int)faces;
    MESH->VERTICES = (int)vertices;
    return 0;
}

void CENTERGEOMETRY(float *VERTEX, int VERTICES)
{
    if (!VERTEX || VERTICES <= 0)
        return;
    float mn[3], mx[3];
    // Bounds start at the first vertex, so no sentinel values are needed.
    for (int c = 0; c < 3; c++)
        mn[c] = mx[c] = VERTEX[c];
    for (int v = 1; v < VERTICES; v++)
        for (int c = 0; c < 3; c++) {
            float x = VERTEX[v * 3 + c];
            if (x > mx[c])
                mx[c] = x;
            if (x < mn[c])
                mn[c] = x;
        }
    float centre[3];
    // The centre of the bounding box, not the mean of the vertices.
    for (int c = 0; c < 3; c++)
        centre[c] = (mn[c] + mx[c]) / 2;
    float hmax = 0;
    for (int v = 0; v < VERTICES; v++) {
        float *p = VERTEX + v * 3;
        for (int c = 0; c < 3; c++)
            p[c] -= centre[c];
        // The largest distance from the centre, so after dividing, every vertex lies within the
        // unit sphere and the farthest lies on it. Points at x 2 and 6 become -1 and 1.
        hmax = std::max(hmax, std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]));
    }
    // All vertices equal: centred, but there is no extent to scale by.
    if (hmax == 0)
        return;
    for (int i = 0; i < VERTICES * 3; i++)
        VERTEX[i] /= hmax;
}

_SNV_VECTOR INTERVECNC(_SNV_VECTOR V1, _SNV_VECTOR V2, float VALUE)
{
    // P is taken from V1, not interpolated.
    _SNV_VECTOR r = V1;
    r.X = V1.X + (V2.X - V1.X) * VALUE;
    r.Y = V1.Y + (V2.Y - V1.Y) * VALUE;
    r.Z = V1.Z + (V2.Z - V1.Z) * VALUE;
    return r;
}

_SNV_VECTOR _SNV_VECTOR_NORMALIZE(_SNV_VECTOR V)
{
    float len = std::sqrt(V.X * V.X + V.Y * V.Y + V.Z * V.Z);
    _SNV_VECTOR r = V;
    // A zero vector comes back as zero instead of NaN.
    if (len == 0) {
        r.X = r.Y = r.Z = 0;
        return r;
    }
    r.X = V.X / len;
    r.Y = V.Y / len;
    r.Z = V.Z / len;
    return r;
}

// Sine and cosine of an angle in degrees. A zero angle (many scenes turn about one axis only) skips
// the library calls with their own results: sin(+-0) is +-0, cos(+-0) is 1.
static void sin_cos_degrees(float a, double *s, double *c)
{
    const double r = a * M_PI / 180;
    if (r == 0) {
        *s = r;
        *c = 1;
        return;
    }
    *s = std::sin(r);
    *c = std::cos(r);
}

ROTATION3D ROTATION3D_Make(float ALPHA, float BETA)
{
    ROTATION3D r;
    // BETA's values fill SX/CX and ALPHA's fill SY/CY. In ROTATE3D_By the point turns by BETA
    // about the Y axis, then by ALPHA about the X axis.
    sin_cos_degrees(BETA, &r.SX, &r.CX);
    sin_cos_degrees(ALPHA, &r.SY, &r.CY);
    return r;
}

void ROTATE3D_By(const ROTATION3D &R, float X, float Y, float Z, float &XX, float &YY, float &ZZ)
{
    // The matrix is Rx(ALPHA) x Ry(BETA): with ALPHA 0, Y passes through unchanged, and with BETA
    // 0, X does.
    const double sx = R.SX, cx = R.CX, sy = R.SY, cy = R.CY;
    // Inputs are copied first, so the outputs may alias them.
    float xx = (float)(cx * X + sx * Z);
    float yy = (float)(sx * sy * X + cy * Y - cx * sy * Z);
    float zz = (float)(-sx * cy * X + sy * Y + cx * cy * Z);
    XX = xx;
    YY = yy;
    ZZ = zz;
}

void ROTATE3D(float X, float Y, float Z, float ALPHA, float BETA, float &XX, float &YY, float &ZZ)
{
    ROTATE3D_By(ROTATION3D_Make(ALPHA, BETA), X, Y, Z, XX, YY, ZZ);
}

float INTERPOLATELINEAR(float MIN, float MAX, float VALUE, int TYPEI)
{
    // TYPEI 1 eases out; TYPEI 2 computes 1 - cos(v x 90 degrees) and eases in; anything else is
    // linear. At v 0.5 these give 0.707, 0.293 and 0.5 of the range.
    float v = std::clamp(VALUE, 0.0f, 1.0f);
    switch (TYPEI) {
    case 1: return MIN + (MAX - MIN) * (float)std::sin(v * M_PI / 2);
    case 2: return MIN + (MAX - MIN) * (float)(1 - std::sin(v * M_PI / 2 + M_PI / 2));
    default: return MIN + (MAX - MIN) * v;
    }
}

float SPIKE1(int POS, float SPEED)
{
    // 1 at POS, falling as a cube to 0 after SPEED ms; halfway gives 0.125.
    if (CLOCK.TIME < POS)
        return 0;
    float v = std::clamp(1 - (CLOCK.TIME - POS) / SPEED, 0.0f, 1.0f);
    return v * v * v;
}

float SPIKE11(int POS, float SPEED)
{
    if (CLOCK.TIME < POS)
        return 0;
    // Rises as a cube from 0 to 360 over SPEED ms and then holds; halfway gives 45.
    float v = std::min((CLOCK.TIME - POS) / SPEED, 1.0f);
    return 360 * v * v * v;
}

// The cell (0 .. 2) whose open interval (i - 1.5, i - 0.5) holds P, or 3 on a border or outside:
// the cells are disjoint, so this is the one cell the point can be in. Without branches: the walks
// call it for every random draw, and the draws are what a branch predictor cannot guess.
static inline unsigned cell_index(float p)
{
    // p 0.2 gives cell 1 and p -1.2 gives cell 0, while p 0.5 and NaN give 3.
    const unsigned inside = (p > -1.5f) & (p < 1.5f) & (p != -0.5f) & (p != 0.5f);
    const unsigned i = (unsigned)(p > -0.5f) + (unsigned)(p > 0.5f);
    return inside ? i : 3;
}

bool CHECK(_SNV_VECTOR V, float X, float Y, float Z)
{
    // One lookup instead of a search over the cells.
    const unsigned i = cell_index(V.X + X), j = cell_index(V.Y + Y), k = cell_index(V.Z + Z);
    // The grid is read only when all three indices are below 3.
    return ((i < 3) & (j < 3) & (k < 3)) && KOCKC[i][j][k] == 1;
}

void SPLINE_INIT_EASE(_SNV_VECTOR &OUT, _SNV_VECTOR VEC1, _SNV_VECTOR VEC2)
{
    // A sixth of the chord makes the Bezier's end tangent, 3 x E, half the neighbour difference,
    // as in a Catmull-Rom curve.
    OUT.X = (VEC2.X - VEC1.X) / SPLINE_CONST_6P.X;
    OUT.Y = (VEC2.Y - VEC1.Y) / SPLINE_CONST_6P.Y;
    OUT.Z = (VEC2.Z - VEC1.Z) / SPLINE_CONST_6P.Z;
    OUT.P = (VEC2.P - VEC1.P) / SPLINE_CONST_6P.P;
}

void SPLINE_INITIALIZE(SPLINE &SCENE)
{
    // Same scheme as the keyed camera tracks, but P is eased too.
    int n = SCENE.POSKEYS;
    _SNV_VECTOR *P = SCENE.POSITION, *E = SCENE.EASE;
    if (n <= 0 || !P || !E)
        return;
    if (n == 1) {
        E[0] = _SNV_VECTOR{};
        return;
    }
    SPLINE_INIT_EASE(E[0], P[0], P[1]);
    SPLINE_INIT_EASE(E[n - 1], P[n - 2], P[n - 1]);
    for (int i = 1; i <= n - 2; i++)
        SPLINE_INIT_EASE(E[i], P[i - 1], P[i + 1]);
}

static float bezier(float p0, float e0, float p1, float e1, float t)
{
    float s = 1 - t;
    return s * s * s * p0 + SPLINE_CONST_3 * s * s * t * (p0 + e0) + SPLINE_CONST_3 * s * t * t * (p1 - e1) +
           t * t * t * p1;
}

int SPLINE_Segment(int POSKEYS, float FRAME, float *T)
{
    // Ties to even: FRAME 1.0 stays in the first segment, FRAME 2.0 lands on key 2.
    double r = std::nearbyint((double)FRAME - SPLINE_CONST_05);
    // r rounds FRAME - 0.5, so T = FRAME - r stays in 0 .. 1. FRAME 2.7 gives segment 2 with T
    // 0.7, and FRAME 0.9 gives -1, so the caller holds key 0.
    if (r <= 0)
        return -1;
    // At or past the last key, the last key is held.
    if (r >= POSKEYS - 1)
        return POSKEYS - 1;
    int i = (int)r;
    *T = FRAME - i;
    return i;
}

void SPLINE_Bezier(_SNV_VECTOR &POSITION, const _SNV_VECTOR &P0, const _SNV_VECTOR &E0, const _SNV_VECTOR &P1,
                   const _SNV_VECTOR &E1, float T)
{
    POSITION.X = bezier(P0.X, E0.X, P1.X, E1.X, T);
    POSITION.Y = bezier(P0.Y, E0.Y, P1.Y, E1.Y, T);
    POSITION.Z = bezier(P0.Z, E0.Z, P1.Z, E1.Z, T);
    POSITION.P = bezier(P0.P, E0.P, P1.P, E1.P, T);
}

void SPLINE_INTERPOLATE(_SNV_VECTOR &POSITION, const SPLINE &SCENE, float FRAME)
{
    int n = SCENE.POSKEYS;
    const _SNV_VECTOR *P = SCENE.POSITION, *E = SCENE.EASE;
    // A NaN FRAME leaves POSITION unchanged.
    if (n <= 0 || !P || !E || std::isnan(FRAME))
        return;
    float t = 0;
    const int i = SPLINE_Segment(n, FRAME, &t);
    // Outside the interpolated segments the end key is copied whole, P included.
    if (i < 0)
        POSITION = P[0];
    else if (i >= n - 1)
        POSITION = P[n - 1];
    else
        SPLINE_Bezier(POSITION, P[i], E[i], P[i + 1], E[i + 1], t);
}

int LOADMESH2(TMESH &MESH, const char *NAME)
{
    std::string n(NAME);
    uint32_t fs, vs, ns;
    // Each file is read only if the previous one loaded, and the loaded buffers become the mesh's
    // storage.
    void *face = LOADFILE((n + ".face").c_str(), &fs);
    void *vertex = face ? LOADFILE((n + ".vertex").c_str(), &vs) : nullptr;
    void *normal = vertex ? LOADFILE((n + ".vertexnormal").c_str(), &ns) : nullptr;
    if (!normal)
        return -1;
    const char *why = "";
    // A rejected mesh is logged with the reason MESH_FromBuffers set.
    if (MESH_FromBuffers(&MESH, face, fs, vertex, vs, normal, ns, &why) != 0) {
        SYS_DbgPrintfEx(3, "[mesh] %s: %s\n", NAME, why);
        return -1;
    }
    return 0;
}
