// Building a scene in memory.
#include "scene/scene_build.h"

#include <cmath>
#include <cstring>

#include "base/mem.h"

namespace {

// Returns null without allocating when N is zero, so a zero count always pairs with a null array.
// With a null SRC it only allocates and leaves the contents as SYS_MemGet hands them over. WHAT
// labels the block for the memory manager, and callers treat a null result for a non-zero N as
// running out of memory.
template <class T>
T *copyArray(const T *src, size_t n, const char *what)
{
    if (n == 0)
        return nullptr;
    T *p = static_cast<T *>(SYS_MemGet(n * sizeof(T), what));
    if (p && src)
        std::memcpy(p, src, n * sizeof(T));
    return p;
}

// An empty track gives a null pointer, which matches the zero key count the callers store beside
// it.
_SNV_KEYVECTOR *copyKeys(const std::vector<_SNV_KEYVECTOR> &k, const char *what)
{
    return copyArray(k.data(), k.size(), what);
}

// Appends 3, 3 and 2 floats to the three parallel arrays in step, so vertices() stays right and
// vertex index i addresses the same vertex in v, n and uv.
void addVertex(SNVB_MESH &m, float x, float y, float z, float nx, float ny, float nz, float u, float v)
{
    m.v.insert(m.v.end(), {x, y, z});
    m.n.insert(m.n.end(), {nx, ny, nz});
    m.uv.insert(m.uv.end(), {u, v});
}

}  // namespace

bool SNVB_Begin(_SNV_SCENE &S, const char *NAME, int FRAMES, int MATERIALS, int OBJECTS)
{
    // Value-initialises every field before the defaults below are set, so nothing from an earlier
    // scene in S is read.
    S = _SNV_SCENE{};
    S.MAJORVERSION = 1;
    S.MINORVERSION = 2;
    SNV_TextSet(S.NAME, NAME);
    S.FRAMES = FRAMES;
    S.CAMFOV = 0.8f;
    S.CAMNEAR = 0.1f;
    S.CAMFAR = 200;
    S.DRAWDISTANCE = 1000;
    S.SHADOWVALUE = 0.5f;
    S.MATERIALS = MATERIALS;
    S.OBJECTS = OBJECTS;
    // Both arrays are allocated without a source. SNVB_MATERIAL and SNVB_OBJECT reset each record
    // before filling it, so call them for every index.
    S.MATERIAL = copyArray<_SNV_MATERIAL>(nullptr, size_t(MATERIALS), "scene build materials");
    S.OBJ = copyArray<_SNV_OBJECT>(nullptr, size_t(OBJECTS), "scene build objects");
    // A zero count counts as success even though its array is null, so only a failed allocation
    // for a non-zero count returns false.
    return (MATERIALS == 0 || S.MATERIAL) && (OBJECTS == 0 || S.OBJ);
}

_SNV_MATERIAL &SNVB_MATERIAL(_SNV_SCENE &S, int I, const char *NAME)
{
    _SNV_MATERIAL &m = S.MATERIAL[I];
    m = _SNV_MATERIAL{};
    SNV_TextSet(m.NAME, NAME);
    m.UTILE = m.VTILE = 1;
    m.TEXTURETYPE = 24;
    m.AMBIENT = {0.2f, 0.2f, 0.2f};
    m.DIFFUSE = {0.8f, 0.8f, 0.8f};
    m.SPECULAR = {0, 0, 0};
    m.SHINE = 20;
    m.MAGTYPE = 3;
    m.RECEIVELIGHT = true;
    m.CONSTANTALPHA = 1;
    m.DEPTHMODE = 1;
    m.ENVMAPCOLOR = {1, 1, 1};
    m.ENVMAPALPHA = 1;
    return m;
}

