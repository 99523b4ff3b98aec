/*
 * Single-threaded checks of the generated tables and of each scene generator. A global environment
 * builds the tables once with fixed seeds, and the table tests check ranges, unit vectors, walk
 * keys inside their cells, rebuild determinism, the walk shortcut against the full spline, tick
 * counts, the wait hook and a fallback walk step. The Scenes fixture binds tetrahedron meshes and
 * mostly dark images, so expected counts can be worked out by hand, then each test sets the clock
 * and compares counts, positions, sizes, colours, lookup offsets and post values. The tests share
 * the static points list and the global scene, clock and sync state, so each one sets what it
 * reads.
 */
#include "show/core/clock.h"
#include "show/core/show_geom.h"
#include "base/rng.h"
#include "show/scenes/scenes.h"
#include "show/core/sync.h"
#include "show/scenes/tables.h"
#include "scene_buffers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

// Tables are built once for the whole suite (they take about a second).
class Tables : public ::testing::Environment {
public:
    // Uses the same seeds and order as ThreadedScenes, so both suites work on the same tables.
    void SetUp() override
    {
        TABLES_Alloc();
        RANDOMIZE(12345);
        TABLES_BuildRand(nullptr);
        RANDOMIZE(771);
        TABLES_BuildKock();
        TABLES_BuildSp(nullptr);
        TABLES_BuildRand2(nullptr);
    }
};
// The static initialiser registers the environment before the tests run. googletest owns and
// deletes it.
static ::testing::Environment *const tables_env = ::testing::AddGlobalTestEnvironment(new Tables);

// One list of maximum size, shared by every test and overwritten by each scene call.
static std::vector<POINTOBJECT> points(SCENE_MAXPOINTS);

static void at_time(int ms)
{
    SHOW_SetClock(ms);
}

// The fourth component is ignored.
static float length_sq(const _SNV_VECTOR &v)
{
    return v.X * v.X + v.Y * v.Y + v.Z * v.Z;
}

// --- Generated tables ---------------------------------------------------------------------------

static bool strictly_inside_one_cell(const _SNV_VECTOR &p, int k)
{
    // Cell (i, j, l) is centred at (i - 1, j - 1, l - 1); for i = 2, X must lie in (0.5, 1.5). The
    // bounds are open, so a point on a cell face counts as inside no cell. Only cells whose KOCK
    // entry for pattern k is 1 count.
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            for (int l = 0; l < 3; l++)
                if (KOCK[i][j][l][k] == 1 && i - 1.5f < p.X && p.X < i - 0.5f && j - 1.5f < p.Y && p.Y < j - 0.5f &&
                    l - 1.5f < p.Z && p.Z < l - 0.5f)
                    return true;
    return false;
}

TEST(Tables, RangesAndUnitVectors)
{
    for (int i = 0; i < RAND_COUNT; i++) {
        ASSERT_GE(TABLES_Rand()[i].X, -1.0f);
        // The upper bound on Z is 0.999 plus a small slack for float rounding.
        ASSERT_LE(TABLES_Rand()[i].Z, 0.999f + 1e-6f);
    }
    // Squared length within 1e-4 of 1 for every entry.
    for (int i = 0; i < RAND2_COUNT; i++)
        ASSERT_NEAR(length_sq(TABLES_Rand2()[i]), 1.0f, 1e-4f) << i;
}

TEST(Tables, EveryPatternHasAOneCell)
{
    for (int k = 1; k <= 9; k++) {
        int ones = 0;
        // c splits into i = c / 9, j = c / 3 % 3 and l = c % 3; for example, c = 14 gives (1, 1,
        // 2).
        for (int c = 0; c < 27; c++)
            ones += KOCK[c / 9][c / 3 % 3][c % 3][k] == 1;
        EXPECT_GT(ones, 0) << k;
    }
}

