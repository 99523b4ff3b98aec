/*
 * Checks a worker pool that splits the index range [0, count) into slices and passes each slice to
 * a callback, then checks that the scene generators give the same point lists on one thread as on
 * several. The pool tests count in atomic counters every index the callback gets, and require each
 * index exactly once and no malformed slice. They do this across worker counts, empty to large
 * ranges, clamped worker counts, a restart after a stop, and a thread starter that refuses every
 * thread. The scene tests fill the buffers with seeded content and run each scene at several show
 * times and capacities, first with one worker as a reference and then with two and seven. The
 * worker count is global state, so each test sets it before use and stops the pool when done.
 */
#include "show/core/clock.h"
#include "show/core/show_geom.h"
#include "show/core/sync.h"
#include "show/scenes/points_pool.h"
#include "show/scenes/scenes.h"
#include "show/scenes/tables.h"
#include "scene_buffers.h"

#include "base/rng.h"
#include "base/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

// --- The pool -----------------------------------------------------------------------------------

struct Marks {
    // One counter per index, atomic because slices run on different threads at the same time.
    std::vector<std::atomic<int>> hits;
    // Counts callback calls whose slice is empty, reversed or past either end of the range.
    std::atomic<int> badRange{0};
    explicit Marks(int n) : hits(n) {}
};

// Callback given to POINTS_Parallel, with ctx pointing at a Marks. It records each index of the
// slice [begin, end).
static void mark(void *ctx, int begin, int end)
{
    Marks &m = *static_cast<Marks *>(ctx);
    // An empty slice counts as bad too, so for a count of 0 the test passes only if the callback
    // is never called.
    if (begin < 0 || end > (int)m.hits.size() || begin >= end)
        m.badRange++;
    // The extra bounds keep the increments inside the vector when a slice is bad, so the fault is
    // counted instead of writing out of range.
    for (int i = begin; i < end && i >= 0 && i < (int)m.hits.size(); i++)
        m.hits[i]++;
}

// The threads argument only labels failure messages. The split comes from whatever worker count
// was last set.
static void expect_each_index_once(int threads, int count)
{
    Marks m(count);
    POINTS_Parallel(count, mark, &m);
    EXPECT_EQ(m.badRange, 0) << threads << " threads, " << count;
    // ASSERT stops at the first missed or repeated index instead of reporting thousands of them.
    for (int i = 0; i < count; i++)
        ASSERT_EQ(m.hits[i], 1) << threads << " threads, " << count << " indices, index " << i;
}

TEST(PointsPool, EveryIndexOnceWhateverTheSplit)
{
    // Odd worker counts and the maximum give uneven splits. The counts include 0, fewer indices
    // than workers, and sizes such as 41 and 100003 that no worker count here divides evenly.
    const int threads[] = {1, 2, 3, 5, POINTS_MAXTHREADS};
    const int counts[] = {0, 1, 2, 7, 40, 41, 1000, 100003};
    for (int t : threads) {
        POINTS_SetWorkers(t);
        EXPECT_EQ(POINTS_Workers(), t);
        for (int c : counts)
            expect_each_index_once(t, c);
        // The same workers serve job after job.
        for (int k = 0; k < 50; k++)
            expect_each_index_once(t, 97);
    }
    // A request above the maximum is clamped to POINTS_MAXTHREADS, not refused.
    POINTS_SetWorkers(POINTS_MAXTHREADS + 5);
    EXPECT_EQ(POINTS_Workers(), POINTS_MAXTHREADS);
    // After a stop, the next parallel call must still cover every index once.
    POINTS_Stop();
    expect_each_index_once(POINTS_MAXTHREADS, 5000);  // started again after a stop
    // Asking for 0 workers still leaves at least one.
    POINTS_SetWorkers(0);
    EXPECT_GE(POINTS_Workers(), 1);
    POINTS_Stop();
}

// Has the signature of pthread_create and returns EAGAIN on every call, so no worker thread can
// ever start.
static int refuse_start(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *)
{
    return EAGAIN;
}

TEST(PointsPool, WithoutWorkerThreadsTheCallerDoesItAll)
{
    // Stops the pool first, so that workers from earlier tests cannot do the job.
    POINTS_Stop();
    SYS_ThreadSetStarter(refuse_start);
    POINTS_SetWorkers(4);
    // Four workers are asked for but none can start, so the calling thread alone must cover all
    // 12345 indices exactly once.
    expect_each_index_once(4, 12345);
    // Removes the refusing starter before the pool is reset and stopped.
    SYS_ThreadSetStarter(nullptr);
    POINTS_SetWorkers(0);
    POINTS_Stop();
}

