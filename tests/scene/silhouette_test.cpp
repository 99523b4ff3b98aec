// Silhouettes and shadow-volume quads on meshes with known answers, and the draw range.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "scene/scene_build.h"
#include "scene/scene_render.h"

namespace {

// A closed box whose eight corners are shared by its twelve triangles (outward, counter-clockwise).
SNVB_MESH weldedBox()
{
    SNVB_MESH m;
    for (int i = 0; i < 8; i++)
        m.v.insert(m.v.end(), {i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f});
    m.f = {0, 2, 3, 3, 1, 0,   // -z
           4, 5, 7, 7, 6, 4,   // +z
           0, 1, 5, 5, 4, 0,   // -y
           2, 6, 7, 7, 3, 2,   // +y
           0, 4, 6, 6, 2, 0,   // -x
           1, 3, 7, 7, 5, 1};  // +x
    return m;
}

struct Scene {
    _SNV_SCENE s{};
    explicit Scene(const SNVB_MESH &mesh)
    {
        EXPECT_TRUE(SNVB_Begin(s, "test", 10, 1, 1));
        SNVB_MATERIAL(s, 0, "plain");
        SNVB_OBJECT(s, 0, "thing", 0, mesh).CASTSHADOW = true;
        EXPECT_EQ(SNV_Derive(s), 0);
    }
    ~Scene() { SNV_Free(s); }
    _SNV_OBJECT &obj() { return s.OBJ[0]; }
    // Volume quads for a light at L, the object at POS.
    int quads(_SNV_VECTOR l, _SNV_VECTOR pos = {0, 0, 0, 0})
    {
        s.VOLUMEARRAYLENGTH = 0;
        SNV._SNV_INFINITY = s.INFINITY_;
        _SNV_FACE_VISIBLE(obj(), l, pos);
        _SNV_SCAN_CONTOUR(obj());
        _SNV_CALC_VOLUME(s, obj(), l, pos);
        return s.VOLUMEARRAYLENGTH;
    }
};

// The edges (as vertex pairs, smaller first) of the quads' near sides.
std::set<std::pair<int, int>> quadEdges(Scene &sc)
{
    std::set<std::pair<int, int>> edges;
    for (int q = 0; q < sc.s.VOLUMEARRAYLENGTH; q++) {
        const _SNV_VECTOR &a = sc.s.VOLUMEARRAY[4 * q], &b = sc.s.VOLUMEARRAY[4 * q + 3];
        int ia = -1, ib = -1;
        for (int i = 0; i < sc.obj().VERTICES; i++) {
            const _SNV_VECTOR &v = sc.obj().VERTEX[i];
            if (v.X == a.X && v.Y == a.Y && v.Z == a.Z)
                ia = i;
            if (v.X == b.X && v.Y == b.Y && v.Z == b.Z)
                ib = i;
        }
        edges.insert({std::min(ia, ib), std::max(ia, ib)});
    }
    return edges;
}

TEST(Silhouette, ClosedBoxGivesTheRingBetweenLitAndUnlitFaces)
{
    Scene sc(weldedBox());
    // From far above only the top is lit: its four rim edges; from a corner direction three faces
    // are lit and the silhouette is a ring of six edges.
    EXPECT_EQ(sc.quads({0.1f, 0.2f, 50, 0}), 4);
    EXPECT_EQ(quadEdges(sc), (std::set<std::pair<int, int>>{{4, 5}, {5, 7}, {6, 7}, {4, 6}}));
    EXPECT_EQ(sc.quads({40, 30, 50, 0}), 6);
    EXPECT_EQ(sc.quads({-40, -30, -50, 0}), 6);
}

TEST(Silhouette, OpenMeshAddsItsOpenEdges)
{
    // A square of two triangles lit from its front: the shared diagonal is inside, the four border
    // edges are open and all cast.
    Scene sc(SNVB_Grid(-1, -1, 1, 1, 0, 1));
    EXPECT_EQ(sc.quads({0.2f, 0.1f, 10, 0}), 4);
    // Every face lit with its neighbours unknown: all three edges of each face.
    _SNV_FACE *kept = sc.obj().NEIGHBOUR;
    sc.obj().NEIGHBOUR = nullptr;
    EXPECT_EQ(sc.quads({0.2f, 0.1f, 10, 0}), 6);
    sc.obj().NEIGHBOUR = kept;
}

TEST(Silhouette, QuadsStartOnTheEdgeAndRunAwayFromTheLight)
{
    Scene sc(weldedBox());
    const _SNV_VECTOR light{5, 0, 10, 0}, pos{5, 0, 0, 0};
    ASSERT_EQ(sc.quads(light, pos), 4);
    for (int q = 0; q < 4; q++) {
        const _SNV_VECTOR *v = sc.s.VOLUMEARRAY + 4 * q;
        // The near corners are box corners moved by the object position (top face: z = 1).
        EXPECT_EQ(v[0].Z, 1.0f);
        EXPECT_EQ(std::fabs(v[0].X - 5), 1.0f);
        // Far corner = near + (near - light) x extrusion.
        for (int k : {0, 3}) {
            const _SNV_VECTOR &p = v[k], &far = v[k == 0 ? 1 : 2];
            EXPECT_FLOAT_EQ(far.X, p.X + (p.X - light.X) * sc.s.INFINITY_);
            EXPECT_FLOAT_EQ(far.Z, p.Z + (p.Z - light.Z) * sc.s.INFINITY_);
        }
    }
}

TEST(Silhouette, FullVolumeArrayStopsWithoutWritingPastIt)
{
    Scene sc(weldedBox());
    // Room for one face's three quads only: the ring of six is cut at three.
    sc.s.VOLUMEFACES = 1;
    EXPECT_EQ(sc.quads({40, 30, 50, 0}), 3);
}

TEST(Silhouette, NeighbourOutsideTheFacesCountsAsOpen)
{
    Scene sc(SNVB_Grid(-1, -1, 1, 1, 0, 1));
    sc.obj().NEIGHBOUR[0] = {1000, -7, 1};
    sc.obj().NEIGHBOUR[1] = {0, 123456, -1};
    // Face 0 across 1000 and -7, face 1 across 123456 and -1: four open edges, no read outside.
    EXPECT_EQ(sc.quads({0.2f, 0.1f, 10, 0}), 4);
}

TEST(RenderRange, IndicesDrawnForTenFaces)
{
    const struct {
        float range;
        int indices;
    } cases[] = {{-1, 30}, {0.5f, 15}, {0, 0}, {1, 30}, {2.5f, 30}, {0.33f, 9}, {NAN, 30}};
    for (const auto &c : cases) {
        SNV._SNV_RENDERRANGE = c.range;
        EXPECT_EQ(SNV_RangeIndices(10), c.indices) << "range " << c.range;
    }
    SNV_RenderReset();
    EXPECT_EQ(SNV_RangeIndices(0), 0);
    EXPECT_EQ(SNV_RangeIndices(-5), 0);
}

}  // namespace
