#include "show/offline/bench.h"

#include "show/core/clock.h"
#include "show/loop/frameloop.h"
#include "show/scenes/points_pool.h"
#include "show/scenes/scenes.h"
#include "show/scenes/tables.h"
#include "show/core/schedule.h"
#include "show/fw/settings.h"
#include "show/offline/offline.h"
#include "show/render/show_gl.h"
#include "show/core/sync.h"
#include "show/core/win_music.h"
#include "show/fw/window.h"

#include "base/mem.h"
#include "base/switches.h"
#include "gfx/quality.h"
#include "gl/gl.h"
#include "wm/wm.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

enum { BENCH_DEFAULT_SAMPLES = 9, BENCH_MAX_SAMPLES = 1000 };

static double clock_ms(clockid_t id)
{
    timespec ts;
    clock_gettime(id, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Milliseconds since the kernel started this process (clock-tick resolution), or -1.
static double process_age_ms(void)
{
    FILE *f = std::fopen("/proc/self/stat", "r");
    if (!f)
        return -1;
    char buf[1024];
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    // The command name may hold spaces and parentheses: the fields start after the last ')'.
    const char *s = std::strrchr(buf, ')');
    if (!s)
        return -1;
    s++;
    for (int field = 3; *s; field++) {
        while (*s == ' ')
            s++;
        if (field == 22) {
            char *end;
            unsigned long long start = std::strtoull(s, &end, 10);
            long tick = sysconf(_SC_CLK_TCK);
            if (end == s || tick <= 0)
                return -1;
            const double age = clock_ms(CLOCK_BOOTTIME) - start * 1000.0 / tick;
            return age >= 0 ? age : -1;
        }
        while (*s && *s != ' ')
            s++;
    }
    return -1;
}

static double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// The CPU part of a scene: what fills the point list, without any GL call.
static int generate(int scene)
{
    POINTOBJECT *p = reinterpret_cast<POINTOBJECT *>(SHOWGL.PARTICLES.LIST.data());
    const int cap = (int)SHOWGL.PARTICLES.LIST.size();
    switch (scene) {
    case 2:
    case 3:
    case 4:
    case 5: return SCENE_Portrait(scene, p, cap);
    case 6: return SCENE_Part06(p, cap);
    case 7: return SCENE_Part07(p, cap);
    case 8: return SCENE_Part08(p, cap);
    case 9: return SCENE_Part09(p, cap);
    case 10: return SCENE_Part10(p, cap);
    case 11:
    case 13:
    case 14:
    case 15: return SCENE_Burst(scene, p, cap);
    case 12: return SCENE_Part12(p, cap);
    case 16: {
        float rx, rz;
        int n = SCENE_GreetsHalf(0, p, cap, &rx, &rz);
        return n + SCENE_GreetsHalf(1, p, cap, &rx, &rz);
    }
    case 17: return SCENE_Part17(p, cap);
    default: return 0;  // part01 draws a textured quad, no points
    }
}

// Untimed: shows the frame and keeps the window answering.
static void present(void)
{
    wmSwapBuffers(WIN.WINDOW);
    wmHandleEvents();
}

// Sample S of K, spread evenly over the scene's patterns (the middle of K equal slices).
static int sample_ms(const SCHEDULE_ENTRY &e, int s, int k)
{
    const long from = (long)e.FIRST * PATTERN_MS, to = (long)(e.LAST + 1) * PATTERN_MS;
    return (int)(from + (2L * s + 1) * (to - from) / (2L * k));
}

struct BENCH_ROW {
    int points;
    double gen_ms, gen_cpu_ms, frame_ms;
};

// Every scene runs under both effects qualities. The glow composites of the quality the show did not
// choose are made beside the show's own; swapping the records puts them under the show's chains.
static DirtyObject other_dirty;
static MassEffectObject other_mass;
static GfxQuality active_quality;
static double show_peak_mib;  // before the second set: the show alone

static double peak_mib(void)
{
    rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss / 1024.0;
}

static bool create_other_quality(void)
{
    active_quality = gfxGetQuality();
    const GfxQuality other = active_quality == GFX_QUALITY_FULL ? GFX_QUALITY_FAST : GFX_QUALITY_FULL;
    const int16_t w = (int16_t)WIN.FIS_WINDOW_WIDTH, h = (int16_t)WIN.FIS_WINDOW_HEIGHT;
    gfxSetQuality(other);
    const bool ok = other_dirty.CREATE(nullptr, "", w, h) && other_mass.CREATE(nullptr, "", w, h);
    gfxSetQuality(active_quality);
    return ok;
}

// Puts the set of quality Q under the chains; what the chains set between frames carries over.
static void use_quality(GfxQuality q)
{
    if (q == active_quality)
        return;
    std::swap(SHOWGL.DIRTY, other_dirty);
    std::swap(SHOWGL.MASS, other_mass);
    SHOWGL.DIRTY.DIRTINESS = other_dirty.DIRTINESS;
    SHOWGL.MASS.STRENGTH = other_mass.STRENGTH;
    active_quality = q;
}

static bool bench_scene(const SCHEDULE_ENTRY &e, int k, BENCH_ROW *out)
{
    std::vector<double> gen, cpu, frame;
    out->points = 0;
    for (int s = 0; s < k; s++) {
        const int ms = sample_ms(e, s, k);
        SHOW_SetClock(ms);
        SYNC_Sample();
        const double t0 = clock_ms(CLOCK_MONOTONIC), c0 = clock_ms(CLOCK_THREAD_CPUTIME_ID);
        out->points = generate(e.SCENE);
        const double c1 = clock_ms(CLOCK_THREAD_CPUTIME_ID), t1 = clock_ms(CLOCK_MONOTONIC);
        gen.push_back(t1 - t0);
        cpu.push_back(c1 - c0);

        const double f0 = clock_ms(CLOCK_MONOTONIC);
        SHOW_DrawFrameAt(ms);
        frame.push_back(clock_ms(CLOCK_MONOTONIC) - f0);
        present();
        if (WIN.WM_QUIT)
            return false;
    }
    out->gen_ms = median(gen);
    out->gen_cpu_ms = median(cpu);
    out->frame_ms = median(frame);
    return true;
}

// Point generation alone, on the frame thread by itself and on the pool, at the same samples.
struct GEN_ROW {
    double one_ms, many_ms, many_cpu_ms;
};

static void bench_generation(const SCHEDULE_ENTRY &e, int k, int threads, GEN_ROW *out)
{
    std::vector<double> one, many, many_cpu;
    for (int s = 0; s < k; s++) {
        SHOW_SetClock(sample_ms(e, s, k));
        SYNC_Sample();
        POINTS_SetWorkers(1);
        double t0 = clock_ms(CLOCK_MONOTONIC);
        generate(e.SCENE);
        one.push_back(clock_ms(CLOCK_MONOTONIC) - t0);
        POINTS_SetWorkers(threads);
        generate(e.SCENE);  // starts the workers outside the measurement
        const double c0 = clock_ms(CLOCK_PROCESS_CPUTIME_ID);
        t0 = clock_ms(CLOCK_MONOTONIC);
        generate(e.SCENE);
        many.push_back(clock_ms(CLOCK_MONOTONIC) - t0);
        many_cpu.push_back(clock_ms(CLOCK_PROCESS_CPUTIME_ID) - c0);
    }
    out->one_ms = median(one);
    out->many_ms = median(many);
    out->many_cpu_ms = median(many_cpu);
}

// The second table: what the threads save per frame (wall time of the frame thread) and what they
// cost in CPU time of all threads together.
static void print_generation(int k)
{
    const int threads = POINTS_Workers();
    std::printf("point generation per frame, 1 thread against %d threads (median ms):\n", threads);
    std::printf("%3s  %-7s %9s %9s %11s %7s\n", "idx", "scene", "1 thread", "threads", "threads cpu", "ratio");
    for (int i = 0; i < SCHEDULE_SCENES; i++) {
        const SCHEDULE_ENTRY &e = SCHEDULE[i];
        if (e.SCENE < 2)
            continue;  // no points
        GEN_ROW r;
        bench_generation(e, k, threads, &r);
        std::printf("%3d  %-7s %9.2f %9.2f %11.2f %7.2f\n", i + 1, e.NAME, r.one_ms, r.many_ms, r.many_cpu_ms,
                    r.one_ms > 0 ? r.many_ms / r.one_ms : 0.0);
        std::fflush(stdout);
    }
    POINTS_SetWorkers(0);
}

static int samples_wanted(void)
{
    if (!SYS_CfgGet("samples", SYS_CFG_PRESENT))
        return BENCH_DEFAULT_SAMPLES;
    const intptr_t k = SYS_CfgGet("samples", SYS_CFG_INT);
    return k >= 1 && k <= BENCH_MAX_SAMPLES ? (int)k : -1;
}

static void print_header(int k)
{
    const char *renderer = (const char *)glGetString(GL_RENDERER);
    std::printf("bench: %d x %d, %d samples per scene, renderer %s\n", WIN.FIS_WINDOW_WIDTH, WIN.FIS_WINDOW_HEIGHT, k,
                renderer ? renderer : "unknown");
    std::printf("%3s  %-7s %-8s %8s %9s %11s %10s %10s %9s\n", "idx", "scene", "patterns", "points", "gen ms",
                "gen cpu ms", "full ms", "fast ms", "fast/full");
}

static void print_row(int idx, const SCHEDULE_ENTRY &e, const BENCH_ROW &r, const BENCH_ROW &fast)
{
    char patterns[16];
    if (e.FIRST == e.LAST)
        std::snprintf(patterns, sizeof patterns, "%d", e.FIRST);
    else
        std::snprintf(patterns, sizeof patterns, "%d-%d", e.FIRST, e.LAST);
    std::printf("%3d  %-7s %-8s %8d %9.2f %11.2f %10.2f %10.2f %9.3f\n", idx, e.NAME, patterns, r.points, r.gen_ms,
                r.gen_cpu_ms, r.frame_ms, fast.frame_ms, r.frame_ms > 0 ? fast.frame_ms / r.frame_ms : 0.0);
    std::fflush(stdout);
}

static void print_summary(double built_ms, double music_ms, double first_ms)
{
    if (first_ms >= 0)
        std::printf("start to first frame: %.0f ms (content built at %.0f ms, music decoded at %.0f ms)\n", first_ms,
                    built_ms, music_ms);
    else
        std::printf("start to first frame: unknown (no process start time)\n");
    std::printf("peak memory (ru_maxrss): %.1f MiB\n", show_peak_mib);
    // The memory manager counts blocks but keeps no high-water mark.
    std::printf("memory manager: no peak kept, %d named blocks live\n", SYS_MemBlocks());
}

bool SHOW_Bench(int *exitCode)
{
    if (!SYS_CfgGet("bench", SYS_CFG_PRESENT))
        return false;
    const int k = samples_wanted();
    if (k < 0) {
        std::fprintf(stderr, "usage: -bench [-width N] [-samples K] (1 <= K <= %d)\n", BENCH_MAX_SAMPLES);
        *exitCode = 2;
        return true;
    }
    const double built_ms = process_age_ms();
    // The rest of the normal start-up before the first frame: the music decoded since the window
    // opened is waited for (not played).
    if (!CFG.CFG_NOSOUND)
        MUSIC_LoadWait();
    const double music_ms = process_age_ms();
    SHOW_DrawFrameAt(0);
    const double first_ms = built_ms >= 0 ? process_age_ms() : -1;
    present();
    TABLES_Wait();  // the peak of the whole content: the walks complete
    show_peak_mib = peak_mib();
    if (!create_other_quality()) {
        std::fprintf(stderr, "bench: cannot create the effects of the other quality\n");
        *exitCode = 1;
        return true;
    }

    print_header(k);
    *exitCode = 0;
    for (int i = 0; i < SCHEDULE_SCENES; i++) {
        BENCH_ROW row, fast;
        use_quality(GFX_QUALITY_FULL);
        bool open = bench_scene(SCHEDULE[i], k, &row);
        use_quality(GFX_QUALITY_FAST);
        if (!open || !bench_scene(SCHEDULE[i], k, &fast)) {
            std::fprintf(stderr, "bench: window closed\n");
            *exitCode = 1;
            return true;
        }
        print_row(i + 1, SCHEDULE[i], row, fast);
    }
    print_generation(k);
    print_summary(built_ms, music_ms, first_ms);
    std::fflush(stdout);
    return true;
}
