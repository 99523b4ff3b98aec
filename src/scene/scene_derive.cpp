// Derived data of a scene: checked indices, face data, tangent frames, connectivity and the
// shadow-volume arrays.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <vector>

#include "base/log.h"
#include "base/mem.h"
#include "scene/scene.h"

namespace {

_SNV_VECTOR sub(_SNV_VECTOR a, _SNV_VECTOR b)
{
    // The fourth component P is always 0 in the result, so the difference is a direction whatever
    // P the inputs carry.
    return _SNV_VECTOR{a.X - b.X, a.Y - b.Y, a.Z - b.Z, 0};
}

_SNV_VECTOR cross(_SNV_VECTOR a, _SNV_VECTOR b)
{
    // Right-handed cross product of the X, Y, Z parts; P of both inputs is ignored and the
    // result's P is 0.
    return _SNV_VECTOR{a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X, 0};
}

// Allocates N zeroed elements under NAME into P (released first). False when memory ran out.
template <class T>
bool alloc(T *&p, int64_t n, const char *name)
{
    // Releasing first lets a repeated derive replace the previous block instead of keeping both.
    SYS_MemFree(&p);
    // A zero or negative count succeeds without allocating, so an empty object goes through the
    // same steps as any other.
    if (n <= 0)
        return true;
    // Keeps the byte size within INT_MAX: for a 16-byte element at most INT_MAX / 16 = 134217727
    // elements pass.
    if (uint64_t(n) > uint64_t(INT_MAX) / sizeof(T)) {
        SYS_DbgPrintf(1, "[snv] %s: %lld elements are too many\n", name, (long long)n);
        return false;
    }
    p = static_cast<T *>(SYS_MemGet(size_t(n) * sizeof(T), name));
    return p != nullptr;
}

// Counts of arrays that are absent are 0, so nothing below reads through a null array.
void dropAbsent(_SNV_OBJECT &o)
{
    // A negative count is treated like a missing array, so every later loop bound is at least 0.
    if (!o.VERTEX || o.VERTICES < 0)
        o.VERTICES = 0;
    if (!o.FACE || o.FACES < 0)
        o.FACES = 0;
    if (!o.STRIP || o.STRIPLENGTH < 0)
        o.STRIPLENGTH = 0;
    if (!o.POSITION || o.POSKEYS < 0)
        o.POSKEYS = 0;
    if (!o.ROTATE || o.ROTKEYS < 0)
        o.ROTKEYS = 0;
    if (!o.SCALE || o.SCALEKEYS < 0)
        o.SCALEKEYS = 0;
}

bool validVertex(int32_t v, int32_t vertices)
{
    // Half-open range 0..vertices-1; with no vertices every index fails, so every face of such an
    // object is dropped.
    return v >= 0 && v < vertices;
}

// Drops faces that name a vertex the object does not have; true when any was dropped.
bool checkFaces(_SNV_OBJECT &o, const char *owner)
{
    // Compacts in place and keeps face order: kept never exceeds i, so each write lands on a face
    // already read.
    int32_t kept = 0;
    for (int32_t i = 0; i < o.FACES; i++) {
        _SNV_FACE f = o.FACE[i];
        if (validVertex(f.A, o.VERTICES) && validVertex(f.B, o.VERTICES) && validVertex(f.C, o.VERTICES))
            o.FACE[kept++] = f;
    }
    if (kept == o.FACES)
        return false;
    SYS_DbgPrintf(1, "[snv] %s: %d faces name missing vertices; dropped\n", owner, o.FACES - kept);
    // Only the count shrinks; the block is not reallocated.
    o.FACES = kept;
    // Tells the caller that stored connectivity indexes faces by their old positions.
    return true;
}

void checkStrip(_SNV_OBJECT &o, const char *owner)
{
    for (int32_t i = 0; i < o.STRIPLENGTH; i++) {
        // One index past the vertices drops the whole strip rather than clipping it.
        if (o.STRIP[i] >= o.VERTICES) {
            SYS_DbgPrintf(1, "[snv] %s: strip index %d past the vertices; strip dropped\n", owner, o.STRIP[i]);
            SYS_MemFree(&o.STRIP);
            o.STRIPLENGTH = 0;
            return;
        }
    }
}

bool checkNeighbours(_SNV_OBJECT &o, bool recompute, const char *name)
{
    // Discarding here sends the code down the rebuild path below.
    if (recompute)
        SYS_MemFree(&o.NEIGHBOUR);
    if (o.NEIGHBOUR) {
        // Reads the neighbour triples as one flat run of 3 * FACES ints, one per edge; any entry
        // outside -1..FACES-1 becomes -1, meaning no neighbour, so lookups by face index stay in
        // range.
        int32_t *n = &o.NEIGHBOUR[0].A;
        for (int64_t i = 0; i < 3 * int64_t(o.FACES); i++)
            if (n[i] < -1 || n[i] >= o.FACES)
                n[i] = -1;
        return true;
    }
    // With no faces there is nothing to connect and no block is allocated.
    if (o.FACES <= 0)
        return true;
    if (!alloc(o.NEIGHBOUR, o.FACES, name))
        return false;
    // Fills every edge slot; _SNV_SETCONNECTIVITY holds the pairing rule.
    _SNV_SETCONNECTIVITY(o);
    return true;
}

bool faceData(_SNV_OBJECT &o, const char *name)
{
    int32_t F = o.FACES;
    // LIGHTVISIBLE and CONTOUR get 16 spare elements beyond one and three per face; all five
    // blocks are replaced on every derive.
    if (!alloc(o.PLANE, F, name) || !alloc(o.LIGHTVISIBLE, int64_t(F) + 16, name) ||
        !alloc(o.CONTOUR, 3 * int64_t(F) + 16, name) || !alloc(o.FACECENTER, F, name) || !alloc(o.FACENORMAL, F, name))
        return false;
    const _SNV_VECTOR *V = o.VERTEX;
    for (int32_t i = 0; i < F; i++) {
        _SNV_VECTOR a = V[o.FACE[i].A], b = V[o.FACE[i].B], c = V[o.FACE[i].C];
        // Normal from the edges b->a and b->c, normalized, so the plane distance below is in scene
        // units.
        _SNV_VECTOR n = _SNV_VECTOR_NORMALIZE(cross(sub(a, b), sub(c, b)));
        // Cleared so the stored normal is a pure direction even if normalizing touched P.
        n.P = 0;
        o.FACENORMAL[i] = n;
        o.FACECENTER[i] = _SNV_VECTOR{(a.X + b.X + c.X) / 3, (a.Y + b.Y + c.Y) / 3, (a.Z + b.Z + c.Z) / 3, 0};
        // Plane n.p + d = 0 through corner a: with n = (0,0,1) and a = (0,0,5), d = -5, and any
        // point with Z = 5 gives 5 - 5 = 0.
        o.PLANE[i] = _SNV_PLANE{n.X, n.Y, n.Z, -(n.X * a.X + n.Y * a.Y + n.Z * a.Z)};
    }
    return true;
}

bool tangents(_SNV_OBJECT &o, const char *name)
{
    // Allocated before the texture check, so every object has both arrays, one element per vertex.
    if (!alloc(o.TANGENT, o.VERTICES, name) || !alloc(o.BINORMAL, o.VERTICES, name))
        return false;
    // Without texture coordinates there is no tangent frame: the arrays stay zero.
    if (!o.TEXCOORD)
        return true;
    const _SNV_VECTOR *V = o.VERTEX;
    for (int32_t i = 0; i < o.FACES; i++) {
        _SNV_FACE f = o.FACE[i];
        _SNV_VECTOR t{}, b{};
        // Texture coordinates are widened with U in X and V in Y, the layout _SNV_DOT3TANGENTBASIS
        // reads.
        _SNV_DOT3TANGENTBASIS(V[f.A], V[f.B], V[f.C], UVW2XYZ(o.TEXCOORD[f.A]), UVW2XYZ(o.TEXCOORD[f.B]),
                              UVW2XYZ(o.TEXCOORD[f.C]), t, b);
        // Each face writes only to its first vertex; a later face with the same first vertex
        // overwrites the frame, and a vertex that is never first keeps the zero vector.
        o.TANGENT[f.A] = _SNV_VECTOR_NORMALIZE(t);
        o.BINORMAL[f.A] = _SNV_VECTOR_NORMALIZE(b);
    }
    // Normalizes every vertex again, including those no face wrote.
    for (int32_t i = 0; i < o.VERTICES; i++) {
        o.TANGENT[i] = _SNV_VECTOR_NORMALIZE(o.TANGENT[i]);
        o.BINORMAL[i] = _SNV_VECTOR_NORMALIZE(o.BINORMAL[i]);
    }
    return true;
}

bool deriveObject(_SNV_SCENE &S, _SNV_OBJECT &o, bool oldFile)
{
    // SNV_TextStr writes at most 255 characters plus a terminator, so 256 bytes suffice, and 600
    // holds both names with the space.
    char sname[256], owner[256], name[600];
    SNV_TextStr(o.NAME, owner);
    snprintf(name, sizeof name, "%s %s", SNV_TextStr(S.NAME, sname), owner);
    // Runs first so the face and strip checks loop only over arrays that exist.
    dropAbsent(o);
    bool dropped = checkFaces(o, owner);
    checkStrip(o, owner);
    // A bad material or pass is only logged; the object keeps its data and is still derived.
    if (o.MATERIAL < 0 || o.MATERIAL >= S.MATERIALS)
        SYS_DbgPrintf(1, "[snv] %s: material %d does not exist; the object is not drawn\n", owner, o.MATERIAL);
    if (o.PASSNO < 0)
        SYS_DbgPrintf(1, "[snv] %s: pass %d is below 0; the object is not drawn\n", owner, o.PASSNO);
    // Reset to a zero vector on every derive.
    o.STATICROTATE = _SNV_VECTOR{};
    // Files before version 1.2 carry no connectivity; faces dropped above shift the stored one.
    return checkNeighbours(o, oldFile || dropped, name) && faceData(o, name) && tangents(o, name);
}

// Shadow-volume arrays for F faces: three edge quads of four vertices each, six indices a quad.
bool volumes(_SNV_SCENE &S, int64_t F)
{
    SYS_MemFree(&S.VOLUMEARRAY);
    SYS_MemFree(&S.VOLUMEARRAYINDEX);
    S.VOLUMEFACES = 0;
    S.VOLUMEARRAYLENGTH = 0;
    // Reset on every call, so an empty or failed result leaves both counts at 0.
    S.INFINITY_ = 1000;
    if (F <= 0)
        return true;
    char sname[256], name[300];
    snprintf(name, sizeof name, "%s shadow volumes", SNV_TextStr(S.NAME, sname));
    // Per face 12 vertices (three quads of four) and 6 triangles (two per quad); with F = 2 that
    // is 24 vertices and 12 triangles.
    if (!alloc(S.VOLUMEARRAY, 12 * F, name) || !alloc(S.VOLUMEARRAYINDEX, 6 * F, name)) {
        // Released when the index block fails, so either both arrays exist or neither does.
        SYS_MemFree(&S.VOLUMEARRAY);
        return false;
    }
    // Quad q owns vertices 4q..4q+3: for q = 1, b = 4 gives triangles (4,5,6) and (6,7,4). The
    // allocation check bounds 12F by INT_MAX, so 4q fits in int32.
    for (int64_t q = 0; q < 3 * F; q++) {
        int32_t b = int32_t(4 * q);
        S.VOLUMEARRAYINDEX[2 * q] = _SNV_FACE{b, b + 1, b + 2};
        S.VOLUMEARRAYINDEX[2 * q + 1] = _SNV_FACE{b + 2, b + 3, b};
    }
    // Set last, so it is non-zero only when both arrays exist.
    S.VOLUMEFACES = int32_t(F);
    return true;
}

bool cameraTangents(_SNV_SCENE &S)
{
    // Same rule as dropAbsent: a missing or negatively counted key array counts as no keys.
    if (!S.CAMPOSITION || S.CAMPOSKEYS < 0)
        S.CAMPOSKEYS = 0;
    if (!S.CAMTARGET || S.CAMTARGETKEYS < 0)
        S.CAMTARGETKEYS = 0;
    char sname[256], name[300];
    snprintf(name, sizeof name, "%s camera tangents", SNV_TextStr(S.NAME, sname));
    // One ease element per key; zero keys allocate nothing.
    if (!alloc(S.CAMPOSEASE, S.CAMPOSKEYS, name) || !alloc(S.CAMTARGETEASE, S.CAMTARGETKEYS, name))
        return false;
    // Called only after both ease blocks exist.
    SPLINE_INITIALIZE(S);
    return true;
}

}  // namespace

