#include "gfx/blur.h"

#include "gfx/gauss.h"
#include "gfx/gfxio.h"
#include "gfx/glapi.h"
#include "gfx/renderscale.h"
#include "gfx/quality.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Pairs of the fast quality's Gaussian programs, one per entry of BlurObject::GAUSSSHADER: a pass
// takes the smallest that holds its kernel (the rest of it weighs nothing). At 16:9 the lens dirt
// takes 2 and 3 pairs, the glow 3 across and 13 down.
static const int GAUSS_PAIRS[GFX_GAUSS_PROGRAMS] = {2, 3, 4, 8, 14, GFX_GAUSS_MAX_PAIRS};

bool BlurObject::GAUSSPROGRAM(int P)
{
    if (!REDUCED || P < 0 || P >= GFX_GAUSS_PROGRAMS)
        return false;
    ShaderProgramObject &prog = GAUSSSHADER[P];
    if (prog.ID)
        return true;
    const GfxGaussKernel none = gfxGaussKernel(0);
    const std::string defines = "#define PAIRS " + std::to_string(GAUSS_PAIRS[P]);
    if (!prog.CREATEDEFINED(nullptr, (SOURCEPATH + "fs.vert").c_str(), (SOURCEPATH + "gauss.frag").c_str(),
                            defines.c_str())) {
        prog.DESTROY();
        gfxFatal("Unable to build " + SOURCEPATH + "gauss.frag with " + defines);
        return false;
    }
    prog.BIND();
    GAUSSLOC[P][0] = prog.SETUNIFORM2F("uStep", 0, 0);
    GAUSSLOC[P][1] = prog.SETUNIFORM1FV("uWeight", GAUSS_PAIRS[P] + 1, none.WEIGHT);
    GAUSSLOC[P][2] = prog.SETUNIFORM1FV("uOffset", GAUSS_PAIRS[P] + 1, none.OFFSET);
    prog.UNBIND();
    return true;
}

static bool create_targets(BlurObject &b, GfxTrace *TRACE, bool depth, bool depthTexture)
{
    // Fast: half size to start with; BIND fits each axis to its blur.
    const int16_t w = b.REDUCED ? (int16_t)((b.FULLWIDTH + 1) / 2) : b.FULLWIDTH;
    const int16_t h = b.REDUCED ? (int16_t)((b.FULLHEIGHT + 1) / 2) : b.FULLHEIGHT;
    return b.R2T[0].CREATE(TRACE, w, h, depth, depthTexture) && b.R2T[1].CREATE(TRACE, w, h, depth, depthTexture);
}

bool BlurObject::CREATE(GfxTrace *TRACE, const char *PATH, int16_t _WIDTH, int16_t _HEIGHT, bool _DEPTH,
                        bool _DEPTHTEXTURE)
{
    std::string path = PATH ? PATH : "";
    if (TRACE) {
        TRACE->lines.push_back("");
        TRACE->lines.push_back("Create Blur");
    }
    SIZEVERT = 1;
    SIZEHORIZ = 1;
    ITERATION = 8;
    REDUCED = gfxGetQuality() == GFX_QUALITY_FAST && !_DEPTH;
    FULLWIDTH = _WIDTH;
    FULLHEIGHT = _HEIGHT;
    SOURCEPATH = path;
    if (!FSQUAD.CREATE(TRACE, path.c_str()))
        return false;
    // Programs are compiled only for the passes that run: the iterated pair under the full quality,
    // under the fast one the Gaussian of each kernel size at its first use.
    for (ShaderProgramObject &prog : GAUSSSHADER)
        if (prog.ID)
            prog.DESTROY();
    if (REDUCED) {
        for (ShaderProgramObject *prog : {&BLURVERTSHADER, &BLURHORIZSHADER})
            if (prog->ID)
                prog->DESTROY();
        return create_targets(*this, TRACE, _DEPTH, _DEPTHTEXTURE);
    }
    // A read-back is a copy on a software rasteriser, but a stall of the whole pipeline on a GPU.
    LITBOX = gfxQualityForRenderer((const char *)glGetString(GL_RENDERER), nullptr) == GFX_QUALITY_FAST;
    if (!BLURVERTSHADER.CREATE(TRACE, (path + "fs.vert").c_str(), "", (path + "blurVert.frag").c_str()))
        return false;
    BLURVERTSHADER.BIND();
    BLURVERTSHADER.SETUNIFORM1F("uWidth", _WIDTH);
    SIZEVERTLOC = BLURVERTSHADER.SETUNIFORM1F("uBlurSize", 1);
    BLURVERTSHADER.UNBIND();
    if (!BLURHORIZSHADER.CREATE(TRACE, (path + "fs.vert").c_str(), "", (path + "blurHoriz.frag").c_str()))
        return false;
    BLURHORIZSHADER.BIND();
    BLURHORIZSHADER.SETUNIFORM1F("uHeight", _HEIGHT);
    SIZEHORIZLOC = BLURHORIZSHADER.SETUNIFORM1F("uBlurSize", SIZEHORIZ);
    BLURHORIZSHADER.UNBIND();
    return create_targets(*this, TRACE, _DEPTH, _DEPTHTEXTURE);
}