TEST(Tables, WalksRestInsideTheirCellsAndRepeat)
{
    // 19 keys: key 0, then a pair for each of the 9 patterns (1 + 2 * 9).
    ASSERT_EQ(SP_KEYS, 19);
    // Checks every 997th walk.
    for (int s = 0; s < SP_COUNT; s += 997) {
        EXPECT_EQ(WALK_Key(s, 0).X, 0);
        for (int k = 1; k <= 9; k++) {
            // The two keys of pattern k are the same point, and that point must lie inside a cell
            // lit for pattern k.
            const _SNV_VECTOR a = WALK_Key(s, 2 * k - 1), b = WALK_Key(s, 2 * k);
            EXPECT_TRUE(a.X == b.X && a.Y == b.Y && a.Z == b.Z);
            EXPECT_TRUE(strictly_inside_one_cell(a, k)) << s << " " << k;
        }
    }
    // The fixed seed gives the same walks on every run.
    _SNV_VECTOR keep = WALK_Key(42, 17);
    // Rebuilding from the same seed must give the same key for walk 42, compared bit for bit.
    RANDOMIZE(771);
    TABLES_BuildKock();
    TABLES_BuildSp(nullptr, 100);
    const _SNV_VECTOR again = WALK_Key(42, 17);
    EXPECT_EQ(std::memcmp(&keep, &again, sizeof keep), 0);
}

// A walk kept as its points moves exactly as the full spline of its keys and their tangents.
TEST(Tables, WalkMovesAsItsFullSpline)
{
    // The frames lie before the first key, on and just past keys, between keys, and far past the
    // last one, both ways.
    const float frames[] = {-3,    0,     0.5f, 1,     1.25f, 1.5f,  1.5001f, 2,   2.5f, 3.75f, 9.5f,  10,
                            16.9f, 17.5f, 18,   18.4f, 18.5f, 18.6f, 19,      100, 1e9f, -1e9f, 1.001f};
    for (int s : {0, 1, 4999, 5000, 77777, SP_COUNT - 1}) {
        _SNV_VECTOR key[SP_KEYS], ease[SP_KEYS];
        for (int k = 0; k < SP_KEYS; k++)
            key[k] = WALK_Key(s, k);
        // The reference spline built from all 19 keys of the walk.
        SPLINE full{SP_KEYS, ease, key, 0};
        SPLINE_INITIALIZE(full);
        for (float f : frames) {
            // Both outputs start at -7, so a component that is not written differs from the other
            // result.
            _SNV_VECTOR want{-7, -7, -7, -7}, got{-7, -7, -7, -7};
            SPLINE_INTERPOLATE(want, full, f);
            WALK_Interpolate(got, s, f);
            EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << s << " at " << f;
        }
        // A NaN frame writes nothing: X stays at -7.
        _SNV_VECTOR untouched{-7, -7, -7, -7};
        WALK_Interpolate(untouched, s, std::nanf(""));
        EXPECT_EQ(untouched.X, -7);
    }
}

static int ticks_seen;
static void count_tick(void)
{
    ticks_seen++;
}

// The loading screen draws the tables' steps without waiting for them: as many as they tick.
TEST(Tables, TicksAreCountedAhead)
{
    // The last walk key and the last random entry, kept to prove that building with a tick
    // callback changes no values.
    const _SNV_VECTOR keep = WALK_Key(SP_COUNT - 1, SP_KEYS - 1);
    const _SNV_VECTOR rand_keep = TABLES_Rand()[RAND_COUNT - 1];
    ticks_seen = 0;
    RANDOMIZE(12345);
    TABLES_BuildRand(count_tick);
    // The rand build ticks exactly TABLES_RAND_TICKS times, so the total is known before the build
    // starts.
    EXPECT_EQ(ticks_seen, TABLES_RAND_TICKS);
    EXPECT_EQ(std::memcmp(&rand_keep, &TABLES_Rand()[RAND_COUNT - 1], sizeof rand_keep), 0);
    ticks_seen = 0;
    RANDOMIZE(771);
    TABLES_BuildKock();
    TABLES_BuildSp(count_tick);
    // The walk and rand2 builds together give TABLES_SEEDED_TICKS. TABLES_BuildKock takes no
    // callback.
    TABLES_BuildRand2(count_tick);
    EXPECT_EQ(ticks_seen, TABLES_SEEDED_TICKS);
    const _SNV_VECTOR again = WALK_Key(SP_COUNT - 1, SP_KEYS - 1);
    EXPECT_EQ(std::memcmp(&keep, &again, sizeof keep), 0);
}

static int waits;
static void wait_once(void)
{
    waits++;
}

