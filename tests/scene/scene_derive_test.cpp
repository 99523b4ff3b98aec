// Derived data on meshes with known answers: a cube's face planes, normals, centres and shadow-volume
// indices, connectivity against a literal pairing of edges, and a quad's tangent frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "scene/scene.h"
#include "scene_fixture.h"

namespace {

// A scene of one object with the given vertices and faces, derived.
struct OneObject {
    _SNV_SCENE s{};

    OneObject(std::initializer_list<_SNV_VECTOR> v, std::initializer_list<_SNV_FACE> f,
              std::initializer_list<_SNV_TEXTCOORD> uv = {})
    {
        s.MAJORVERSION = 1;
        s.MINORVERSION = 2;
        s.OBJECTS = 1;
        s.OBJ = static_cast<_SNV_OBJECT *>(SYS_MemGet(sizeof(_SNV_OBJECT), "test object"));
        _SNV_OBJECT &o = s.OBJ[0];
        o.VERTICES = int32_t(v.size());
        o.VERTEX = SceneArray(v);
        o.FACES = int32_t(f.size());
        o.FACE = SceneArray(f);
        if (uv.size()) {
            o.TEXCOORD = SceneArray(uv);
            o.TEXTURE = true;
        }
        EXPECT_EQ(SNV_Derive(s), 0);
    }
    ~OneObject() { SNV_Free(s); }
    const _SNV_OBJECT &obj() const { return s.OBJ[0]; }
};

// The unit cube around the origin, every face wound counter-clockwise seen from outside.
OneObject *Cube()
{
    return new OneObject(
        {V(-1, -1, -1), V(1, -1, -1), V(1, 1, -1), V(-1, 1, -1), V(-1, -1, 1), V(1, -1, 1), V(1, 1, 1), V(-1, 1, 1)},
        {{0, 3, 2},
         {0, 2, 1},  // -Z
         {4, 5, 6},
         {4, 6, 7},  // +Z
         {0, 1, 5},
         {0, 5, 4},  // -Y
         {3, 7, 6},
         {3, 6, 2},  // +Y
         {0, 4, 7},
         {0, 7, 3},  // -X
         {1, 2, 6},
         {1, 6, 5}});  // +X
}

TEST(SceneDerive, CubeFacePlanesNormalsAndCentres)
{
    std::unique_ptr<OneObject> cube(Cube());
    const _SNV_OBJECT &o = cube->obj();
    // Outward axis of each face pair, in the order above.
    const float out[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    for (int f = 0; f < 12; f++) {
        SCOPED_TRACE(f);
        const float *ax = out[f / 2];
        // The normal of face (A, B, C) is (A - B) x (C - B): with this winding it points into the cube.
        EXPECT_FLOAT_EQ(o.FACENORMAL[f].X, -ax[0]);
        EXPECT_FLOAT_EQ(o.FACENORMAL[f].Y, -ax[1]);
        EXPECT_FLOAT_EQ(o.FACENORMAL[f].Z, -ax[2]);
        // Every corner lies on the face's plane, whose normal is the face normal.
        const _SNV_PLANE &p = o.PLANE[f];
        EXPECT_FLOAT_EQ(p.A, o.FACENORMAL[f].X);
        EXPECT_FLOAT_EQ(p.D, 1);
        for (int32_t v : {o.FACE[f].A, o.FACE[f].B, o.FACE[f].C}) {
            const _SNV_VECTOR &c = o.VERTEX[v];
            EXPECT_NEAR(p.A * c.X + p.B * c.Y + p.C * c.Z + p.D, 0, 1e-6);
        }
        // The centre of a triangle on the side lies a third of the way in from its corners.
        float along = o.FACECENTER[f].X * ax[0] + o.FACECENTER[f].Y * ax[1] + o.FACECENTER[f].Z * ax[2];
        EXPECT_FLOAT_EQ(along, 1);
    }
    EXPECT_FLOAT_EQ(o.FACECENTER[0].X, (-1 + -1 + 1) / 3.0f);
    EXPECT_FLOAT_EQ(o.FACECENTER[0].Y, (-1 + 1 + 1) / 3.0f);
}

TEST(SceneDerive, CubeShadowVolumeArraysHaveRoomForThreeQuadsPerFace)
{
    std::unique_ptr<OneObject> cube(Cube());
    const _SNV_SCENE &s = cube->s;
    EXPECT_EQ(s.VOLUMEFACES, 12);
    EXPECT_EQ(SYS_MemSize(s.VOLUMEARRAY), 12 * 192);
    EXPECT_EQ(SYS_MemSize(s.VOLUMEARRAYINDEX), 12 * 72);
    const int32_t *idx = &s.VOLUMEARRAYINDEX[0].A;
    const int32_t start[] = {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4};
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(idx[i], start[i]) << i;
    // The last quad, 35, is vertices 140 to 143.
    EXPECT_EQ(idx[12 * 18 - 6], 140);
    EXPECT_EQ(idx[12 * 18 - 1], 140);
    EXPECT_FLOAT_EQ(s.INFINITY_, 1000);
}

// Each face's neighbour across each edge, by pairing edges literally: every edge of face i looks
// through the later faces for one with the same two vertices.
std::vector<std::array<int32_t, 3>> ReferenceNeighbours(const _SNV_OBJECT &o)
{
    std::vector<std::array<int32_t, 3>> n(size_t(o.FACES), {-1, -1, -1});
    auto corner = [&](int f, int k) { return (&o.FACE[f].A)[k % 3]; };
    for (int i = 0; i < o.FACES; i++)
        for (int j = i + 1; j < o.FACES; j++)
            for (int k = 0; k < 3; k++) {
                if (n[size_t(i)][size_t(k)] != -1)
                    continue;
                for (int l = 0; l < 3; l++) {
                    int a = corner(i, k), b = corner(i, k + 1), c = corner(j, l), d = corner(j, l + 1);
                    if (std::min(a, b) == std::min(c, d) && std::max(a, b) == std::max(c, d)) {
                        n[size_t(i)][size_t(k)] = j;
                        n[size_t(j)][size_t(l)] = i;
                    }
                }
            }
    return n;
}

void ExpectNeighbours(const OneObject &m)
{
    const _SNV_OBJECT &o = m.obj();
    auto ref = ReferenceNeighbours(o);
    for (int f = 0; f < o.FACES; f++) {
        EXPECT_EQ(o.NEIGHBOUR[f].A, ref[size_t(f)][0]) << "face " << f;
        EXPECT_EQ(o.NEIGHBOUR[f].B, ref[size_t(f)][1]) << "face " << f;
        EXPECT_EQ(o.NEIGHBOUR[f].C, ref[size_t(f)][2]) << "face " << f;
    }
}

TEST(SceneDerive, TetrahedronFacesAreEachOthersNeighbours)
{
    OneObject t({V(0, 0, 0), V(1, 0, 0), V(0, 1, 0), V(0, 0, 1)}, {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}});
    const _SNV_FACE *n = t.obj().NEIGHBOUR;
    // Face 0 (0, 2, 1): edge 0-2 is face 2's, 2-1 face 3's, 1-0 face 1's.
    EXPECT_EQ(n[0].A, 2);
    EXPECT_EQ(n[0].B, 3);
    EXPECT_EQ(n[0].C, 1);
    ExpectNeighbours(t);
    // Without its base the tetrahedron is open along the base's three edges.
    OneObject open({V(0, 0, 0), V(1, 0, 0), V(0, 1, 0), V(0, 0, 1)}, {{0, 1, 3}, {0, 3, 2}, {1, 2, 3}});
    ExpectNeighbours(open);
    int openEdges = 0;
    for (int f = 0; f < 3; f++)
        openEdges +=
            (open.obj().NEIGHBOUR[f].A < 0) + (open.obj().NEIGHBOUR[f].B < 0) + (open.obj().NEIGHBOUR[f].C < 0);
    EXPECT_EQ(openEdges, 3);
}

TEST(SceneDerive, ConnectivityMatchesTheLiteralPairingOnLargerMeshes)
{
    std::unique_ptr<OneObject> cube(Cube());
    ExpectNeighbours(*cube);
    // A 4 x 4 grid of quads, each split into two triangles, some flipped.
    std::vector<_SNV_VECTOR> v;
    std::vector<_SNV_FACE> f;
    for (int y = 0; y <= 4; y++)
        for (int x = 0; x <= 4; x++)
            v.push_back(V(float(x), float(y), 0));
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) {
            int a = y * 5 + x, b = a + 1, c = a + 6, d = a + 5;
            if ((x + y) % 2) {
                f.push_back({a, b, c});
                f.push_back({a, c, d});
            } else {
                f.push_back({b, c, d});
                f.push_back({d, a, b});
            }
        }
    _SNV_SCENE s{};
    s.MAJORVERSION = 1;
    s.MINORVERSION = 2;
    s.OBJECTS = 1;
    s.OBJ = static_cast<_SNV_OBJECT *>(SYS_MemGet(sizeof(_SNV_OBJECT), "grid"));
    s.OBJ[0].VERTICES = int32_t(v.size());
    s.OBJ[0].VERTEX = static_cast<_SNV_VECTOR *>(SYS_MemGet(v.size() * sizeof(_SNV_VECTOR), "grid"));
    std::copy(v.begin(), v.end(), s.OBJ[0].VERTEX);
    s.OBJ[0].FACES = int32_t(f.size());
    s.OBJ[0].FACE = static_cast<_SNV_FACE *>(SYS_MemGet(f.size() * sizeof(_SNV_FACE), "grid"));
    std::copy(f.begin(), f.end(), s.OBJ[0].FACE);
    ASSERT_EQ(SNV_Derive(s), 0);
    auto ref = ReferenceNeighbours(s.OBJ[0]);
    for (size_t i = 0; i < f.size(); i++)
        for (int e = 0; e < 3; e++)
            EXPECT_EQ((&s.OBJ[0].NEIGHBOUR[i].A)[e], ref[i][size_t(e)]) << "face " << i << " edge " << e;
    SNV_Free(s);
}