// Half the window size (rounded up) along the axes whose blur allows it, the window size along the others.
static void fit_reduced(BlurObject &b)
{
    const int kx = gfxReduction(b.VARIANCEHORIZ()), ky = gfxReduction(b.VARIANCEVERT());
    const int16_t w = (int16_t)((b.FULLWIDTH + kx - 1) / kx), h = (int16_t)((b.FULLHEIGHT + ky - 1) / ky);
    for (R2TObject &t : b.R2T)
        if (t.WIDTH != w || t.HEIGHT != h)
            t.RESIZECOLOR(w, h, false);
}

void BlurObject::BIND()
{
    if (REDUCED)
        fit_reduced(*this);
    R2T[0].BIND();
}

// The vertical program steps uBlurSize / width of the texture, the horizontal one uBlurSize / height:
// in pixels that is the size scaled by the aspect of the window.
double BlurObject::STEPVERT() const
{
    return FULLWIDTH > 0 ? (double)SIZEVERT * FULLHEIGHT / FULLWIDTH : 0;
}

double BlurObject::STEPHORIZ() const
{
    return FULLHEIGHT > 0 ? (double)SIZEHORIZ * FULLWIDTH / FULLHEIGHT : 0;
}

double BlurObject::VARIANCEVERT() const
{
    return std::lrint(ITERATION) * gfxBinomialPassVariance(STEPVERT());
}

double BlurObject::VARIANCEHORIZ() const
{
    return std::lrint(ITERATION) * gfxBinomialPassVariance(STEPHORIZ());
}

static void gauss_pass(BlurObject &b, const R2TObject &dst, const R2TObject &src, const GfxGaussKernel &k, float stepX,
                       float stepY)
{
    int p = 0;
    while (p < GFX_GAUSS_PROGRAMS - 1 && GAUSS_PAIRS[p] < k.PAIRS)
        p++;
    if (!b.GAUSSPROGRAM(p))
        return;
    glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, dst.FBO);
    glBindTexture(GL_TEXTURE_2D, src.TEXTURECOLOR);
    b.GAUSSSHADER[p].BIND();
    glUniform2fARB(b.GAUSSLOC[p][0], stepX, stepY);
    glUniform1fvARB(b.GAUSSLOC[p][1], GAUSS_PAIRS[p] + 1, k.WEIGHT);
    glUniform1fvARB(b.GAUSSLOC[p][2], GAUSS_PAIRS[p] + 1, k.OFFSET);
    gfxDrawScreenQuad();
}

// An axis kept at window size runs the iterated passes as one kernel, exactly; a reduced one a
// Gaussian that spreads as far.
static GfxGaussKernel axis_kernel(double variance, int full, int reduced, double step, float iteration)
{
    if (reduced >= full)
        return gfxIteratedKernel(step, (int)std::min<long>(std::lrint(iteration), INT_MAX));
    return gfxGaussKernel(gfxReducedVariance(variance, (double)full / reduced));
}

// One Gaussian per axis on the reduced targets, vertical first like the full passes; none when
// the iterated passes would not run either.
static void reduced_blur(BlurObject &b)
{
    if (std::lrint(b.ITERATION) <= 0)
        return;
    const R2TObject &a = b.R2T[0], &c = b.R2T[1];
    // Drawn at a render scale, the blur spreads as far in the picture: that many fewer target pixels.
    const double s = gfxGetRenderScale();
    const GfxGaussKernel v =
        axis_kernel(b.VARIANCEVERT() * s * s, b.FULLHEIGHT, a.HEIGHT, b.STEPVERT() * s, b.ITERATION);
    const GfxGaussKernel h =
        axis_kernel(b.VARIANCEHORIZ() * s * s, b.FULLWIDTH, a.WIDTH, b.STEPHORIZ() * s, b.ITERATION);
    gauss_pass(b, c, a, v, 0, 1.0f / a.HEIGHT);
    gauss_pass(b, a, c, h, 1.0f / a.WIDTH, 0);
    b.GAUSSSHADER[0].UNBIND();
}

// Runs without a read-back after one whose lit box, grown by one pass pair, covered the target.
static const int BLUR_UNCHECKED_RUNS = 15;

// Target pixels [X0, X1) x [Y0, Y1).
struct BlurBox {
    int X0, Y0, X1, Y1;
    bool EMPTY() const { return X0 >= X1 || Y0 >= Y1; }
};