// Tables built on another thread are waited for before any scene reads them, once; without a builder to
// wait for the scenes read them at once.
TEST(Tables, EveryTableReaderWaitsForTheBuilderOnce)
{
    // Static, so the lambdas below need no capture and convert to plain function pointers.
    static float rx, rz;
    const struct {
        const char *name;
        int (*scene)(void);
    } readers[] = {
        {"portrait", [] { return SCENE_Portrait(2, points.data(), SCENE_MAXPOINTS); }},
        {"part06", [] { return SCENE_Part06(points.data(), SCENE_MAXPOINTS); }},
        {"part08", [] { return SCENE_Part08(points.data(), SCENE_MAXPOINTS); }},
        {"part09", [] { return SCENE_Part09(points.data(), SCENE_MAXPOINTS); }},
        {"part10", [] { return SCENE_Part10(points.data(), SCENE_MAXPOINTS); }},
        {"burst", [] { return SCENE_Burst(11, points.data(), SCENE_MAXPOINTS); }},
        {"part12", [] { return SCENE_Part12(points.data(), SCENE_MAXPOINTS); }},
        {"part17", [] { return SCENE_Part17(points.data(), SCENE_MAXPOINTS); }},
        {"greets", [] { return SCENE_GreetsHalf(0, points.data(), SCENE_MAXPOINTS, &rx, &rz); }},
    };
    // One show time for every reader.
    SHOW_SetClock(200000);
    for (const auto &r : readers) {
        waits = 0;
        // With the hook set, the first scene call waits once. The second call and the explicit
        // TABLES_Wait must not wait again.
        TABLES_SetWait(wait_once);
        r.scene();
        EXPECT_EQ(waits, 1) << r.name;
        r.scene();
        TABLES_Wait();
        EXPECT_EQ(waits, 1) << r.name;
    }
    waits = 0;
    // With no hook, the walk scene still makes all SP_COUNT points and nothing waits.
    TABLES_SetWait(nullptr);
    EXPECT_EQ(SCENE_Part10(points.data(), SCENE_MAXPOINTS), SP_COUNT);
    EXPECT_EQ(waits, 0);
}

TEST(Tables, WalkStepFallsBackToAReachableCell)
{
    // KOCKC is global, so it is saved and put back at the end for later tests.
    unsigned char saved[3][3][3];
    std::memcpy(saved, KOCKC, sizeof saved);
    // Fixed seed, so the random draws of the step repeat on each run.
    RANDOMIZE(5);
    struct Case {
        float fromX;
        bool reachable;
    } cases[] = {
        {-1.4995f, false},  // +1.999 ends at 0.4995: the cell at +1 is out of reach
        {-1.4985f, true},   // a sliver of 0.0005 is in reach: draws almost never hit it
    };
    for (const Case &c : cases) {
        std::memset(KOCKC, 0, sizeof KOCKC);
        KOCKC[2][1][1] = 1;  // only the cell centred at (1, 0, 0)
        _SNV_VECTOR from{c.fromX, 0, 0, 0}, to{};
        // Gives up drawing after at most WALK_TRIES + 1 tries, and must still end inside the one
        // lit cell.
        int tries = WALK_Step(from, &to);
        EXPECT_LE(tries, WALK_TRIES + 1);
        EXPECT_TRUE(0.5f < to.X && to.X < 1.5f && -0.5f < to.Y && to.Y < 0.5f && -0.5f < to.Z && to.Z < 0.5f)
            << to.X << " " << to.Y << " " << to.Z;
        // The step-length bound is only checked when the cell can be reached. From -1.4985, a step
        // of 1.999 reaches 0.5005, just inside.
        if (c.reachable) {
            EXPECT_LE(to.X - from.X, 1.999f + 1e-4f);
        }
    }
    std::memcpy(KOCKC, saved, sizeof saved);
}

// --- Scenes -------------------------------------------------------------------------------------

// A tetrahedron of radius 1 with radial normals: small enough to count samples by hand.
struct Tetra {
    // Four triangles over the four vertices.
    uint32_t face[12] = {0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2};
    float vertex[12], normal[12];
    TMESH mesh{};
    Tetra()
    {
        // s = 1 / sqrt(3), so each corner (±s, ±s, ±s) has length 1. Normals equal the positions,
        // so they point straight out.
        const float s = 1 / std::sqrt(3.0f);
        const float v[12] = {s, s, s, s, -s, -s, -s, s, -s, -s, -s, s};
        std::memcpy(vertex, v, sizeof v);
        std::memcpy(normal, v, sizeof v);
        mesh.FACE = face;
        mesh.VERTEX = vertex;
        mesh.NORMAL = normal;
        mesh.FACES = 4;
        mesh.VERTICES = 4;
    }
};

