// Frame cost of the show's post-processing chains and of the particle draw, on whatever GL the
// display offers (run under xvfb-run for the software renderer). Each iteration ends with glFinish
// so the time is the renderer's, not only the submission's.
#include "gl_window.h"
#include "gfx/bokeh.h"
#include "gfx/convolution.h"
#include "gfx/dirty.h"
#include "gfx/dof.h"
#include "gfx/framebuffer.h"
#include "gfx/gfxio.h"
#include "gfx/glapi.h"
#include "gfx/gloweffect.h"
#include "gfx/masseffect.h"
#include "gfx/particles.h"
#include "gfx/quality.h"
#include "gfx/rendertarget.h"
#include "gfx/skybox.h"
#include "gfx/ssao.h"
#include "gfx/volumetric.h"
#include "show/render/chains.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <tuple>

namespace {

std::map<std::string, uint32_t> textures;

void quietLog(const char *)
{}

void fatal(const char *text)
{
    std::fprintf(stderr, "fatal: %s\n", text);
    std::exit(1);
}

// Every texture the effects ask for is a 64 x 64 noise image with a soft round alpha.
uint32_t makeTexture(const char *name, int)
{
    auto it = textures.find(name);
    if (it != textures.end())
        return it->second;
    std::mt19937 rng(static_cast<unsigned>(textures.size() + 1));
    std::vector<uint8_t> px;
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            float d = std::hypot(x - 31.5f, y - 31.5f) / 32;
            px.push_back(static_cast<uint8_t>(64 + rng() % 128));
            px.push_back(static_cast<uint8_t>(64 + rng() % 128));
            px.push_back(static_cast<uint8_t>(64 + rng() % 128));
            px.push_back(static_cast<uint8_t>(d < 1 ? 255 * (1 - d) : 0));
        }
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    textures[name] = id;
    return id;
}

bool textureSize(const char *, int32_t *w, int32_t *h)
{
    *w = 64;
    *h = 64;
    return true;
}

bool openWindow()
{
    static int state = 0;  // 0 not tried, 1 open, -1 failed
    if (state == 0) {
        state = glwin::open(1280, 720) ? 1 : -1;
        gfxSetHooks(GfxHooks{quietLog, fatal, glwin::readShader, makeTexture, textureSize});
    }
    return state == 1;
}

// The show's effect set at one window size and effects quality.
struct Effects {
    BokehObject bokeh{};
    DirtyObject dirty{};
    MassEffectObject mass{};
    ConvolutionObject conv{};
    SkyBoxObject sky{};
    CHAIN_SET set{&bokeh, &dirty, &mass, &conv, &sky};
    int w = 0, h = 0;
};

Effects *effectsFor(int w, int h, GfxQuality quality = GFX_QUALITY_FULL)
{
    static std::map<std::tuple<int, int, int>, std::unique_ptr<Effects>> made;
    auto &slot = made[{w, h, quality}];
    if (!slot) {
        slot = std::make_unique<Effects>();
        Effects &e = *slot;
        e.w = w;
        e.h = h;
        gfxSetQuality(quality);
        bool ok = e.bokeh.CREATE(nullptr, "", static_cast<int16_t>(w), static_cast<int16_t>(h)) &&
                  e.dirty.CREATE(nullptr, "", static_cast<int16_t>(w), static_cast<int16_t>(h)) &&
                  e.mass.CREATE(nullptr, "", static_cast<int16_t>(w), static_cast<int16_t>(h)) &&
                  e.conv.CREATE(nullptr, "", static_cast<int16_t>(w), static_cast<int16_t>(h), CONV_SHARPEN) &&
                  e.sky.CREATE(nullptr, "skybox", "tga");
        gfxSetQuality(GFX_QUALITY_FULL);
        if (!ok)
            return nullptr;
        e.bokeh.RINGS = 8;
    }
    return slot.get();
}

// CPU time of every thread of the process so far.
double processCpuMs()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
}

const float kNear = 0.1f, kFar = 200;
// Values of the kind the scenes hand their chains.
const SCENE_POST kPost = {1, false, 1.5f, true, 0.15f};