// --- The scenes on several threads ----------------------------------------------------------------

// A sphere of LAT x LON quads split into triangles, normals pointing outwards.
struct Sphere {
    // Three floats per vertex and per normal. There are (lat + 1) * lon vertices: 41 * 64 = 2624
    // for the 40 x 64 sphere.
    std::vector<float> vertex, normal;
    std::vector<uint32_t> face;
    TMESH mesh{};
    Sphere(int lat, int lon, float radius)
    {
        for (int i = 0; i <= lat; i++)
            for (int j = 0; j < lon; j++) {
                // th runs from 0 to pi, pole to pole along Y. ph runs from 0 up to 2 pi, excluding
                // 2 pi, so no ring holds a duplicate seam vertex.
                const float th = (float)M_PI * i / lat, ph = 2 * (float)M_PI * j / lon;
                const float n[3] = {std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
                for (float c : n) {
                    normal.push_back(c);
                    // Each vertex is its unit normal scaled by the radius, so the normals point
                    // straight out.
                    vertex.push_back(radius * c);
                }
            }
        for (int i = 0; i < lat; i++)
            for (int j = 0; j < lon; j++) {
                // a and b are neighbours on ring i. The (j + 1) % lon wraps the last quad back to
                // j = 0. c and d are the same two on ring i + 1.
                const uint32_t a = i * lon + j, b = i * lon + (j + 1) % lon, c = a + lon, d = b + lon;
                // Two triangles per quad, so 2 * lat * lon faces: 5120 for the 40 x 64 sphere.
                face.insert(face.end(), {a, b, c, b, d, c});
            }
        // The mesh points into this object's own vectors, which do not grow after this. A copied
        // Sphere would keep pointers to the original's data.
        mesh.FACE = face.data();
        mesh.VERTEX = vertex.data();
        mesh.NORMAL = normal.data();
        // Both counts are whole because each face adds three indices and each vertex three floats.
        mesh.FACES = (int)face.size() / 3;
        mesh.VERTICES = (int)vertex.size() / 3;
    }
};

class ThreadedScenes : public ::testing::Test, protected SceneBuffers {
protected:
    // Built once for the suite. Each table build is preceded by a fixed seed, so its content does
    // not depend on the order in which tests run.
    static void SetUpTestSuite()
    {
        TABLES_Alloc();
        RANDOMIZE(12345);
        TABLES_BuildRand(nullptr);
        RANDOMIZE(771);
        TABLES_BuildKock();
        TABLES_BuildSp(nullptr);
        TABLES_BuildRand2(nullptr);
    }
    // Stops the pool after the last test, so no workers outlive the suite.
    static void TearDownTestSuite() { POINTS_Stop(); }

    // knot and knot2 have the same shape but are separate objects, so each holds its own arrays.
    Sphere skull{40, 64, 0.5f}, knot{30, 50, 0.8f}, knot2{30, 50, 0.8f};
    // single holds the one-worker reference list; threaded holds the list made with several
    // workers.
    std::vector<POINTOBJECT> single = std::vector<POINTOBJECT>(SCENE_MAXPOINTS),
                             threaded = std::vector<POINTOBJECT>(SCENE_MAXPOINTS);