class Scenes : public ::testing::Test, protected SceneBuffers {
protected:
    Tetra skull, knot, knot2;

    void SetUp() override
    {
        // All portraits and the greetings are dark, so only pixels a test lights give points.
        for (auto &p : portrait)
            p.assign(PORTRAIT_MINSIZE, 0);
        chrome.resize(CHROME_MINSIZE);
        for (size_t i = 0; i < chrome.size(); i++)
            chrome[i] = (uint8_t)(i * 7);
        greets.assign(GREETS_MINSIZE, 0);
        // resize zero-fills, so the 100 model vertices lie on the unit circle at z = 0, with
        // normals equal to their positions and every colour 0.5.
        kv.resize(3 * 100);
        kn.resize(3 * 100);
        kc.assign(3 * 100, 0.5f);
        for (int i = 0; i < 100; i++) {
            kv[3 * i] = std::cos(i * 0.1f);
            kv[3 * i + 1] = std::sin(i * 0.1f);
            kn[3 * i] = kv[3 * i];
            kn[3 * i + 1] = kv[3 * i + 1];
        }
        bind(&skull.mesh, &knot.mesh, &knot2.mesh, 100);
        // Clears the sync tracks, which ChainValues sets for itself.
        SYNC_Reset();
    }
    // An 18-byte header, then 3 bytes per pixel and 384 bytes per row of 128 pixels; for example,
    // (127, 31) is byte 18 + 381 + 11904 = 12303.
    void light(int q, int px, int py) { portrait[q][18 + 3 * px + 384 * py] = 255; }
};

TEST_F(Scenes, PortraitCountsFollowLitPixels)
{
    // Points made per lit pixel in each of the four portraits.
    const int N[4] = {60, 52, 67, 50};
    at_time(15000);
    for (int q = 0; q < 4; q++)
        EXPECT_EQ(SCENE_Portrait(2 + q, points.data(), SCENE_MAXPOINTS), 0) << "no lit pixel";
    for (int q = 0; q < 4; q++) {
        light(q, 0, 0);
        light(q, 127, 31);
        light(q, 64, 16);
        // Three lit pixels: two corners and the middle.
        EXPECT_EQ(SCENE_Portrait(2 + q, points.data(), SCENE_MAXPOINTS), 3 * N[q]) << q;
    }
    // The largest picture fits the list; a smaller list is never overrun.
    std::fill(portrait[2].begin() + 18, portrait[2].end(), 255);
    // All 128 * 32 pixels lit at 67 points each gives 274432 points, which fits in the list.
    EXPECT_EQ(SCENE_Portrait(4, points.data(), SCENE_MAXPOINTS), 128 * 32 * 67);
    EXPECT_EQ(SCENE_Portrait(4, points.data(), 1000), 1000);
    // A short file is not read.
    SCENES.SCONTENT.PORTRAIT_SIZE[2] = PORTRAIT_MINSIZE - 1;
    // One byte short of the minimum size gives no points at all.
    EXPECT_EQ(SCENE_Portrait(4, points.data(), SCENE_MAXPOINTS), 0);
}

TEST_F(Scenes, PortraitArrivesAndScatters)
{
    std::fill(portrait[0].begin() + 18, portrait[0].end(), 255);
    // First frame of part02: TIME3 near 0, points above idx 60000 are on their way in.
    at_time(13714);
    // Sets TIME3 from TIME2 and requires it to be within 2 ms of zero.
    ASSERT_LE(std::abs(CLOCK.TIME3 = CLOCK.TIME2 - 20000), 2);
    int n = SCENE_Portrait(2, points.data(), SCENE_MAXPOINTS);
    // 4096 pixels at 60 points each.
    ASSERT_EQ(n, 4096 * 60);
    // Takes away the random jitter of Rand.X / 20, leaving the arrival offset.
    auto x_offset = [](int idx) { return points[idx].X - TABLES_Rand()[idx].X / 20; };
    EXPECT_NEAR(x_offset(100), 2.0f, 1e-4f);
    EXPECT_LT(x_offset(70000), 1.99f);
    EXPECT_NEAR(points[100].SIZE, 0.013f, 1e-6f);
    // The end of the pattern: sizes shrink to 0.
    SHOW_SetClock((int)(29999 * 0.6857143));
    SCENE_Portrait(2, points.data(), SCENE_MAXPOINTS);
    // The size has shrunk below 1% of its starting 0.013.
    EXPECT_LT(points[0].SIZE, 0.013f * 0.01f);
}

