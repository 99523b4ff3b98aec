#include "show/offline/bench.h"

#include "show/core/clock.h"
#include "show/loop/frameloop.h"
#include "show/scenes/points_pool.h"
#include "show/scenes/scenes.h"
#include "show/scenes/tables.h"
#include "show/core/schedule.h"
#include "show/fw/settings.h"
#include "show/offline/gpu_cost.h"
#include "show/offline/offline.h"
#include "show/render/quality.h"
#include "show/render/show_gl.h"
#include "show/core/sync.h"
#include "show/core/win_music.h"
#include "show/fw/window.h"

#include "base/mem.h"
#include "base/switches.h"
#include "gfx/fsquad.h"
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
    double fragments;  // fragment-shader invocations per frame, mean of the samples; -1 uncounted
    double passes;     // screen passes per frame in whole windows (a half-size pass is a quarter)
};

// Every scene runs under both effects qualities: the glow composites of the other quality are made
// beside the show's own (show/render/quality.h).
static double show_peak_mib;  // before the second set: the show alone

static double peak_mib(void)
{
    rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss / 1024.0;
}

static bool bench_scene(const SCHEDULE_ENTRY &e, int k, BENCH_ROW *out)
{
    std::vector<double> gen, cpu, frame;
    double fragments = 0, pass_pixels = 0;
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

        gfxResetScreenPassPixels();
        GPUCOST_Begin();
        const double f0 = clock_ms(CLOCK_MONOTONIC);
        SHOW_DrawFrameAt(ms);
        frame.push_back(clock_ms(CLOCK_MONOTONIC) - f0);
        fragments += (double)GPUCOST_End();
        pass_pixels += (double)gfxScreenPassPixels();
        present();
        if (WIN.WM_QUIT)
            return false;
    }
    out->gen_ms = median(gen);
    out->gen_cpu_ms = median(cpu);
    out->frame_ms = median(frame);
    out->fragments = fragments < 0 ? -1 : fragments / k;
    out->passes = pass_pixels / k / ((double)WIN.FIS_WINDOW_WIDTH * WIN.FIS_WINDOW_HEIGHT);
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

static void print_header(int k, bool counted, const GPUCOST_FLOOR &floor)
{
    const char *renderer = (const char *)glGetString(GL_RENDERER);
    std::printf("bench: %d x %d, %d samples per scene, renderer %s, lit-box shortcut %s\n", WIN.FIS_WINDOW_WIDTH,
                WIN.FIS_WINDOW_HEIGHT, k, renderer ? renderer : "unknown", gfxLitBoxShortcut() ? "on" : "off");
    if (!counted)
        std::printf("fragments: the driver has no GL_ARB_pipeline_statistics_query; their columns stay empty\n");
    std::printf("floor: one window-sized textured copy %.3f ms, %lld fragments\n", floor.MS,
                (long long)floor.FRAGMENTS);
    std::printf("%3s  %-7s %-8s %8s %9s %11s %10s %10s %9s %8s %8s %10s %10s %9s %6s %6s\n", "idx", "scene", "patterns",
                "points", "gen ms", "gen cpu ms", "full ms", "fast ms", "fast/full", "full/fl", "fast/fl", "full Mfrag",
                "fast Mfrag", "frag f/f", "full p", "fast p");
}

// A column of fragments in millions, or blanks when they were not counted.
static void print_fragments(double f)
{
    if (f < 0)
        std::printf(" %10s", "");
    else
        std::printf(" %10.3f", f / 1e6);
}

static double ratio(double a, double b)
{
    return b > 0 && a >= 0 ? a / b : 0.0;
}

static void patterns_of(const SCHEDULE_ENTRY &e, char *buf, size_t n)
{
    if (e.FIRST == e.LAST)
        std::snprintf(buf, n, "%d", e.FIRST);
    else
        std::snprintf(buf, n, "%d-%d", e.FIRST, e.LAST);
}

static void print_row(int idx, const SCHEDULE_ENTRY &e, const BENCH_ROW &r, const BENCH_ROW &fast,
                      const GPUCOST_FLOOR &floor)
{
    char patterns[16];
    patterns_of(e, patterns, sizeof patterns);
    std::printf("%3d  %-7s %-8s %8d %9.2f %11.2f %10.2f %10.2f %9.3f %8.1f %8.1f", idx, e.NAME, patterns, r.points,
                r.gen_ms, r.gen_cpu_ms, r.frame_ms, fast.frame_ms, ratio(fast.frame_ms, r.frame_ms),
                ratio(r.frame_ms, floor.MS), ratio(fast.frame_ms, floor.MS));
    print_fragments(r.fragments);
    print_fragments(fast.fragments);
    if (r.fragments < 0)
        std::printf(" %9s", "");
    else
        std::printf(" %9.3f", ratio(fast.fragments, r.fragments));
    std::printf(" %6.2f %6.2f\n", r.passes, fast.passes);
    std::fflush(stdout);
}