    void SetUp() override
    {
        // Fixed seed, so every test gets the same buffer content.
        RANDOMIZE(99);
        // Half of the portrait pixels lit, in no pattern: the lines differ in their point counts.
        for (auto &p : portrait) {
            // Each portrait is cut to its minimum size, and about half of its bytes are set to
            // 200.
            p.resize(PORTRAIT_MINSIZE);
            for (auto &b : p)
                b = RANDOM(2) ? 200 : 0;
        }
        chrome.resize(CHROME_MINSIZE);
        for (size_t i = 0; i < chrome.size(); i++)
            chrome[i] = (uint8_t)(i * 7 + i / 3072);
        greets.resize(GREETS_MINSIZE);
        for (auto &b : greets)
            b = (uint8_t)RANDOM(256);
        for (int i = 0; i < 3 * KOCK_VERTICES; i++) {
            // Positions and normals fall in [-1, 0.999] and colours in [0, 0.999], in steps of
            // 0.001.
            kv.push_back((float)RANDOM(2000) / 1000 - 1);
            kn.push_back((float)RANDOM(2000) / 1000 - 1);
            kc.push_back((float)RANDOM(1000) / 1000);
        }
        // bind resets the scene state before pointing it at these buffers, so nothing from a
        // previous test remains.
        bind(&skull.mesh, &knot.mesh, &knot2.mesh, KOCK_VERTICES);
        SCENES.SCREEN_FACTOR = 1.6f;
        for (int i = 0; i < 51; i++)
            SYNC.TRACKS[i] = 0.1f + 0.017f * i;
        SYNC.WUB = 0.4f;
    }
};

typedef int (*SceneFn)(POINTOBJECT *p, int cap);

// Writes the second half straight after the first, with only the capacity that is left, so the
// total stays within cap. The angles are dropped.
static int greets(POINTOBJECT *p, int cap)
{
    // The two halves one after the other in one list, as far as it goes.
    float rx, rz;
    const int n = SCENE_GreetsHalf(0, p, cap, &rx, &rz);
    return n + SCENE_GreetsHalf(1, p + n, cap - n, &rx, &rz);
}

static const struct {
    const char *name;
    SceneFn fn;
} SCENE_FNS[] = {
    {"part02", [](POINTOBJECT *p, int cap) { return SCENE_Portrait(2, p, cap); }},
    {"part03", [](POINTOBJECT *p, int cap) { return SCENE_Portrait(3, p, cap); }},
    {"part04", [](POINTOBJECT *p, int cap) { return SCENE_Portrait(4, p, cap); }},
    {"part05", [](POINTOBJECT *p, int cap) { return SCENE_Portrait(5, p, cap); }},
    {"part06", SCENE_Part06},
    {"part07", SCENE_Part07},
    {"part08", SCENE_Part08},
    {"part09", SCENE_Part09},
    {"part10", SCENE_Part10},
    {"part11", [](POINTOBJECT *p, int cap) { return SCENE_Burst(11, p, cap); }},
    {"part12", SCENE_Part12},
    {"part13", [](POINTOBJECT *p, int cap) { return SCENE_Burst(13, p, cap); }},
    {"part14", [](POINTOBJECT *p, int cap) { return SCENE_Burst(14, p, cap); }},
    {"part15", [](POINTOBJECT *p, int cap) { return SCENE_Burst(15, p, cap); }},
    {"part16", greets},
    {"part17", SCENE_Part17},
};

// Show times across the show: arrivals, spikes, the walks, the strobe of pattern 29 and the late turns.
static const int TIMES[] = {13714, 24000, 96427 + 150, 137140, 199000, 233138};

// Each scene runs at every time and capacity, first with one worker, then with 2 and 7. Counts and
// bytes must match.
TEST_F(ThreadedScenes, SameListsOnOneThreadAndOnMany)
{
    const int threads[] = {2, 7};  // an even split and one of many uneven slices
    // The whole list, and lists that end inside a line, a face or a ray.
    const int caps[] = {SCENE_MAXPOINTS, 777, 30001};
    for (const auto &s : SCENE_FNS) {
        int most = 0;
        for (int ms : TIMES)
            for (int cap : caps) {
                // The clock is set again before each run, so both runs see the same show time.
                SHOW_SetClock(ms);
                POINTS_SetWorkers(1);
                const int n = s.fn(single.data(), cap);
                ASSERT_GE(n, 0);
                ASSERT_LE(n, cap) << s.name;
                most = n > most ? n : most;
                for (int t : threads) {
                    SHOW_SetClock(ms);
                    POINTS_SetWorkers(t);
                    // Covers the n points plus one more when the list has room, so a write just
                    // past the counted points is caught.
                    const size_t marked = sizeof(POINTOBJECT) * (n < SCENE_MAXPOINTS ? n + 1 : n);
                    // 0x5A fills the bytes first, so leftovers from the previous scene cannot make
                    // the lists look equal.
                    std::memset((void *)threaded.data(), 0x5A, marked);
                    ASSERT_EQ(s.fn(threaded.data(), cap), n) << s.name << " at " << ms << ", " << t << " threads";
                    // The points are compared byte for byte, so one differing bit in any field
                    // fails.
                    EXPECT_EQ(std::memcmp(single.data(), threaded.data(), sizeof(POINTOBJECT) * n), 0)
                        << s.name << " at " << ms << ", cap " << cap << ", " << t << " threads";
                    // Nothing written past the points it counts.
                    if (n < SCENE_MAXPOINTS) {
                        // Only the first byte past the counted points is checked.
                        EXPECT_EQ(((const uint8_t *)threaded.data())[sizeof(POINTOBJECT) * n], 0x5A) << s.name;
                    }
                }
            }
        EXPECT_GT(most, 0) << s.name << " made no points: the comparison saw nothing";
    }
}