_SNV_OBJECT &SNVB_OBJECT(_SNV_SCENE &S, int I, const char *NAME, int MATERIAL, const SNVB_MESH &MESH)
{
    _SNV_OBJECT &o = S.OBJ[I];
    o = _SNV_OBJECT{};
    SNV_TextSet(o.NAME, NAME);
    o.RENDERMODE = _SNV_FACED;
    o.VISIBLE = true;
    o.BACKFACECULL = true;
    o.RECEIVESHADOW = true;
    o.MATERIAL = MATERIAL;
    // Counts are the array sizes divided by 3, so trailing floats or indices that do not make a
    // whole vertex or face are dropped.
    const int nv = MESH.vertices(), nf = MESH.faces();
    o.VERTICES = nv;
    o.FACES = nf;
    o.VERTEX = copyArray<_SNV_VECTOR>(nullptr, size_t(nv), "scene build vertex vectors");
    // The fourth component is always 0, and the loop does not run when the allocation failed.
    for (int i = 0; i < nv && o.VERTEX; i++)
        o.VERTEX[i] = {MESH.v[3 * i], MESH.v[3 * i + 1], MESH.v[3 * i + 2], 0};
    // Normals are taken only when there is one per vertex (n the same length as v). Otherwise the
    // object gets no normals.
    if (MESH.n.size() == MESH.v.size() && nv > 0) {
        o.NORMALS = true;
        o.VERTEXNORMAL = copyArray<_SNV_VECTOR>(nullptr, size_t(nv), "scene build vertex normals");
        for (int i = 0; i < nv && o.VERTEXNORMAL; i++)
            o.VERTEXNORMAL[i] = {MESH.n[3 * i], MESH.n[3 * i + 1], MESH.n[3 * i + 2], 0};
    }
    // UVs are used only when there are exactly two floats per vertex. For a 24-vertex box that is
    // 48 floats.
    if (MESH.uv.size() == 2 * size_t(nv) && nv > 0) {
        o.TEXTURE = true;
        o.TEXCOORD = copyArray(reinterpret_cast<const _SNV_TEXTCOORD *>(MESH.uv.data()), size_t(nv),
                               "scene build UV coordinates");
    }
    o.FACE = copyArray(reinterpret_cast<const _SNV_FACE *>(MESH.f.data()), size_t(nf), "scene build face list");
    // The original face list is a second copy of FACE. If FACE could not be allocated, the source
    // is null and ORIG_FACE is allocated without being filled.
    o.ORIG_FACE = copyArray(o.FACE, size_t(nf), "scene build orignal face list");
    return o;
}

void SNVB_ObjectKeys(_SNV_OBJECT &O, const std::vector<_SNV_KEYVECTOR> &KEYS)
{
    // Replaces the count and the pointer. An empty KEYS gives 0 and null.
    O.POSKEYS = int32_t(KEYS.size());
    O.POSITION = copyKeys(KEYS, "scene build position vectors");
}

void SNVB_Camera(_SNV_SCENE &S, const std::vector<_SNV_KEYVECTOR> &POS, const std::vector<_SNV_KEYVECTOR> &TARGET)
{
    S.CAMPOSKEYS = int32_t(POS.size());
    S.CAMPOSITION = copyKeys(POS, "scene build camera positions");
    S.CAMTARGETKEYS = int32_t(TARGET.size());
    S.CAMTARGET = copyKeys(TARGET, "scene build camera target positions");
}

void SNVB_Light(_SNV_SCENE &S, int I, const char *NAME, _SNV_VECTOR POS, _SNV_RGB DIFFUSE, _SNV_RGB AMBIENT)
{
    // Unlike materials and objects, the light is not reset, so fields not set here keep their
    // previous values. SPECULAR is set to the DIFFUSE colour.
    _SNV_LIGHT &l = S.LIGHT[I];
    SNV_TextSet(l.NAME, NAME);
    l.POS = POS;
    l.DIFFUSE = DIFFUSE;
    l.SPECULAR = DIFFUSE;
    l.AMBIENT = AMBIENT;
    l.ENABLED = true;
}

void SNVB_LightKeys(_SNV_LIGHT &L, const std::vector<_SNV_KEYVECTOR> &KEYS)
{
    L.POSKEYS = int32_t(KEYS.size());
    L.POSITION = copyKeys(KEYS, "scene build light positions");
}

