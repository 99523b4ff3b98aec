// Tracks against a reference written in Hermite form: the camera curve through its keys with
// Catmull-Rom tangents (one-sided at the ends, zero for a single key), linear object and light paths.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scene/scene.h"
#include "scene_fixture.h"

namespace {

struct P3 {
    double x, y, z;
};

// The segment holding f: the last s with K[s].KEY <= f < K[s+1].KEY, or -1 before / -2 after the keys.
int RefSegment(const std::vector<_SNV_KEYVECTOR> &k, double f)
{
    if (f <= k.front().KEY)
        return -1;
    if (f >= k.back().KEY)
        return -2;
    for (int s = int(k.size()) - 2; s >= 0; s--)
        if (k[size_t(s)].KEY <= f && f < k[size_t(s) + 1].KEY)
            return s;
    return -1;
}

// Tangent per unit of the segment parameter at key i: half the difference of the neighbouring keys,
// the one-sided difference at the ends, zero for a single key.
P3 RefTangent(const std::vector<_SNV_KEYVECTOR> &k, size_t i)
{
    size_t n = k.size();
    if (n == 1)
        return {0, 0, 0};
    size_t a = i == 0 ? 0 : i - 1, b = i + 1 == n ? n - 1 : i + 1;
    return {(k[b].X - k[a].X) / 2, (k[b].Y - k[a].Y) / 2, (k[b].Z - k[a].Z) / 2};
}

P3 RefCubic(const std::vector<_SNV_KEYVECTOR> &k, double f)
{
    int s = RefSegment(k, f);
    if (s == -1)
        return {k.front().X, k.front().Y, k.front().Z};
    if (s == -2)
        return {k.back().X, k.back().Y, k.back().Z};
    const _SNV_KEYVECTOR &a = k[size_t(s)], &b = k[size_t(s) + 1];
    P3 ma = RefTangent(k, size_t(s)), mb = RefTangent(k, size_t(s) + 1);
    double t = (f - a.KEY) / (b.KEY - a.KEY), t2 = t * t, t3 = t2 * t;
    double h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
    return {h00 * a.X + h10 * ma.x + h01 * b.X + h11 * mb.x, h00 * a.Y + h10 * ma.y + h01 * b.Y + h11 * mb.y,
            h00 * a.Z + h10 * ma.z + h01 * b.Z + h11 * mb.z};
}

P3 RefLinear(const std::vector<_SNV_KEYVECTOR> &k, double f)
{
    int s = RefSegment(k, f);
    if (s == -1)
        return {k.front().X, k.front().Y, k.front().Z};
    if (s == -2)
        return {k.back().X, k.back().Y, k.back().Z};
    const _SNV_KEYVECTOR &a = k[size_t(s)], &b = k[size_t(s) + 1];
    double t = (f - a.KEY) / (b.KEY - a.KEY);
    return {a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t, a.Z + (b.Z - a.Z) * t};
}

// A scene whose camera position track, first object's track and light 3's track all hold KEYS.
struct TrackScene {
    _SNV_SCENE s{};