void camera(int w, int h)
{
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    float top = kNear * std::tan(45.0f * 3.14159265f / 360);
    glFrustum(-top * 16 / 9, top * 16 / 9, -top, top, kNear, kFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(20, 0, 1, 0);
    glRotatef(10, -1, 0, 0);
}

// Common opening of a 3D scene: the sky box into the depth-of-field input.
void sceneOpening(Effects &e)
{
    camera(e.w, e.h);
    glEnable(GL_DEPTH_TEST);
    glColor4f(1, 1, 1, 1);
    CHAIN_Sky(e.set);
}

template <SHOW_CHAIN C>
void chain(Effects &e)
{
    CHAIN_Run(C, e.set, kPost, kNear, kFar);
}

// Single stages, to see where a chain's time goes.
void stageSky(Effects &e)
{
    e.bokeh.UNBIND();
}

void stageBokeh(Effects &e)
{
    e.bokeh.UNBIND();
    e.bokeh.RENDER(kNear, kFar);
}

void stageDirty(Effects &e)
{
    e.bokeh.UNBIND();
    e.dirty.BIND();
    e.dirty.UNBIND();
    e.dirty.RENDER();
}

void stageMass(Effects &e)
{
    e.bokeh.UNBIND();
    e.mass.BIND();
    e.mass.UNBIND();
    e.mass.RENDER();
}

void stageConvolution(Effects &e)
{
    e.bokeh.UNBIND();
    e.conv.BIND();
    e.conv.ITERATION = 2;
    e.conv.UNBIND();
    e.conv.RENDER();
}

template <void (*Chain)(Effects &)>
void BM_Chain(benchmark::State &state)
{
    if (!openWindow()) {
        state.SkipWithError("no GL window");
        return;
    }
    const GfxQuality quality = state.range(2) ? GFX_QUALITY_FAST : GFX_QUALITY_FULL;
    Effects *e = effectsFor(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), quality);
    if (!e) {
        state.SkipWithError("effect creation failed");
        return;
    }
    state.SetLabel(gfxQualityName(quality));
    // One untimed frame: the driver compiles its shader variants on first use.
    sceneOpening(*e);
    Chain(*e);
    glFinish();
    const double cpu0 = processCpuMs();
    for (auto _ : state) {
        sceneOpening(*e);
        Chain(*e);
        glFinish();
    }
    // The renderer's own threads included: steadier than the wall time on a shared machine.
    state.counters["cpu_ms"] = benchmark::Counter((processCpuMs() - cpu0) / (double)state.iterations());
}

// The show's particle drawing: textured sprites with the alpha test, into the bokeh target.
void BM_Particles(benchmark::State &state)
{
    if (!openWindow()) {
        state.SkipWithError("no GL window");
        return;
    }
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const int count = static_cast<int>(state.range(2));
    static ParticlesObject parts{};
    if (parts.LIST.empty() && !parts.CREATE(500000, "envflare.tga")) {
        state.SkipWithError("particle creation failed");
        return;
    }
    Effects *e = effectsFor(w, h);
    if (!e) {
        state.SkipWithError("effect creation failed");
        return;
    }
    // A cloud in front of the camera, sizes and colours like the scenes' (a few pixels each).
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1, 1);
    for (int i = 0; i < count; i++)
        parts.LIST[static_cast<size_t>(i)] = {
            u(rng) * 3, u(rng) * 2, -6 + u(rng) * 2, 0.02f + 0.02f * std::fabs(u(rng)), 0.5f + 0.5f * u(rng), 0.5f,
            0.8f,       1};
    for (auto _ : state) {
        camera(w, h);
        e->bokeh.BIND();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.9f);
        parts.RENDER(count);
        glDisable(GL_ALPHA_TEST);
        e->bokeh.UNBIND();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The screen-space effects the show does not use, each with its own targets, at one size.
struct ScreenEffects {
    FrameBufferObject fbo{};
    FrameBufferObject fboMultisampled{};
    RenderTargetObject src{};
    SSAOEffectObject ssao{};
    DOFEffectObject dof{};
    GlowEffectObject glow{};
    VolumetricEffectObject rays{};
    int w = 0, h = 0;
};

ScreenEffects *screenEffectsFor(int w, int h)
{
    static std::map<std::pair<int, int>, std::unique_ptr<ScreenEffects>> made;
    auto &slot = made[{w, h}];
    if (!slot) {
        slot = std::make_unique<ScreenEffects>();
        ScreenEffects &e = *slot;
        e.w = w;
        e.h = h;
        auto w16 = static_cast<int16_t>(w), h16 = static_cast<int16_t>(h);
        if (!e.fbo.CREATE(w, h, 0) || !e.fboMultisampled.CREATE(w, h, 4) || !e.src.CREATE(w, h) ||
            !e.ssao.CREATE(kNear, kFar, w16, h16) || !e.dof.CREATE(kNear, kFar, w16, h16) ||
            !e.glow.CREATE(w16, h16, 2) || !e.rays.CREATE())
            return nullptr;
    }
    return slot.get();
}