// Gives 24 vertices and 12 triangles. Each face has its own four corners, so normals and UVs stay
// flat per face.
SNVB_MESH SNVB_Box(float CX, float CY, float CZ, float HX, float HY, float HZ)
{
    // Per face: normal axis and sign; corners walk counter-clockwise seen from outside.
    static const float faces[6][4][3] = {
        {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}}, {{-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}},
        {{1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}}, {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
        {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}, {{-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1}}};
    static const float normals[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    static const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    SNVB_MESH m;
    for (int f = 0; f < 6; f++) {
        // Face f starts at vertex 4f, for example 8 for the third face.
        int base = m.vertices();
        for (int c = 0; c < 4; c++)
            addVertex(m, CX + HX * faces[f][c][0], CY + HY * faces[f][c][1], CZ + HZ * faces[f][c][2], normals[f][0],
                      normals[f][1], normals[f][2], uv[c][0], uv[c][1]);
        // Splits the quad into triangles 0-1-2 and 2-3-0. For the second face (base 4) the indices
        // are 4,5,6,6,7,4.
        m.f.insert(m.f.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
    }
    return m;
}

SNVB_MESH SNVB_Grid(float X0, float Y0, float X1, float Y1, float Z, int N)
{
    SNVB_MESH m;
    // (N+1)×(N+1) vertices, stored row by row with i along x. For N = 2 that is 9 vertices.
    for (int j = 0; j <= N; j++)
        for (int i = 0; i <= N; i++) {
            float u = float(i) / float(N), v = float(j) / float(N);
            addVertex(m, X0 + (X1 - X0) * u, Y0 + (Y1 - Y0) * v, Z, 0, 0, 1, u, v);
        }
    for (int j = 0; j < N; j++)
        for (int i = 0; i < N; i++) {
            // a and b lie on row j, and c and d lie on row j+1. For N = 2, i = 1, j = 0: a=1, b=2,
            // c=4, d=5, giving triangles 1,2,5 and 5,4,1.
            int a = j * (N + 1) + i, b = a + 1, c = a + N + 1, d = c + 1;
            m.f.insert(m.f.end(), {a, b, d, d, c, a});
        }
    return m;
}

SNVB_MESH SNVB_Sphere(float CX, float CY, float CZ, float R, int SEGS)
{
    SNVB_MESH m;
    // Only rings-1 latitude rings are stored between the poles. For SEGS = 8: rings = 4, 3 rings
    // of 8 vertices, plus 2 poles, makes 26 vertices.
    const int rings = SEGS / 2;
    addVertex(m, CX, CY, CZ - R, 0, 0, -1, 0.5f, 0);  // south pole: 0
    for (int r = 1; r < rings; r++) {
        // Latitude runs from -π/2 (south) to π/2. For r = 1 of 4 it is -π/4.
        float th = float(M_PI) * float(r) / float(rings) - float(M_PI) / 2;
        for (int s = 0; s < SEGS; s++) {
            float ph = 2 * float(M_PI) * float(s) / float(SEGS);
            float nx = std::cos(th) * std::cos(ph), ny = std::cos(th) * std::sin(ph), nz = std::sin(th);
            addVertex(m, CX + R * nx, CY + R * ny, CZ + R * nz, nx, ny, nz, float(s) / float(SEGS),
                      float(r) / float(rings));
        }
    }
    // The north pole comes after all ring vertices, for example index 25 when SEGS = 8.
    const int north = m.vertices();
    addVertex(m, CX, CY, CZ + R, 0, 0, 1, 0.5f, 1);
    // s % SEGS maps s = SEGS back to column 0, so the last column of faces reuses the first
    // column's vertices and the seam is closed.
    auto at = [SEGS](int r, int s) { return 1 + (r - 1) * SEGS + (s % SEGS); };
    for (int s = 0; s < SEGS; s++) {
        // South cap fan: 1 triangle per column, then 2 per band between rings, then 1 for the
        // north cap. SEGS = 8 gives 8 × 6 = 48 triangles.
        m.f.insert(m.f.end(), {0, at(1, s + 1), at(1, s)});
        for (int r = 1; r + 1 < rings; r++)
            m.f.insert(m.f.end(), {at(r, s), at(r, s + 1), at(r + 1, s + 1), at(r + 1, s + 1), at(r + 1, s), at(r, s)});
        m.f.insert(m.f.end(), {at(rings - 1, s), at(rings - 1, s + 1), north});
    }
    return m;
}

void SNVB_Append(SNVB_MESH &A, const SNVB_MESH &B)
{
    // B's indices are shifted by A's vertex count. If A already holds 24 vertices, B's index 0
    // becomes 24.
    const int32_t base = A.vertices();
    A.v.insert(A.v.end(), B.v.begin(), B.v.end());
    A.n.insert(A.n.end(), B.n.begin(), B.n.end());
    A.uv.insert(A.uv.end(), B.uv.begin(), B.uv.end());
    for (int32_t i : B.f)
        A.f.push_back(base + i);
}