TEST_F(Scenes, MeshSamplingCoversEveryTriangle)
{
    // A degenerate triangle still gives one row of one point: n and m are at least 1.
    uint32_t face[3] = {0, 0, 0};
    float v[3] = {0, 0, 0};
    TMESH dot{face, v, v, nullptr, 1, 1, 0, 0, 0, 0};
    EXPECT_EQ(SCENE_SampleCount(dot, 60), 4);  // (n + 1) rows of (m + 1) points, n = m = 1
    // Even the four tetrahedron faces at density 30 give more than 10 points each.
    int n = SCENE_SampleCount(knot.mesh, 30);
    EXPECT_GT(n, 4 * 10);
    at_time(100000);
    // Each mesh scene makes exactly the sample count of its mesh at its density: 30, 32 and 60.
    EXPECT_EQ(SCENE_Part08(points.data(), SCENE_MAXPOINTS), n);
    EXPECT_EQ(SCENE_Part09(points.data(), SCENE_MAXPOINTS), SCENE_SampleCount(knot.mesh, 32));
    EXPECT_EQ(SCENE_Part06(points.data(), SCENE_MAXPOINTS), SCENE_SampleCount(skull.mesh, 60));
    // A dense mesh stops at the list's capacity.
    EXPECT_EQ(SCENE_SampleCount(knot.mesh, 2000), SCENE_MAXPOINTS);
    EXPECT_EQ(SCENE_Part06(points.data(), 777), 777);
    // X and R of the first n entries must be finite.
    for (int i = 0; i < n; i++)
        ASSERT_TRUE(std::isfinite(points[i].X) && std::isfinite(points[i].R)) << i;
}

TEST_F(Scenes, EnvironmentLookupWraps)
{
    struct Case {
        float a, b;
        size_t offset;
    } cases[] = {
        {1, 1, 18},  // 1024 wraps to 0
        {-1, -1, 18},
        {0, 0, 18 + 3 * 512 + 3072 * 512},
        {NAN, 0, 18 + 3072 * 512},  // a broken normal reads texel 0 of its row
        {INFINITY, -INFINITY, 18},
        {-3, 0, 18 + 3 * 0 + 3072 * 512},  // -1024 is 0, never a negative offset
    };
    // The offset is an 18-byte header, 3 bytes per texel and 3072 bytes per row; (0, 0) lands on
    // texel 512 of row 512.
    for (const Case &c : cases)
        EXPECT_EQ(ENV_Offset(c.a, c.b), c.offset) << c.a << " " << c.b;
}

TEST_F(Scenes, AxisLinesMeetAtTheOrigin)
{
    at_time(80000);
    // 60003 = 3 * 20001: three lines of 20001 points, interleaved so that point k of line j is at
    // index 3 * k + j.
    ASSERT_EQ(SCENE_Part07(points.data(), SCENE_MAXPOINTS), 60003);
    for (int j = 0; j < 3; j++) {
        // Point 10000 of each line lies at the origin with size 0.08, while both ends have size 0.
        const POINTOBJECT &mid = points[3 * 10000 + j];
        EXPECT_NEAR(length_sq({mid.X, mid.Y, mid.Z, 0}), 0, 1e-10f);
        EXPECT_NEAR(mid.SIZE, 0.08f, 1e-6f);
        EXPECT_EQ(points[j].SIZE, 0);
        EXPECT_EQ(points[3 * 20000 + j].SIZE, 0);
    }
}

TEST_F(Scenes, KnotTurnsOnTheSpikes)
{
    float A, B;
    at_time(95998);
    PART08_Angles(&A, &B);
    // Just before the spike the angles are still 0.
    EXPECT_EQ(A, 0);
    EXPECT_EQ(B, 0);
    at_time(108855 + 600);
    PART08_Angles(&A, &B);
    // 600 ms after the spike the angles are 12 and 10 quarter turns.
    EXPECT_NEAR(A, 12 * 90, 1e-3f);
    EXPECT_NEAR(B, 10 * 90, 1e-3f);
}

