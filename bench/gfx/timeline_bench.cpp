// Frame cost of the show's timeline: composing its shapes (no GL) and drawing them, each draw ending
// with glFinish so the time is the renderer's. The music and the note events are synthetic but as large
// as the show's (264 s of stereo PCM, 4581 notes).
#include "gl_window.h"
#include "show/core/clock.h"
#include "show/core/sync.h"
#include "show/loop/smallfont.h"
#include "show/loop/timeline.h"

#include "gl/gl.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

std::vector<int16_t> music()
{
    std::vector<int16_t> pcm((size_t)MUSICLENGTH * 441 / 10 * 2);
    for (size_t f = 0; f < pcm.size() / 2; f++) {
        const double beat = std::fmod(f / 44100.0, 60.0 / 140);
        pcm[2 * f] = pcm[2 * f + 1] = (int16_t)(20000 * std::exp(-8 * beat) * std::sin(f * 0.05));
    }
    return pcm;
}

// Notes on every track, evenly over the show.
std::vector<uint8_t> notes()
{
    std::vector<uint8_t> b;
    const int32_t span = (int32_t)(MUSICLENGTH / SYNC_TICK_MS);
    for (int i = 0; i < SYNC_MAXEVENTS; i++) {
        const uint32_t when = (uint32_t)((int64_t)span * i / SYNC_MAXEVENTS);
        b.insert(b.end(), {(uint8_t)when, (uint8_t)(when >> 8), (uint8_t)(when >> 16), (uint8_t)(when >> 24), 1,
                           (uint8_t)(i % SYNC_NOTETRACKS), 60, 0});
    }
    return b;
}

void setup()
{
    static bool done = false;
    static std::vector<uint8_t> events = notes();
    if (done)
        return;
    done = true;
    const std::vector<int16_t> pcm = music();
    TIMELINE_SetMusic(pcm.data(), pcm.size() * 2);
    SYNC_SetEvents(events.data(), events.size());
}

const int kSizes[][2] = {{800, 450}, {1280, 720}, {1920, 1080}};

void BM_SetMusic(benchmark::State &state)
{
    const std::vector<int16_t> pcm = music();
    for (auto _ : state)
        TIMELINE_SetMusic(pcm.data(), pcm.size() * 2);
}

void BM_Compose(benchmark::State &state)
{
    setup();
    const int w = kSizes[state.range(0)][0], h = kSizes[state.range(0)][1];
    auto t = std::make_unique<TIMELINE>();
    int time = 0;
    for (auto _ : state) {
        TIMELINE_Compose({time, true, 6, 7, 1, w, h}, t.get());
        benchmark::DoNotOptimize(t->rects);
        time = (time + 16) % MUSICLENGTH;
    }
    state.counters["rects"] = t->rects;
    state.counters["texts"] = t->texts;
}

// Compose and draw, as a frame does; the window's picture stays as the last draw left it.
void BM_ComposeDraw(benchmark::State &state)
{
    static bool window = glwin::open(1920, 1080);
    if (!window) {
        state.SkipWithError("no GL window");
        return;
    }
    static bool font = (SMALLFONT_Build(), true);
    (void)font;
    setup();
    const int w = kSizes[state.range(0)][0], h = kSizes[state.range(0)][1];
    auto t = std::make_unique<TIMELINE>();
    int time = 0;
    for (auto _ : state) {
        TIMELINE_Compose({time, true, 6, 7, 1, w, h}, t.get());
        TIMELINE_Draw(*t, w, h);
        glFinish();
        time = (time + 16) % MUSICLENGTH;
    }
}

// The same GL round trip without the timeline: what glFinish alone costs.
void BM_FinishOnly(benchmark::State &state)
{
    if (!glwin::open(1920, 1080)) {
        state.SkipWithError("no GL window");
        return;
    }
    for (auto _ : state)
        glFinish();
}

}  // namespace

// The machine is shared: the least of the repetitions is the one least disturbed.
double least(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

BENCHMARK(BM_SetMusic)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", least);
BENCHMARK(BM_Compose)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", least);
BENCHMARK(BM_ComposeDraw)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", least);
BENCHMARK(BM_FinishOnly)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", least);

BENCHMARK_MAIN();
