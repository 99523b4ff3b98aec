/*
 * Applies a nine-tap 3x3 filter, chosen by mode from eleven kernels each with its sum and radius.
 * CREATE builds two same-sized targets and the program, and INIT copies the chosen kernel and tap
 * offsets. UNBIND sends the sum, the radius scaled by the render scale, the kernel and the
 * offsets, then runs all passes but the last between the targets. RENDER, RENDERSCALED or LASTTAPS
 * then use PASSES to tell which target feeds the last pass, so they must follow UNBIND.
 */
#include "gfx/convolution.h"

#include "gfx/gfxio.h"
#include "gfx/glapi.h"
#include "gfx/renderscale.h"

#include <cmath>
#include <cstring>
#include <string>

// Offsets row by row around the pixel, centre at index 4, in the same order as the kernel weights.
const TOffset MATRIX = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
// Nine taps along the row, starting at the pixel and going right; only the mass-left mode selects
// them.
const TOffset VECTORRIGHT = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}};

namespace {

// A kernel plus the sum and radius that INIT(true) gives the uniforms for its mode.
struct KernelEntry {
    TKernel weights;
    float sum;
    float radius;
};

// Indexed by mode 1 ... 11.
const KernelEntry kKernels[11] = {
    {{-1, -1, -1, -1, 9, -1, -1, -1, -1}, 1.656f, 1.24f},
    {{0, 1, 0, 1, -4, 1, 0, 1, 0}, 0.756f, 1.76f},
    {{1, 2, 1, 2, -12, 2, 1, 2, 1}, 1.449f, 1.792f},
    {{1, 0, -1, 2, 0, -2, 1, 0, -1}, 1.449f, 1.824f},
    {{1, 2, 1, 0, 0, 0, -1, -2, -1}, 1.449f, 1.824f},
    {{0, -1, -2, 1, 0, -1, 2, 1, 0}, 1.449f, 1.824f},
    {{-2, -1, 0, -1, 0, 1, 0, 1, 2}, 1.449f, 1.824f},
    {{1, 2, 1, 2, 4, 2, 1, 2, 1}, 9, 1.208f},
    {{1, 1, 1, 1, 1, 1, 1, 1, 1}, 9, 1.208f},
    {{2, 0, 0, 0, -1, 0, 0, 0, -1}, 9, 1.208f},
    {{0.23566446f, 0.22292902f, 0.18870534f, 0.14293772f, 0.096884556f, 0.058763452f, 0.031893715f, 0.015489878f,
      0.006731873f},
     1,
     1},
};

// Round to nearest, halves to even, as the passes and modes are counted.
long roundEven(float v)
{
    // Under the default rounding mode, ITERATION 2.5 gives 2 passes and 3.5 gives 4.
    return std::lrint(v);
}

}  // namespace

bool ConvolutionObject::CREATE(GfxTrace *TRACE, const char *PATH, int16_t _WIDTH, int16_t _HEIGHT, int16_t _MODE)
{
    std::string path = PATH ? PATH : "";
    if (TRACE) {
        TRACE->lines.push_back("");
        TRACE->lines.push_back("Create Convolution");
    }
    // One pass by default; INIT(true) below replaces SUM and RADIUS from the mode's table entry.
    RADIUS = 1;
    SUM = 9;
    ITERATION = 1;
    if (!FSQUAD.CREATE(TRACE, path.c_str()))
        return false;
    if (!R2T[0].CREATE(TRACE, _WIDTH, _HEIGHT, false, false))
        return false;
    if (!R2T[1].CREATE(TRACE, _WIDTH, _HEIGHT, false, false))
        return false;
    MODE = _MODE;
    // INIT runs before the program is built because the uniforms below take its kernel, offsets,
    // sum and radius as start values.
    INIT(true);
    if (!PROG.CREATE(TRACE, (path + "fs.vert").c_str(), "", (path + "convolution.frag").c_str()))
        return false;
    PROG.BIND();
    PROG.SETUNIFORM1F("width", _WIDTH);
    PROG.SETUNIFORM1F("height", _HEIGHT);
    SUMLOC = PROG.SETUNIFORM1F("sum", SUM);
    RADIUSLOC = PROG.SETUNIFORM1F("radius", RADIUS);
    KERNELLOC = PROG.SETUNIFORM1FV("kernel", 9, KERNEL);
    OFFSETLOC = PROG.SETUNIFORM2FV("offset", 9, &OFFSET[0][0]);
    PROG.UNBIND();
    return true;
}

void ConvolutionObject::INIT(bool PARAM)
{
    // PARAM true resets the offsets here and the sum and radius below. False, as UNBIND calls it,
    // keeps values set by hand and reloads only the kernel for the current MODE.
    if (PARAM)
        std::memcpy(OFFSET, MATRIX, sizeof OFFSET);
    long mode = roundEven(MODE);
    // Modes outside 1 to 11, such as 0 or 12, fall back to the mean kernel.
    const KernelEntry *entry = (mode >= 1 && mode <= 11) ? &kKernels[mode - 1] : &kKernels[CONV_MEAN - 1];
    std::memcpy(KERNEL, entry->weights, sizeof KERNEL);
    if (PARAM) {
        SUM = entry->sum;
        // An unknown mode takes the mean kernel but keeps a radius of 1.
        RADIUS = (mode >= 1 && mode <= 11) ? entry->radius : 1.0f;
    }
    // Applied whatever PARAM is, so mass-left always samples rightwards.
    if (mode == CONV_MASSLEFT)
        std::memcpy(OFFSET, VECTORRIGHT, sizeof OFFSET);
}