// The tangent of a textured triangle is the direction in which U grows, the binormal that of V.
TEST(SceneDerive, QuadTangentsFollowTheTextureDirections)
{
    // A quad in the XZ plane, stretched, with U along X and V along Z.
    OneObject q({V(0, 0, 0), V(2, 0, 0), V(2, 0, 3), V(0, 0, 3)}, {{0, 1, 2}, {2, 3, 0}},
                {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    const _SNV_OBJECT &o = q.obj();
    // Frames are stored at each face's first vertex only.
    for (int v : {0, 2}) {
        SCOPED_TRACE(v);
        EXPECT_NEAR(o.TANGENT[v].X, 1, 1e-6);
        EXPECT_NEAR(o.TANGENT[v].Y, 0, 1e-6);
        EXPECT_NEAR(o.TANGENT[v].Z, 0, 1e-6);
        EXPECT_NEAR(o.BINORMAL[v].X, 0, 1e-6);
        EXPECT_NEAR(o.BINORMAL[v].Z, 1, 1e-6);
    }
    for (int v : {1, 3})
        EXPECT_EQ(o.TANGENT[v].X + o.TANGENT[v].Y + o.TANGENT[v].Z, 0) << v;

    // U running against Z: the tangent follows it.
    OneObject r({V(0, 0, 0), V(0, 0, 1), V(0, 1, 0)}, {{0, 1, 2}}, {{0.5f, 0}, {0, 0}, {0.5f, 0.5f}});
    EXPECT_NEAR(r.obj().TANGENT[0].Z, -1, 1e-6);
    EXPECT_NEAR(r.obj().BINORMAL[0].Y, 1, 1e-6);
}

TEST(SceneDerive, TextureCoordinatesWithoutAreaLeaveTheTangentAsItWas)
{
    _SNV_VECTOR t = V(5, 6, 7), b = V(1, 2, 3), uv = V(0.5f, 0.5f, 0);
    _SNV_DOT3TANGENTBASIS(V(0, 0, 0), V(1, 0, 0), V(0, 1, 0), uv, uv, uv, t, b);
    EXPECT_EQ(t.X, 5);
    EXPECT_EQ(t.Z, 7);
    EXPECT_EQ(b.Y, 2);
    // Derived with such coordinates, the frame is zero rather than a division by nothing.
    OneObject flat({V(0, 0, 0), V(1, 0, 0), V(0, 1, 0)}, {{0, 1, 2}}, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}});
    EXPECT_EQ(flat.obj().TANGENT[0].X, 0);
    EXPECT_EQ(flat.obj().BINORMAL[0].Y, 0);
}

TEST(SceneDerive, PassesAndMaterialsOfObjects)
{
    _SNV_SCENE s{};
    ASSERT_EQ(BuildSampleScene(s), 0);
    s.OBJ[2].PASSNO = 2147483647;
    s.OBJ[1].MATERIAL = 2;
    int32_t p[4] = {};
    ASSERT_EQ(SNV_Passes(s, p, 4), 3);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 1);
    EXPECT_EQ(p[2], 2147483647);
    // Negative passes are never drawn, so they are no pass to walk.
    s.OBJ[0].PASSNO = -1;
    s.OBJ[1].PASSNO = INT32_MIN;
    ASSERT_EQ(SNV_Passes(s, p, 4), 1);
    EXPECT_EQ(p[0], 2147483647);
    EXPECT_EQ(SNV_ObjMaterial(s, 0), &s.MATERIAL[0]);
    EXPECT_EQ(SNV_ObjMaterial(s, 1), nullptr);
    EXPECT_EQ(SNV_ObjMaterial(s, 3), nullptr);
    SNV_Free(s);
}

}  // namespace