    explicit TrackScene(const std::vector<_SNV_KEYVECTOR> &keys)
    {
        auto copy = [&] {
            auto *p = static_cast<_SNV_KEYVECTOR *>(SYS_MemGet(keys.size() * sizeof(_SNV_KEYVECTOR), "keys"));
            std::copy(keys.begin(), keys.end(), p);
            return p;
        };
        int n = int(keys.size());
        s.CAMPOSKEYS = s.CAMTARGETKEYS = n;
        s.CAMPOSITION = copy();
        s.CAMTARGET = copy();
        s.OBJECTS = 1;
        s.OBJ = static_cast<_SNV_OBJECT *>(SYS_MemGet(sizeof(_SNV_OBJECT), "object"));
        s.OBJ[0].POSKEYS = n;
        s.OBJ[0].POSITION = copy();
        s.LIGHT[3].POSKEYS = n;
        s.LIGHT[3].POSITION = copy();
        EXPECT_EQ(SNV_Derive(s), 0);
    }
    ~TrackScene() { SNV_Free(s); }
};

void ExpectNear(const _SNV_VECTOR &got, const P3 &want, const std::string &what)
{
    EXPECT_NEAR(got.X, want.x, 1e-4) << what;
    EXPECT_NEAR(got.Y, want.y, 1e-4) << what;
    EXPECT_NEAR(got.Z, want.z, 1e-4) << what;
}

TEST(SceneTrack, TracksMatchTheReferenceAtAnyFrame)
{
    const std::vector<std::vector<_SNV_KEYVECTOR>> tracks = {
        {K(7, 1, 2, 3)},                                                                    // one key
        {K(0, 0, 0, 0), K(10, 10, -20, 5)},                                                 // two keys
        {K(0, 0, 0, 0), K(10, 10, 0, 0), K(20, 20, 0, 0)},                                  // evenly spaced
        {K(-5, 1, 1, 1), K(4, 3, -2, 0), K(30, -1, 8, 2), K(31, 0, 0, 0), K(90, 5, 5, 5)},  // uneven
        {K(0, 0, 0, 0), K(30, 3, 0, 0), K(10, 1, 1, 0), K(40, 4, 0, 2)},                    // out of order
        {K(20, 2, 0, 0), K(10, 1, 0, 0), K(0, 0, 0, 0)},                                    // descending
    };
    const float frames[] = {-100, -5, 0, 0.5f, 3.9f, 4, 5, 7, 9.99f, 10, 12.5f, 15, 20, 25, 30.5f, 35, 89, 90, 1e6f};
    for (size_t i = 0; i < tracks.size(); i++) {
        TrackScene t(tracks[i]);
        for (float f : frames) {
            std::string what = "track " + std::to_string(i) + " frame " + std::to_string(f);
            _SNV_VECTOR pos = V(0, 0, 0), target = V(0, 0, 0), obj = V(0, 0, 0), light = V(0, 0, 0);
            pos.P = target.P = 42;
            SPLINE_CAMVECTORS(pos, target, t.s, f);
            SPLINE_LINEAR_POS(obj, t.s, 0, f);
            SPLINE_LIGHT_POS(light, t.s, 3, f);
            ExpectNear(pos, RefCubic(tracks[i], f), what + " camera");
            ExpectNear(target, RefCubic(tracks[i], f), what + " target");
            ExpectNear(obj, RefLinear(tracks[i], f), what + " object");
            ExpectNear(light, RefLinear(tracks[i], f), what + " light");
            EXPECT_EQ(pos.P, 42) << what;
        }
    }
}

TEST(SceneTrack, KnownValues)
{
    TrackScene t({K(0, 0, 0, 0), K(10, 10, 0, 0), K(20, 20, 0, 0)});
    EXPECT_FLOAT_EQ(t.s.CAMPOSEASE[0].X, 10.0f / 6);
    EXPECT_FLOAT_EQ(t.s.CAMPOSEASE[1].X, 20.0f / 6);
    EXPECT_FLOAT_EQ(t.s.CAMPOSEASE[2].X, 10.0f / 6);
    _SNV_VECTOR p{}, q{};
    SPLINE_CAMVECTORS(p, q, t.s, 5);
    EXPECT_FLOAT_EQ(p.X, 4.375f);
    SPLINE_CAMVECTORS(p, q, t.s, 15);
    EXPECT_FLOAT_EQ(p.X, 15.625f);
    // On an inner key exactly.
    SPLINE_CAMVECTORS(p, q, t.s, 10);
    EXPECT_FLOAT_EQ(p.X, 10);

    TrackScene o({K(0, 0, 0, 0), K(10, 10, 20, 30)});
    SPLINE_LINEAR_POS(p, o.s, 0, 2.5f);
    EXPECT_FLOAT_EQ(p.X, 2.5f);
    EXPECT_FLOAT_EQ(p.Y, 5);
    EXPECT_FLOAT_EQ(p.Z, 7.5f);

    // A single key has a zero tangent and holds everywhere.
    TrackScene one({K(3, 1, 2, 3)});
    EXPECT_EQ(one.s.CAMPOSEASE[0].X, 0);
    SPLINE_CAMVECTORS(p, q, one.s, 100);
    EXPECT_EQ(p.Z, 3);
}

TEST(SceneTrack, TracksWithoutKeysOrOutOfRangeIndicesLeaveTheResult)
{
    _SNV_SCENE s{};
    _SNV_VECTOR p = V(1, 2, 3), q = V(4, 5, 6);
    SPLINE_CAMVECTORS(p, q, s, 5);
    SPLINE_LINEAR_POS(p, s, 0, 5);
    SPLINE_LIGHT_POS(p, s, 8, 5);
    SPLINE_LIGHT_POS(p, s, -1, 5);
    SPLINE_LIGHT_POS(p, s, 0, 5);
    EXPECT_EQ(p.X, 1);
    EXPECT_EQ(q.Z, 6);
}

}  // namespace