// A floor, a wall and a box in front of the camera, into the source target through FBO.
void screenScene(ScreenEffects &e, FrameBufferObject &fbo)
{
    fbo.BIND(e.src);
    camera(e.w, e.h);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glColor3f(0.6f, 0.7f, 0.9f);
    glVertex3f(-8, -2, -1), glVertex3f(8, -2, -1), glVertex3f(8, -2, -20), glVertex3f(-8, -2, -20);
    glColor3f(0.8f, 0.8f, 0.8f);
    glVertex3f(-8, -2, -20), glVertex3f(8, -2, -20), glVertex3f(8, 6, -20), glVertex3f(-8, 6, -20);
    glColor3f(1, 1, 1);
    glVertex3f(-1, -2, -8), glVertex3f(1, -2, -8), glVertex3f(1, 0, -8), glVertex3f(-1, 0, -8);
    glEnd();
    glDisable(GL_DEPTH_TEST);
    fbo.UNBIND(e.src);
}

void effectSsao(ScreenEffects &e)
{
    e.ssao.RENDER(e.fbo, e.src);
}

void effectDof(ScreenEffects &e)
{
    e.dof.RENDER(e.fbo, e.src);
}

void effectGlow(ScreenEffects &e)
{
    glViewport(0, 0, e.w, e.h);
    e.glow.RENDER(e.fbo, e.src.COLOR);
}

void effectRadialBlur(ScreenEffects &e)
{
    glViewport(0, 0, e.w, e.h);
    e.rays.RENDER(e.src);
}

// No effect: the cost of drawing the scene into the source target, which every figure includes.
void effectNone(ScreenEffects &)
{}

template <void (*Effect)(ScreenEffects &), bool MULTISAMPLED = false>
void BM_ScreenEffect(benchmark::State &state)
{
    if (!openWindow()) {
        state.SkipWithError("no GL window");
        return;
    }
    ScreenEffects *e = screenEffectsFor(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!e) {
        state.SkipWithError("effect creation failed");
        return;
    }
    FrameBufferObject &fbo = MULTISAMPLED ? e->fboMultisampled : e->fbo;
    screenScene(*e, fbo);
    Effect(*e);
    glFinish();
    for (auto _ : state) {
        screenScene(*e, fbo);
        Effect(*e);
        glFinish();
    }
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->Args({1280, 720})->Args({800, 450});
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5)->Repetitions(3);
}

// The show's chains and stages at each size under both effects qualities (third argument 1: fast).
void sizesQualities(benchmark::internal::Benchmark *b)
{
    for (int quality : {0, 1})
        b->Args({1280, 720, quality})->Args({800, 450, quality});
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5)->Repetitions(3);
}

BENCHMARK(BM_Chain<stageSky>)->Name("StageSkyBox")->Apply(sizesQualities);
BENCHMARK(BM_Chain<stageBokeh>)->Name("StageBokeh")->Apply(sizesQualities);
BENCHMARK(BM_Chain<stageDirty>)->Name("StageDirty")->Apply(sizesQualities);
BENCHMARK(BM_Chain<stageMass>)->Name("StageMass")->Apply(sizesQualities);
BENCHMARK(BM_Chain<stageConvolution>)->Name("StageConvolution")->Apply(sizesQualities);
BENCHMARK(BM_Chain<chain<CHAIN_A>>)->Name("ChainA")->Apply(sizesQualities);
BENCHMARK(BM_Chain<chain<CHAIN_B>>)->Name("ChainB")->Apply(sizesQualities);
BENCHMARK(BM_Chain<chain<CHAIN_C>>)->Name("ChainC")->Apply(sizesQualities);
BENCHMARK(BM_Chain<chain<CHAIN_D>>)->Name("ChainD")->Apply(sizesQualities);
BENCHMARK(BM_ScreenEffect<effectNone>)->Name("SceneIntoTarget")->Apply(sizes);
BENCHMARK(BM_ScreenEffect<effectNone, true>)->Name("SceneIntoTarget4xResolved")->Apply(sizes);
BENCHMARK(BM_ScreenEffect<effectSsao>)->Name("AmbientOcclusion")->Apply(sizes);
BENCHMARK(BM_ScreenEffect<effectDof>)->Name("DepthOfField")->Apply(sizes);
BENCHMARK(BM_ScreenEffect<effectGlow>)->Name("Glow")->Apply(sizes);
BENCHMARK(BM_ScreenEffect<effectRadialBlur>)->Name("RadialBlur")->Apply(sizes);
BENCHMARK(BM_Particles)
    ->Name("Particles")
    ->Args({1280, 720, 100000})
    ->Args({1280, 720, 500000})
    ->Args({800, 450, 100000})
    ->Args({800, 450, 500000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(0.5)
    ->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