int SNV_Derive(_SNV_SCENE &SCENE)
{
    _SNV_SCENE &S = SCENE;
    // Clamped before any object is visited, since deriveObject checks materials against MATERIALS.
    if (!S.MATERIAL || S.MATERIALS < 0)
        S.MATERIALS = 0;
    if (!S.OBJ || S.OBJECTS < 0)
        S.OBJECTS = 0;
    for (_SNV_LIGHT &l : S.LIGHT)
        if (!l.POSITION || l.POSKEYS < 0)
            l.POSKEYS = 0;
    // Only major version 1 with a minor below 2 counts as old; other versions keep stored
    // connectivity.
    bool oldFile = S.MAJORVERSION == 1 && S.MINORVERSION < 2;
    // Camera keys come first; if they fail, no object is derived.
    bool ok = cameraTangents(S);
    int64_t total = 0;
    S.MAXPASS = 0;
    S.MAXFACES = 0;
    // Stops at the first object that fails; the counters still include that object.
    for (int i = 0; ok && i < S.OBJECTS; i++) {
        _SNV_OBJECT &o = S.OBJ[i];
        ok = deriveObject(S, o, oldFile);
        total += o.FACES;
        S.MAXFACES = std::max(S.MAXFACES, o.FACES);
        // MAXPASS starts at 0, so negative passes never lower it.
        S.MAXPASS = std::max(S.MAXPASS, o.PASSNO);
    }
    // One volume set covers the faces of all objects, counted after each dropped its bad faces.
    if (ok && !volumes(S, total)) {
        // A scene too large for its shadow volumes still draws, without shadows.
        SYS_DbgPrintf(1, "[snv] no memory for the shadow volumes of %lld faces\n", (long long)total);
    }
    // Failure frees the entire scene, loaded arrays included, so the caller never gets a
    // half-derived one.
    if (!ok) {
        SYS_DbgPrintf(1, "[snv] out of memory for the derived data\n");
        SNV_Free(S);
        return -1;
    }
    return 0;
}

