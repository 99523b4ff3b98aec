/*
 * Holds the chrome.tga lookup and the point writers of scenes 6..9. Scenes 6, 8 and 9 sample a
 * mesh surface at a fixed density through sample_mesh, which calls their lambda with each sample's
 * index, position and normal. Each lambda writes P[idx], lit from chrome by its normal, and the
 * scene returns the sample count, or 0 when the mesh, random table or chrome is missing. Scene 7
 * builds three twisting axes of points itself. All of them spread their work through the point
 * pool.
 */
#include "show/scenes/scenes_util.h"

#include "show/core/clock.h"
#include "show/core/sync.h"

#include <vector>

static int env_index(float a)
{
    // Normals stay within -1 .. 1; anything else (a broken mesh) falls back to texel 0.
    if (!std::isfinite(a) || std::fabs(a) > 1e6f)
        return 0;
    // With a = 0 this gives 512; with a = 1, 1024 wraps to 0; with a = -1.5, -256 becomes 768.
    int i = round_int((1 + a) * 512) % 1024;
    return i < 0 ? i + 1024 : i;
}

size_t ENV_Offset(float A, float B)
{
    // An 18-byte header, 3 bytes per texel and 3072 per row. The largest offset, 3145743, leaves
    // room for three bytes below CHROME_MINSIZE (3145746).
    return 18 + 3 * (size_t)env_index(A) + 3072 * (size_t)env_index(B);
}

int SCENE_SampleCount(const TMESH &M, float D)
{
    // The emitter does nothing, so only the count is computed.
    return sample_surface(M, D, point_cap(SCENE_MAXPOINTS), [](int, _SNV_VECTOR, _SNV_VECTOR) {});
}

// The faces' first sample numbers: grows to the largest mesh once, never per frame.
static std::vector<int> face_first;

template <class F>
static int sample_mesh(const TMESH &M, float D, int cap, F &&emit)
{
    // This only grows, one entry per face plus one.
    if (face_first.size() < (size_t)M.FACES + 1)
        face_first.resize((size_t)M.FACES + 1);
    return sample_surface_parallel(M, D, cap, face_first.data(), emit);
}

static bool mesh_ready(const TMESH *m)
{
    TABLES_Wait();
    return m && m->FACES > 0 && m->VERTICES > 0 && TABLES_Rand() && SCENES.SCONTENT.CHROME &&
           SCENES.SCONTENT.CHROME_SIZE >= CHROME_MINSIZE;
}

int SCENE_Part06(POINTOBJECT *P, int CAP)
{
    if (!mesh_ready(SCENES.SCONTENT.MKOPONYA))
        return 0;
    const _SNV_VECTOR *RAND = TABLES_Rand();
    const uint8_t *env = SCENES.SCONTENT.CHROME;
    const float size0 = SCENES.SCREEN_FACTOR * 0.02f * (1 + SYNC.TRACKS[4]);
    // The turn angle grows with the point's index and with time, so the surface twists apart over
    // time.
    const double drift = CLOCK.TIME / 10000.0;
    return sample_mesh(*SCENES.SCONTENT.MKOPONYA, 60, point_cap(CAP), [&](int idx, _SNV_VECTOR VV, _SNV_VECTOR N) {
        const _SNV_VECTOR r = RAND[idx];
        _SNV_VECTOR NV = _SNV_VECTOR_NORMALIZE(N);
        const uint8_t *e = env + ENV_Offset(NV.X, NV.Y);
        // Every point turns by its own angle.
        VV = rotate(VV, (float)(std::sin(drift * idx / 10000 + SYNC.TRACKS[1] / 10) * 360), 0);
        put(P[idx], 3 * VV, (std::fabs(r.X / 2) + 0.5f) * size0, e[0] / 155.0f + r.X, e[1] / 155.0f + r.X,
            e[2] / 55.0f + r.X);
    });
}

int SCENE_Part07(POINTOBJECT *P, int CAP)
{
    CLOCK.TIME3 = CLOCK.TIME2 - 100000;
    const int cap = point_cap(CAP);
    const float twist = std::sin(CLOCK.TIME3 / 15000.0f) * 360;
    // Stripes scroll with TIME3, nudged by track 23.
    const int shift = CLOCK.TIME3 / 10 + round_int(25 * SYNC.TRACKS[23]);
    // Three points (one per axis) for each k of 0 .. 20000.
    const int n = cap < 3 * 20001 ? cap : 3 * 20001;
    // Rounding up gives a partial last triple: with n = 10, k runs 0..3, and k = 3 writes only its
    // first point.
    POINTS_For((n + 2) / 3, [&](int b, int e) {
        for (int k = b; k < e; k++) {
            // Size tapers from full at k = 10000 to 0 at both ends; a runs from -10 to 10.
            const float lac = 1 - std::abs(k - 10000) / 10000.0f;
            const int stripe = ((shift + k) % 20000) / 200;
            const float c = stripe % 2 == 0 ? 0.8f : 0.2f, g = stripe % 2 == 0 ? 0.8f : 0.4f;
            const float size = SCENES.SCREEN_FACTOR * 0.08f * lac, a = (k - 10000) / 1000.0f;
            const _SNV_VECTOR pts[3] = {
                rotate(vec(a, 0, 0), 0, 1 - twist * std::fabs(a)),
                rotate(vec(0, 0, a), 1 - twist * std::fabs(a), 0),
                rotate(vec(0, a, 0), 1 - twist * std::fabs(a), 0),
            };
            for (int j = 0; j < 3 && 3 * k + j < n; j++)
                put(P[3 * k + j], pts[j], size, c, g, 0.8f);
        }
    });
    return n;
}