// The box of the target's pixels that are not opaque black (what every pass makes of black), read
// back; empty when there are none.
static BlurBox lit_box(const R2TObject &t)
{
    static std::vector<uint32_t> pixels;  // the GL thread's alone
    const int w = t.WIDTH, h = t.HEIGHT;
    pixels.resize((size_t)w * h);
    GLint caller = 0, align = 4;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING_EXT, &caller);
    glGetIntegerv(GL_PACK_ALIGNMENT, &align);
    glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, t.FBO);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, align);
    glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, (GLuint)caller);
    const unsigned char black_bytes[4] = {0, 0, 0, 255};
    uint32_t black;
    std::memcpy(&black, black_bytes, 4);
    BlurBox b{w, h, 0, 0};
    for (int y = 0; y < h; y++) {
        const uint32_t *row = pixels.data() + (size_t)y * w;
        int x = 0;
        while (x < w && row[x] == black)
            x++;
        if (x == w)
            continue;
        int last = w - 1;
        while (row[last] == black)
            last--;
        b = {std::min(b.X0, x), std::min(b.Y0, y), std::max(b.X1, last + 1), y + 1};
    }
    return b;
}

// The box grown by DX and DY pixels each way, within the target.
static BlurBox grow(const BlurBox &b, int dx, int dy, const R2TObject &t)
{
    return {std::max(b.X0 - dx, 0), std::max(b.Y0 - dy, 0), std::min(b.X1 + dx, (int)t.WIDTH),
            std::min(b.Y1 + dy, (int)t.HEIGHT)};
}

static bool covers(const BlurBox &b, const R2TObject &t)
{
    return b.X0 == 0 && b.Y0 == 0 && b.X1 == t.WIDTH && b.Y1 == t.HEIGHT;
}

// How far a pass reads from its pixel: the linear filter of the outer fetches, 1.2 steps out, takes
// texels up to the next whole pixel; one more for the rounding of the coordinates.
static int reach(double step)
{
    return (int)std::min(std::ceil(1.2 * std::fabs(step)) + 1.0, 1e6);
}

static void full_pass(const R2TObject &dst, const R2TObject &src, ShaderProgramObject &prog, int32_t loc, float size,
                      const BlurBox &box)
{
    glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, dst.FBO);
    glBindTexture(GL_TEXTURE_2D, src.TEXTURECOLOR);
    if (covers(box, dst)) {
        glDisable(GL_SCISSOR_TEST);
    } else {
        glEnable(GL_SCISSOR_TEST);
        glScissor(box.X0, box.Y0, box.X1 - box.X0, box.Y1 - box.Y0);
    }
    prog.BIND();
    glUniform1fARB(loc, size);
    gfxDrawScreenQuad();
}

// The iterated passes at window size. Black stays black, so each pass is drawn only over the box of
// what is not black, grown by the pass's reach: the pixels are those of passes over the whole target.
// A picture that was not black anywhere near its edges is not read back again for a while (the
// passes then cover the target, as they would anyway). On a GPU the passes always cover the target.
static void full_blur(BlurObject &b)
{
    const long n = std::lrint(b.ITERATION);
    if (n <= 0)
        return;
    const R2TObject &a = b.R2T[0], &c = b.R2T[1];
    const int rv = reach(b.STEPVERT()), rh = reach(b.STEPHORIZ());
    BlurBox box{0, 0, a.WIDTH, a.HEIGHT};
    const bool litBox = b.LITBOX && gfxLitBoxShortcut();
    if (litBox && b.UNCHECKED > 0) {
        b.UNCHECKED--;
    } else if (litBox) {
        box = lit_box(a);
        if (box.EMPTY())
            return;  // every pass would give black again
        if (covers(grow(box, rh, rv, a), a))
            b.UNCHECKED = BLUR_UNCHECKED_RUNS;
    }
    glPushAttrib(GL_SCISSOR_BIT | GL_COLOR_BUFFER_BIT);
    if (!covers(grow(box, 0, rv, c), c)) {  // the first horizontal pass reads beyond the box
        glDisable(GL_SCISSOR_TEST);
        glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, c.FBO);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    const float s = gfxGetRenderScale();  // the steps are target pixels at the render scale
    for (long i = 0; i < n; i++) {
        box = grow(box, 0, rv, c);
        full_pass(c, a, b.BLURVERTSHADER, b.SIZEVERTLOC, b.SIZEVERT * s, box);
        box = grow(box, rh, 0, a);
        full_pass(a, c, b.BLURHORIZSHADER, b.SIZEHORIZLOC, b.SIZEHORIZ * s, box);
    }
    glPopAttrib();
}

void BlurObject::UNBIND()
{
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glDisable(GL_DEPTH_TEST);
    if (REDUCED) {
        reduced_blur(*this);
        R2T[0].UNBIND();
        return;
    }
    full_blur(*this);
    BLURHORIZSHADER.UNBIND();
    R2T[0].UNBIND();
}

void BlurObject::RENDER()
{
    glDisable(GL_DEPTH_TEST);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glBindTexture(GL_TEXTURE_2D, R2T[0].TEXTURECOLOR);
    FSQUAD.RENDER();
}