void _SNV_SETCONNECTIVITY(_SNV_OBJECT &OBJ)
{
    // F is 0 unless both arrays exist, so n, which may be null, is written only when the neighbour
    // block is present.
    int32_t F = OBJ.FACE && OBJ.NEIGHBOUR ? OBJ.FACES : 0;
    int32_t *n = OBJ.NEIGHBOUR ? &OBJ.NEIGHBOUR[0].A : nullptr;
    for (int64_t i = 0; i < 3 * int64_t(F); i++)
        n[i] = -1;
    // Every edge as (smaller vertex, larger vertex, face, edge), sorted: faces sharing an edge meet.
    struct Edge {
        int32_t lo, hi, face, edge;
    };
    std::vector<Edge> edges;
    edges.reserve(size_t(F) * 3);
    for (int32_t f = 0; f < F; f++) {
        const int32_t *v = &OBJ.FACE[f].A;
        for (int32_t e = 0; e < 3; e++) {
            // Edge e runs from corner e to the next, so slots 0, 1, 2 are AB, BC, CA.
            int32_t a = v[e], b = v[(e + 1) % 3];
            // Ordering the two ends makes AB of one face and BA of another the same key.
            edges.push_back(Edge{std::min(a, b), std::max(a, b), f, e});
        }
    }
    // Sorting by face within a pair puts edges in face order, which the pairing loop depends on.
    std::sort(edges.begin(), edges.end(), [](const Edge &x, const Edge &y) {
        return std::tie(x.lo, x.hi, x.face, x.edge) < std::tie(y.lo, y.hi, y.face, y.edge);
    });
    // Within one vertex pair, each edge pairs with the first unpaired edge of an earlier face; an edge
    // shared by more than two faces pairs in face order, and two edges of one face never pair.
    std::vector<size_t> open;  // unpaired edges of the current pair, all of one face: at most three
    for (size_t k = 0; k < edges.size(); k++) {
        // A new vertex pair starts with no open edges.
        if (k == 0 || edges[k].lo != edges[k - 1].lo || edges[k].hi != edges[k - 1].hi)
            open.clear();
        const Edge &cur = edges[k];
        // Edges come in face order, so an open edge of the same face means a face using the pair
        // twice, and the new edge stays open. With faces 0, 1, 2 on one pair, 0 pairs with 1 and
        // face 2 finds nothing open, so its slot stays -1.
        if (!open.empty() && edges[open.front()].face < cur.face) {
            const Edge &mate = edges[open.front()];
            // Both directions are written, so the relation is symmetric.
            n[3 * int64_t(mate.face) + mate.edge] = cur.face;
            n[3 * int64_t(cur.face) + cur.edge] = mate.face;
            // The consumed edge leaves; the next edge of the pair looks at the following open one.
            open.erase(open.begin());
        } else {
            open.push_back(k);
        }
    }
}