// The quarter turns on the hand-placed spikes.
static const int PART08_A[][2] = {{95998, 400},  {97712, 200},  {98141, 200},  {99426, 300},
                                  {100069, 300}, {101998, 600}, {102855, 400}, {104569, 200},
                                  {104998, 200}, {106283, 300}, {106926, 300}, {108855, 600}};
static const int PART08_B[][2] = {{96427, 400},  {97927, 200},  {98355, 200},  {99748, 300},  {101141, 600},
                                  {103284, 400}, {104784, 200}, {105212, 200}, {106605, 300}, {107998, 600}};

// Each table entry adds a quarter of SPIKE11 for its pair.
void PART08_Angles(float *A, float *B)
{
    *A = *B = 0;
    for (const auto &t : PART08_A)
        *A += SPIKE11(t[0], (float)t[1]) / 4;
    for (const auto &t : PART08_B)
        *B += SPIKE11(t[0], (float)t[1]) / 4;
}

// The scan band: 10 000 points that run through the point order once per second.
static float scan_band(int idx, const _SNV_VECTOR &r)
{
    // At TIME 1500, v = 5000 and indices 5001..14999 get r.X.
    const int v = (CLOCK.TIME % 1000) * 10;
    return v < idx && idx < v + 10000 ? r.X : 0.0f;
}

int SCENE_Part08(POINTOBJECT *P, int CAP)
{
    if (!mesh_ready(SCENES.SCONTENT.MTORUS))
        return 0;
    const _SNV_VECTOR *RAND = TABLES_Rand();
    float A, B;
    PART08_Angles(&A, &B);
    // One rotation per frame, shared by every point.
    const ROTATION3D turn = ROTATION3D_Make(A, B);
    const uint8_t *env = SCENES.SCONTENT.CHROME;
    const float t4 = SYNC.TRACKS[4], wub2 = SYNC.WUB * SYNC.WUB, size = SCENES.SCREEN_FACTOR * 0.08f,
                red = (1 + 2 * SYNC.WUB) / 256;
    return sample_mesh(*SCENES.SCONTENT.MTORUS, 30, point_cap(CAP), [&](int idx, _SNV_VECTOR VV, _SNV_VECTOR N) {
        const _SNV_VECTOR r = RAND[idx];
        _SNV_VECTOR NV = _SNV_VECTOR_NORMALIZE(N);
        // Track 4 tilts the normal towards +X before it picks the chrome texel.
        NV.X += t4 * r.X / 4 + t4;
        NV.Y += t4 * r.Y / 4;
        NV.Z += t4 * r.Z / 4;
        NV = _SNV_VECTOR_NORMALIZE(NV);
        const float v = scan_band(idx, r);
        // The surface breathes along its normals; the band is thrown out on the spikes.
        VV = VV + (std::fabs(std::sin(CLOCK.TIME / 200.0f + idx / 4000.0f)) / 16) * NV;
        VV.Z += wub2 * v * 8;
        VV = rotate(VV, turn);
        const uint8_t *e = env + ENV_Offset(NV.X, NV.Y);
        put(P[idx], 1.1f * VV, size, e[0] * red, e[1] / 256.0f, e[2] / 256.0f);
    });
}

int SCENE_Part09(POINTOBJECT *P, int CAP)
{
    if (!mesh_ready(SCENES.SCONTENT.MTORUS))
        return 0;
    const _SNV_VECTOR *RAND = TABLES_Rand();
    const uint8_t *env = SCENES.SCONTENT.CHROME;
    const float t4 = SYNC.TRACKS[4], wub2 = SYNC.WUB * SYNC.WUB, size = SCENES.SCREEN_FACTOR * 0.04f;
    const float sa = std::sin(CLOCK.TIME / 10000.0f), ca = std::cos(CLOCK.TIME / 10000.0f);
    return sample_mesh(*SCENES.SCONTENT.MTORUS, 32, point_cap(CAP), [&](int idx, _SNV_VECTOR VV, _SNV_VECTOR N) {
        const _SNV_VECTOR r = RAND[idx];
        const float f = t4 * r.X / 4;
        _SNV_VECTOR NV = _SNV_VECTOR_NORMALIZE(vec(N.X + f, N.Y + f, N.Z + f));
        float v = scan_band(idx, r);
        VV = VV + (std::fabs(std::sin(CLOCK.TIME / 1000.0f + idx / 4000.0f)) / 3) * NV;
        VV.Z += wub2 * v * 8;
        // From TIME2 170000 on the points near the centre turn faster than those outside.
        v = (CLOCK.TIME2 - 170000) * (1 - length(VV) / 2) / 20;
        // Before TIME2 170000, v is negative and held at 0, so only the WUB terms turn the points.
        if (v < 0)
            v = 0;
        VV = rotate(VV, sa * v + 45 * SYNC.WUB, ca * v - 45 * SYNC.WUB);
        const uint8_t *e = env + ENV_Offset(NV.X, NV.Y);
        put(P[idx], 1.4f * VV, size, e[0] / 396.0f, e[1] / 296.0f, e[2] / 396.0f);
    });
}
