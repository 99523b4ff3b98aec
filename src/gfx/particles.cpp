/*
 * Point sprites drawn from one vertex array of PointObject records. CREATE sizes the list, picks
 * sphere or texture mode and builds the programs; the owner or GENERATE fills the points; RENDER
 * sets up point-sprite state and draws them in a single call. In texture mode CREATE also keeps
 * the sprite's alpha, so that RENDER, at fast quality with an alpha test of GL_GREATER, can choose
 * the cut program and pass it SPRITEFILL's share of the side.
 */
#include "gfx/particles.h"

#include "base/rng.h"
#include "gfx/glapi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

// RENDER's strides and the eight floats of each record rely on this size.
static_assert(sizeof(PointObject) == 32, "points are 32-byte records");

// The alpha of the loaded image, kept for the fast quality's cut.
static void read_alpha(ParticlesObject &p)
{
    GLint w = 0, h = 0;
    glBindTexture(GL_TEXTURE_2D, p.TEXTURE.ID);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    p.SPRITEALPHA.clear();
    p.SPRITESIZE[0] = p.SPRITESIZE[1] = 0;
    // Outside 1..4096 on a side no alpha is kept, and SPRITEFILL then answers 1.
    if (w > 0 && h > 0 && w <= 4096 && h <= 4096) {
        p.SPRITEALPHA.resize((size_t)w * h);
        // One byte per texel with no row padding, so the buffer holds exactly w*h bytes; 4 is GL's
        // default and is put back.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, p.SPRITEALPHA.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        p.SPRITESIZE[0] = w;
        p.SPRITESIZE[1] = h;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

bool ParticlesObject::CREATE(uint32_t _COUNT, const char *FILENAME)
{
    // Freeing the old storage first makes resize take a fresh calloc block, whose zeros stand as
    // the points.
    LIST.clear();
    LIST.shrink_to_fit();
    LIST.resize(_COUNT);  // zeros that take no memory until written
    // With _COUNT 0 this wraps to the largest uint32_t; GENERATE bounds itself by the list as
    // well.
    COUNT = _COUNT - 1;
    glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, ALIASEDPOINTSIZERANGE);
    if (!FILENAME || !FILENAME[0]) {
        TEXTUREMODE = false;
        // Sphere mode builds no fast program and leaves QUALITY as it was.
        return POINTPRG.CREATE(nullptr, "pointSphere.vert", "", "pointSphere.frag");
    }
    TEXTUREMODE = true;
    QUALITY = gfxGetQuality();
    if (!POINTPRG.CREATE(nullptr, "pointTexture.vert", "", "pointTexture.frag"))
        return false;
    POINTPRG.BIND();
    // The full program always draws the whole sprite.
    POINTPRG.SETUNIFORM1F("fill", 1);
    POINTPRG.UNBIND();
    if (!POINTPRGFAST.CREATEDEFINED(nullptr, "pointTexture.vert", "pointTexture.frag", "#define CUT_SPRITE 1"))
        return false;
    POINTPRGFAST.BIND();
    // Only the fast program's fill location is kept; RENDER sets it each time that program is
    // chosen.
    FILLLOC = POINTPRGFAST.SETUNIFORM1F("fill", 1);
    POINTPRGFAST.UNBIND();
    if (!TEXTURE.LOAD(FILENAME))
        return false;
    read_alpha(*this);
    return true;
}

float ParticlesObject::SPRITEFILL(float REF) const
{
    const int w = SPRITESIZE[0], h = SPRITESIZE[1];
    if (w <= 0 || h <= 0 || SPRITEALPHA.size() != (size_t)w * h)
        return 1;
    // Largest distance, as a part of the half side, of a texel centre with alpha above REF; one
    // texel more, as bilinear filtering reaches half way to the next texel on either side.
    double reach = 0;
    // Alpha is compared in bytes: REF 0.5 gives a limit of 127.5, so 128 and above pass.
    const double limit = REF * 255.0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (SPRITEALPHA[(size_t)y * w + x] > limit) {
                // For w 64, a passing texel at x 48 gives (16.5 + 1) / 32 = 0.547, and one at x 0
                // gives 1.016, capped to 1 below. If no texel passes, reach stays 0 and the result
                // is 0.
                reach = std::max(reach, (std::fabs(x + 0.5 - w / 2.0) + 1) / (w / 2.0));
                reach = std::max(reach, (std::fabs(y + 0.5 - h / 2.0) + 1) / (h / 2.0));
            }
    return (float)std::min(1.0, reach);
}

void ParticlesObject::GENERATE(int16_t SLICES, int16_t STACKS)
{
    const double pi = 3.14159265358979323846;
    // Bounded by the list as well, so an empty list (COUNT wrapped round) is never written.
    int64_t limit = std::min<int64_t>(COUNT, static_cast<int64_t>(LIST.size()));
    // k counts every (slice, stack) pair, so 10 slices and 20 stacks run it to 199; indices at or
    // past limit are skipped.
    int64_t k = -1;
    for (int i = 0; i < SLICES; i++) {
        double theta = i * pi / SLICES;
        for (int j = 0; j < STACKS; j++) {
            double phi = j * 2 * pi / STACKS;
            k++;
            if (k >= limit)
                continue;
            PointObject &p = LIST[static_cast<size_t>(k)];
            p.X = static_cast<float>(std::cos(phi) * std::sin(theta));
            p.Y = static_cast<float>(std::cos(theta));
            p.Z = static_cast<float>(std::sin(phi) * std::sin(theta));
            p.SIZE = RANDOM(100) / 1000.0f;
            p.R = RANDOM(100) / 200.0f;
            p.G = RANDOM(100) / 200.0f;
            p.B = RANDOM(100) / 200.0f;
            p.A = 1;
        }
    }
}

void ParticlesObject::RENDER(int32_t _COUNT)
{
    static const GLfloat attenuation[3] = {0.0001f, 0.005f, 0.001f};
    if (TEXTUREMODE)
        TEXTURE.BIND(GL_TEXTURE0_ARB);
    glEnable(GL_POINT_SPRITE_ARB);
    glEnable(GL_VERTEX_PROGRAM_POINT_SIZE_ARB);
    // Point sizes from the shader are clamped to the aliased range read at CREATE.
    glPointParameterfARB(GL_POINT_SIZE_MIN_ARB, ALIASEDPOINTSIZERANGE[0]);
    glPointParameterfARB(GL_POINT_SIZE_MAX_ARB, ALIASEDPOINTSIZERANGE[1]);
    glPointParameterfvARB(GL_POINT_DISTANCE_ATTENUATION_ARB, attenuation);
    // Each sprite gets texture coordinates running across its square.
    glTexEnvi(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, GL_TRUE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    const PointObject *first = LIST.empty() ? nullptr : LIST.data();
    // Four floats from X, so SIZE goes in as the vertex's fourth component; the colour takes R to
    // A.
    glVertexPointer(4, GL_FLOAT, sizeof(PointObject), first ? &first->X : nullptr);
    glColorPointer(4, GL_FLOAT, sizeof(PointObject), first ? &first->R : nullptr);
    // The cut sprite draws the same picture only where the alpha test drops the image's soft rim.
    float fill = 1;
    // The alpha test is read from GL on each draw, so the cut follows whatever reference the
    // caller has set.
    if (TEXTUREMODE && QUALITY == GFX_QUALITY_FAST && glIsEnabled(GL_ALPHA_TEST)) {
        GLint func = 0;
        GLfloat ref = 0;
        glGetIntegerv(GL_ALPHA_TEST_FUNC, &func);
        glGetFloatv(GL_ALPHA_TEST_REF, &ref);
        if (func == GL_GREATER)
            fill = SPRITEFILL(ref);
    }
    // A fill below 1 means part of the sprite can be skipped; otherwise the full program draws.
    ShaderProgramObject &prog = fill < 1 ? POINTPRGFAST : POINTPRG;
    prog.BIND();
    if (fill < 1)
        glUniform1fARB(FILLLOC, fill);
    if (!TEXTUREMODE)
        POINTPRG.SETUNIFORM3F("uLightDir", 0, 0, 1);
    // A count beyond the list would make GL read past the array.
    size_t n = _COUNT < 0 ? LIST.size() : std::min(static_cast<size_t>(_COUNT), LIST.size());
    if (n > 0)
        glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(n));
    prog.UNBIND();
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_POINT_SPRITE_ARB);
    if (TEXTUREMODE)
        TEXTURE.UNBIND();
}