static const char CSV_HEADER[] = "scene,chain,full_ms,fast_ms,full_fragments,fast_fragments,floor_ms,floor_fragments,"
                                 "full_passes,fast_passes,full_floors,fast_floors,points,patterns,width,height\n";

static void csv_row(FILE *f, const SCHEDULE_ENTRY &e, const BENCH_ROW &r, const BENCH_ROW &fast,
                    const GPUCOST_FLOOR &floor)
{
    static const char chains[] = "ABCD-";
    char patterns[16], full_frag[32] = "", fast_frag[32] = "", floor_frag[32] = "";
    patterns_of(e, patterns, sizeof patterns);
    if (r.fragments >= 0)
        std::snprintf(full_frag, sizeof full_frag, "%.0f", r.fragments);
    if (fast.fragments >= 0)
        std::snprintf(fast_frag, sizeof fast_frag, "%.0f", fast.fragments);
    if (floor.FRAGMENTS >= 0)
        std::snprintf(floor_frag, sizeof floor_frag, "%lld", (long long)floor.FRAGMENTS);
    const int c = e.CHAIN >= CHAIN_A && e.CHAIN <= CHAIN_D ? (int)(e.CHAIN - CHAIN_A) : 4;
    std::fprintf(f, "%s,%c,%.3f,%.3f,%s,%s,%.3f,%s,%.3f,%.3f,%.2f,%.2f,%d,%s,%d,%d\n", e.NAME, chains[c], r.frame_ms,
                 fast.frame_ms, full_frag, fast_frag, floor.MS, floor_frag, r.passes, fast.passes,
                 ratio(r.frame_ms, floor.MS), ratio(fast.frame_ms, floor.MS), r.points, patterns, WIN.FIS_WINDOW_WIDTH,
                 WIN.FIS_WINDOW_HEIGHT);
}

// The file of "-bench-csv FILE" with its header written, or null when not asked (or, after a
// message, when it cannot be opened: then *exitCode is 1).
static FILE *open_csv(int *exitCode)
{
    *exitCode = 0;
    if (!SYS_CfgGet("bench-csv", SYS_CFG_PRESENT))
        return nullptr;
    const char *path = SHOW_PathArg("bench-csv", 1);
    FILE *f = path ? std::fopen(path, "w") : nullptr;
    if (!f) {
        std::fprintf(stderr, "bench: cannot write %s\n", path ? path : "(-bench-csv needs a file name)");
        *exitCode = 1;
        return nullptr;
    }
    std::fputs(CSV_HEADER, f);
    return f;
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
        std::fprintf(stderr, "usage: -bench [-width N] [-samples K] [-bench-csv FILE] [-bench-whole] (1 <= K <= %d)\n",
                     BENCH_MAX_SAMPLES);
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
    if (!SHOW_MakeOtherQuality()) {
        std::fprintf(stderr, "bench: cannot create the effects of the other quality\n");
        *exitCode = 1;
        return true;
    }

    FILE *csv = open_csv(exitCode);
    if (*exitCode)
        return true;
    if (SYS_CfgGet("bench-whole", SYS_CFG_PRESENT))
        gfxSetLitBoxShortcut(false);  // every pass over the whole window, as a GPU draws it
    const bool counted = GPUCOST_Init();
    gfxCountScreenPasses(true);
    const GPUCOST_FLOOR floor = GPUCOST_Floor(SHOWGL.CONVOLUTION.FSQUAD, SHOWGL.BOKEH.R2T.TEXTURECOLOR,
                                              WIN.FIS_WINDOW_WIDTH, WIN.FIS_WINDOW_HEIGHT, k);
    present();
    print_header(k, counted, floor);
    for (int i = 0; i < SCHEDULE_SCENES; i++) {
        BENCH_ROW row, fast;
        SHOW_UseQuality(GFX_QUALITY_FULL);
        bool open = bench_scene(SCHEDULE[i], k, &row);
        SHOW_UseQuality(GFX_QUALITY_FAST);
        if (!open || !bench_scene(SCHEDULE[i], k, &fast)) {
            std::fprintf(stderr, "bench: window closed\n");
            *exitCode = 1;
            break;
        }
        print_row(i + 1, SCHEDULE[i], row, fast, floor);
        if (csv)
            csv_row(csv, SCHEDULE[i], row, fast, floor);
    }
    gfxCountScreenPasses(false);
    GPUCOST_Done();
    if (csv && std::fclose(csv) != 0) {
        std::fprintf(stderr, "bench: cannot write %s\n", SHOW_PathArg("bench-csv", 1));
        *exitCode = 1;
    }
    if (*exitCode)
        return true;
    print_generation(k);
    print_summary(built_ms, music_ms, first_ms);
    std::fflush(stdout);
    return true;
}