void _SNV_DOT3TANGENTBASIS(_SNV_VECTOR V0, _SNV_VECTOR V1, _SNV_VECTOR V2, _SNV_VECTOR T0, _SNV_VECTOR T1,
                           _SNV_VECTOR T2, _SNV_VECTOR &TANGENT, _SNV_VECTOR &BINORMAL)
{
    // Copied into arrays so the same code handles X, Y and Z as component c.
    const float v0[3] = {V0.X, V0.Y, V0.Z}, v1[3] = {V1.X, V1.Y, V1.Z}, v2[3] = {V2.X, V2.Y, V2.Z};
    float *t[3] = {&TANGENT.X, &TANGENT.Y, &TANGENT.Z}, *b[3] = {&BINORMAL.X, &BINORMAL.Y, &BINORMAL.Z};
    for (int c = 0; c < 3; c++) {
        // Each edge as (delta of component c, du, dv); T's X and Y hold u and v.
        _SNV_VECTOR e1{v1[c] - v0[c], T1.X - T0.X, T1.Y - T0.Y, 0};
        _SNV_VECTOR e2{v2[c] - v0[c], T2.X - T0.X, T2.Y - T0.Y, 0};
        // The plane through the origin and both edges gives c = -(n.Y u + n.Z v) / n.X, so
        // -n.Y/n.X is dc/du (tangent) and -n.Z/n.X is dc/dv (binormal); n.X equals du1*dv2 -
        // dv1*du2.
        _SNV_VECTOR n = cross(e1, e2);
        // A face whose texture coordinates do not span an area keeps the component it had.
        if (std::fabs(n.X) > 0.00001f) {
            *t[c] = -n.Y / n.X;
            *b[c] = -n.Z / n.X;
        }
    }
}