TEST_F(Scenes, WalkersStartAtTheirFirstKey)
{
    at_time(137140);  // first frame of pattern 20
    ASSERT_EQ(SCENE_Part10(points.data(), SCENE_MAXPOINTS), SP_COUNT);
    int checked = 0;
    // Every walker whose Rand X is below -0.1 starts at X = Y = 0. At least 10000 of them must be
    // checked.
    for (int i = 0; i < SP_COUNT; i++)
        if (TABLES_Rand()[i].X < -0.1f) {
            ASSERT_EQ(points[i].X, 0) << i;
            ASSERT_EQ(points[i].Y, 0) << i;
            checked++;
        }
    EXPECT_GT(checked, 10000);
}

TEST_F(Scenes, BurstRaysStartAtTheCentre)
{
    const int scenes[4] = {11, 13, 14, 15};
    const int at[4] = {165000, 172000, 179000, 186000};
    for (int k = 0; k < 4; k++) {
        at_time(at[k]);
        // 50000 points as 50 rays of 1000.
        ASSERT_EQ(SCENE_Burst(scenes[k], points.data(), SCENE_MAXPOINTS), 50000);
        for (int a = 0; a < 50; a++)
            EXPECT_EQ(length_sq({points[1000 * a].X, points[1000 * a].Y, points[1000 * a].Z, 0}), 0);
        // Farther points stay on their ray's sphere radius.
        const POINTOBJECT &p = points[999];
        // The last point of ray 0 lies at 2 * 999 / divisor * 0.1; for scene 13 that is 1.998.
        EXPECT_NEAR(std::sqrt(length_sq({p.X, p.Y, p.Z, 0})),
                    2 * 999.0f /
                        (scenes[k] == 13   ? 100
                         : scenes[k] == 15 ? 200
                                           : 170) *
                        0.1f,
                    1e-4f);
    }
    // A number that is not a burst scene makes nothing.
    EXPECT_EQ(SCENE_Burst(12, points.data(), SCENE_MAXPOINTS), 0);
}

TEST_F(Scenes, PointFogLightsNearTheKnot)
{
    at_time(195000);
    ASSERT_EQ(SCENE_Part12(points.data(), SCENE_MAXPOINTS), 50000);
    // Fewer than 200 vertices: only vertex 0 lights the fog.
    _SNV_VECTOR v0{knot2.vertex[0], knot2.vertex[1], knot2.vertex[2], 0};
    // Tetra builds vertex 0 at length 1; the check expects 0.86, read after SCENE_Part12 has run.
    EXPECT_NEAR(length_sq(v0), 0.86f * 0.86f, 1e-4f);
    int lit = 0;
    for (int i = 0; i < 50000; i++) {
        _SNV_VECTOR d{TABLES_Rand()[i].X - v0.X, TABLES_Rand()[i].Y - v0.Y, TABLES_Rand()[i].Z - v0.Z, 0};
        // Brightness is (1 - distance)^10, cut to 0 below 0.04, with size 0.08 times that. At
        // distance 0.2, 0.8^10 ≈ 0.107 gives size ≈ 0.0086; at distance 0.3, 0.7^10 ≈ 0.028 is cut
        // to 0.
        float x = 1 - std::sqrt(length_sq(d));
        float v = x > 0 ? std::pow(x, 10.0f) : 0;
        if (v < 0.04f)
            v = 0;
        ASSERT_NEAR(points[i].SIZE, v * 0.08f, 1e-5f) << i;
        lit += v > 0;
    }
    EXPECT_GT(lit, 0);
}

TEST_F(Scenes, BoxCloudUsesTheModelItHas)
{
    at_time(210000);
    // The model's 100 vertices give 100 points.
    EXPECT_EQ(SCENE_Part17(points.data(), SCENE_MAXPOINTS), 100);
    SCENES.SCONTENT.KOCKN = 30000;  // never more than the show's model
    // Resizing may move the buffers, so their pointers are set again below.
    kv.resize(3 * 30000);
    kn.resize(3 * 30000, 1.0f);
    kc.resize(3 * 30000);
    SCENES.SCONTENT.KOCKAV = kv.data();
    SCENES.SCONTENT.KOCKAN = kn.data();
    SCENES.SCONTENT.KOCKAC = kc.data();
    EXPECT_EQ(SCENE_Part17(points.data(), SCENE_MAXPOINTS), KOCK_VERTICES);
}