void ConvolutionObject::BIND()
{
    R2T[0].BIND();
}

// At radius 0 every tap reads the pixel itself: the pass gives the pixel times the weights' sum over SUM,
// the pixel itself when they are equal.
bool ConvolutionObject::IDENTITY() const
{
    float weights = 0;
    for (float k : KERNEL)
        weights += k;
    return RADIUS == 0.0f && weights == SUM;
}

void ConvolutionObject::UNBIND()
{
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glDisable(GL_DEPTH_TEST);
    PROG.BIND();
    SUMSENT = SUM;
    // With RADIUS 1 and a render scale of 0.5, the program receives 0.5.
    RADIUSSENT = RADIUS * gfxGetRenderScale();  // in target pixels, as the render scale draws them
    glUniform1fARB(SUMLOC, SUMSENT);
    glUniform1fARB(RADIUSLOC, RADIUSSENT);
    INIT(false);
    glUniform1fvARB(KERNELLOC, 9, KERNEL);
    glUniform2fvARB(OFFSETLOC, 9, &OFFSET[0][0]);
    // ITERATION rounding to 0 or below also leaves PASSES at 0.
    long n = IDENTITY() ? 0 : roundEven(ITERATION);
    PASSES = n;
    // RENDER draws the last pass straight into the caller's target, which saves a copy.
    for (long i = 1; i < n; i++) {
        // Odd passes write the second target from the first, even ones the reverse. With n = 3,
        // pass 1 goes from R2T[0] to R2T[1] and pass 2 back to R2T[0], so the last pass reads
        // R2T[0].
        const R2TObject &dst = (i % 2) ? R2T[1] : R2T[0];
        const R2TObject &src = (i % 2) ? R2T[0] : R2T[1];
        glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, dst.FBO);
        glBindTexture(GL_TEXTURE_2D, src.TEXTURECOLOR);
        gfxDrawScreenQuad();
    }
    PROG.UNBIND();
    R2T[0].UNBIND();
}

void ConvolutionObject::RENDER()
{
    glDisable(GL_DEPTH_TEST);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    if (PASSES <= 0) {
        glBindTexture(GL_TEXTURE_2D, R2T[0].TEXTURECOLOR);
        FSQUAD.RENDER();
        return;
    }
    // Pass i reads the first target when i is odd; the program keeps the uniforms UNBIND gave it.
    glBindTexture(GL_TEXTURE_2D, (PASSES % 2) ? R2T[0].TEXTURECOLOR : R2T[1].TEXTURECOLOR);
    PROG.BIND();
    gfxDrawScreenQuad();
    PROG.UNBIND();
}

bool ConvolutionObject::LASTTAPS(ConvolutionTaps *OUT) const
{
    if (PASSES <= 0)
        return false;
    OUT->TEXTURE = (PASSES % 2) ? R2T[0].TEXTURECOLOR : R2T[1].TEXTURECOLOR;
    std::memcpy(OUT->KERNEL, KERNEL, sizeof KERNEL);
    std::memcpy(OUT->OFFSET, OFFSET, sizeof OFFSET);
    // The radius per texel: RADIUSSENT 1.5 on a 640-wide target gives about 0.00234. Both targets
    // share one size, so R2T[0] serves for either.
    OUT->TEXEL[0] = RADIUSSENT / R2T[0].WIDTH;
    OUT->TEXEL[1] = RADIUSSENT / R2T[0].HEIGHT;
    OUT->SUM = SUMSENT;
    return true;
}

void gfxSendConvolutionTaps(ShaderProgramObject &P, const ConvolutionTaps &TAPS)
{
    P.SETUNIFORM1FV("kernel", 9, TAPS.KERNEL);
    P.SETUNIFORM2FV("offset", 9, &TAPS.OFFSET[0][0]);
    P.SETUNIFORM2F("texel", TAPS.TEXEL[0], TAPS.TEXEL[1]);
    P.SETUNIFORM1F("sum", TAPS.SUM);
}

void ConvolutionObject::RENDERSCALED()
{
    if (PASSES <= 0) {
        RENDER();
        return;
    }
    glDisable(GL_DEPTH_TEST);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    const R2TObject &src = (PASSES % 2) ? R2T[0] : R2T[1];
    // The last pass writes the target that is not its source.
    R2TObject &dst = (PASSES % 2) ? R2T[1] : R2T[0];
    GLint caller = 0;
    // The caller's draw framebuffer is saved and rebound explicitly, so the copy lands there
    // whatever dst.UNBIND leaves bound.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING_EXT, &caller);
    dst.BIND();
    glBindTexture(GL_TEXTURE_2D, src.TEXTURECOLOR);
    PROG.BIND();
    gfxDrawScreenQuad();
    PROG.UNBIND();
    dst.UNBIND();
    glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, (GLuint)caller);
    glBindTexture(GL_TEXTURE_2D, dst.TEXTURECOLOR);
    FSQUAD.RENDER();
}