_SNV_VECTOR UVW2XYZ(_SNV_TEXTCOORD UVW)
{
    // U goes to X and V to Y; Z and P are 0.
    return _SNV_VECTOR{UVW.U, UVW.V, 0, 0};
}

const _SNV_MATERIAL *SNV_ObjMaterial(const _SNV_SCENE &SCENE, int OBJNUM)
{
    // Null when the scene has no objects or materials or OBJNUM is out of range.
    if (!SCENE.OBJ || OBJNUM < 0 || OBJNUM >= SCENE.OBJECTS || !SCENE.MATERIAL)
        return nullptr;
    int32_t m = SCENE.OBJ[OBJNUM].MATERIAL;
    // A material index outside 0..MATERIALS-1, which deriving only logs, also gives null.
    return m >= 0 && m < SCENE.MATERIALS ? &SCENE.MATERIAL[m] : nullptr;
}

int SNV_Passes(const _SNV_SCENE &SCENE, int32_t *PASSES, int MAX)
{
    // Returns the number of distinct non-negative passes even when it exceeds MAX; PASSES may be
    // null to only count. Passes 2, 0, 2, -1 give [0, 2] and 2.
    std::vector<int32_t> p;
    for (int i = 0; SCENE.OBJ && i < SCENE.OBJECTS; i++)
        if (SCENE.OBJ[i].PASSNO >= 0)
            p.push_back(SCENE.OBJ[i].PASSNO);
    std::sort(p.begin(), p.end());
    // The sort before it lets unique remove every duplicate, not just adjacent ones.
    p.erase(std::unique(p.begin(), p.end()), p.end());
    for (int i = 0; PASSES && i < MAX && i < int(p.size()); i++)
        PASSES[i] = p[size_t(i)];
    return int(p.size());
}

bool SNV_ObjDrawn(const _SNV_OBJECT &OBJ)
{
    // The material is not checked here; SNV_ObjMaterial resolves it separately.
    return OBJ.VISIBLE && OBJ.PASSNO >= 0;
}

bool SNV_HasCamera(const _SNV_SCENE &SCENE)
{
    // Needs at least one key in both camera tracks and both arrays present.
    return SCENE.CAMPOSKEYS > 0 && SCENE.CAMTARGETKEYS > 0 && SCENE.CAMPOSITION && SCENE.CAMTARGET;
}