TEST_F(Scenes, GreetingsPanelsAndTilts)
{
    // Panel 2 gets a bright column at x = 10; it appears at a = 501 (mirrored).
    for (int b = 0; b < 32; b++)
        greets[18 + 49152 * 2 + 1536 * b + 3 * 10] = 255;
    // Panels are 49152 bytes after an 18-byte header, with rows of 1536 bytes and 3 bytes per
    // pixel. Column 10 of panel 2 is lit in all 32 rows.
    SHOW_SetClock(233138);
    CLOCK.TIME2 = 340000;  // TIME3 = 0 exactly
    float rx, rz;
    // 17408 = 512 columns of 34 points: 32 image rows plus 2 border rows.
    ASSERT_EQ(SCENE_GreetsHalf(0, points.data(), SCENE_MAXPOINTS, &rx, &rz), 17408);
    EXPECT_FLOAT_EQ(rx, -90);
    EXPECT_FLOAT_EQ(rz, -90);
    // Column 501, row 5.
    const int idx = 501 * 34 + 5;
    EXPECT_NEAR(points[idx].R, 255 / 340.0f + TABLES_Rand()[idx].X / 8, 1e-5f);
    // The next column is dark, so only the jitter is left.
    EXPECT_NEAR(points[idx + 34].R, TABLES_Rand()[idx + 34].X / 8, 1e-5f);
    for (int a = 0; a < 512; a += 37) {
        EXPECT_EQ(points[a * 34 + 32].R, 1);  // border lines are always bright
        EXPECT_EQ(points[a * 34 + 33].R, 1);
    }
    ASSERT_EQ(SCENE_GreetsHalf(1, points.data(), SCENE_MAXPOINTS, &rx, &rz), 17408);
    EXPECT_FLOAT_EQ(rx, 0);
    EXPECT_FLOAT_EQ(rz, 0);
    EXPECT_NEAR(points[idx].R, TABLES_Rand()[idx].X / 8, 1e-5f);  // panel 1 is dark
    // Too short an image reads as black rather than past its end.
    SCENES.SCONTENT.GREETS_SIZE = 18 + 2 * 49152;
    // GREETS_SIZE now ends right after panel 1, so panel 2 lies outside it and must read as dark.
    CLOCK.TIME2 = 340000;
    SCENE_GreetsHalf(0, points.data(), SCENE_MAXPOINTS, &rx, &rz);
    EXPECT_NEAR(points[idx].R, TABLES_Rand()[idx].X / 8, 1e-5f);
}

TEST_F(Scenes, ChainValues)
{
    // Fixed sync values, so the radius, dirt and strength can be given as numbers.
    SYNC.TRACKS[4] = 0.5f;
    SYNC.TRACKS[7] = 0.2f;
    SYNC.TRACKS[13] = 0.3f;
    SYNC.WUB = 0.25f;
    struct Case {
        int ms, scene;
        float radius;
        bool setDirt;
        float dirt;
        bool setStrength;
        float strength;
    } cases[] = {
        {70000, 7, 0, false, 0, false, 0},
        {82284 + 16 * 108, 7, 16 / 16.0f + 0.1f, false, 0, false, 0},  // pattern 12, row 16
        {100000, 8, 0.25f, false, 0, false, 0},
        {109712 + 28 * 108, 9, 2, true, 3, false, 0},  // row 28
        {140000, 10, 0, true, 1.3f, true, 0.13f},
        {195000, 12, 1, true, 1.3f, true, 0.13f},
        {210000, 17, 0.5f, true, 1.5f, true, 0.225f},
        {240000, 16, 0.25f, true, 1.3f, true, 0.13f},
    };
    for (const Case &c : cases) {
        at_time(c.ms);
        SCENE_POST post;
        // DIRT and STRENGTH are only compared when their SET flag is expected.
        SCENE_PostValues(c.scene, &post);
        EXPECT_NEAR(post.RADIUS, c.radius, 1e-5f) << c.ms;
        EXPECT_EQ(post.SET_DIRT, c.setDirt) << c.ms;
        if (c.setDirt) {
            EXPECT_NEAR(post.DIRT, c.dirt, 1e-5f) << c.ms;
        }
        EXPECT_EQ(post.SET_STRENGTH, c.setStrength) << c.ms;
        if (c.setStrength) {
            EXPECT_NEAR(post.STRENGTH, c.strength, 1e-5f) << c.ms;
        }
    }
}
