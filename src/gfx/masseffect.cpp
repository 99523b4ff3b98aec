/*
 * Coloured glow: an exposure (bright) pass, a blur, then one program that adds tinted streaks of
 * the blur over the picture. CREATE builds the exposure, the blur and the composite program; when
 * the blur runs reduced it also builds a streak program, drawn into the half-float target STREAK,
 * and a join program that adds STREAK to the picture. BIND starts the bright pass into EXPOSURE,
 * and UNBIND and RENDER hand PASS to the shared glow steps. RENDER takes the fast path exactly
 * when PROGJOIN has an ID.
 */
#include "gfx/masseffect.h"

#include "gfx/fsquad.h"
#include "gfx/glapi.h"
#include "gfx/renderscale.h"
#include "gfx/glow.h"

#include <string>

static bool create_fast(MassEffectObject &m, GfxTrace *TRACE, const std::string &path, int16_t WIDTH, int16_t HEIGHT)
{
    // Half the picture each way, rounded up: 801 x 451 gives 401 x 226.
    if (!m.STREAK.CREATE(TRACE, (int16_t)((WIDTH + 1) / 2), (int16_t)((HEIGHT + 1) / 2), false, false))
        return false;
    // Same size but half floats, so the streak sum may go above 1 before the join adds it.
    m.STREAK.RESIZECOLOR(m.STREAK.WIDTH, m.STREAK.HEIGHT, true);
    const std::string vert = path + "fs.vert", frag = path + "massEffect.frag";
    // Both programs come from one fragment source, told apart by the define; a failure of either
    // fails CREATE.
    if (!m.PROGSTREAK.CREATEDEFINED(TRACE, vert.c_str(), frag.c_str(), "#define MASS_STREAK 1") ||
        !m.PROGJOIN.CREATEDEFINED(TRACE, vert.c_str(), frag.c_str(), "#define MASS_JOIN 1"))
        return false;
    m.PROGSTREAK.BIND();
    m.PROGSTREAK.SETUNIFORM1I("uBlurexture", 1);
    m.PROGSTREAK.SETUNIFORM1F("width", WIDTH);
    // The returned locations are kept so render_fast can update radius, sum and the seven colours
    // each frame without looking them up again.
    m.STREAKLOC[0] = m.PROGSTREAK.SETUNIFORM1F("radius", m.RADIUS);
    m.STREAKLOC[1] = m.PROGSTREAK.SETUNIFORM1F("sum", m.SUM);
    m.STREAKLOC[2] = m.PROGSTREAK.SETUNIFORM3FV("uColor", 7, &m.COLOR[0][0]);
    m.PROGSTREAK.UNBIND();
    m.PROGJOIN.BIND();
    m.PROGJOIN.SETUNIFORM1I("uOrigTexture", 0);
    m.PROGJOIN.SETUNIFORM1I("uBlurexture", 1);
    m.JOINSTRENGTHLOC = m.PROGJOIN.SETUNIFORM1F("strength", m.STRENGTH);
    m.PROGJOIN.UNBIND();
    return true;
}

// The fast composite: the streak into its small target (the caller's target and viewport come back
// after), then the picture plus the streak. Unit 1 holds the blur on entry.
static void render_fast(MassEffectObject &m)
{
    // The streak is drawn at the size of the blur's first target, which may differ from the half
    // size chosen at creation; STREAK is then resized in place to match.
    const R2TObject &blur = m.BLUR.R2T[0];
    if (m.STREAK.WIDTH != blur.WIDTH || m.STREAK.HEIGHT != blur.HEIGHT)
        m.STREAK.RESIZECOLOR(blur.WIDTH, blur.HEIGHT, true);
    GLint caller = 0;
    // Saved because STREAK.UNBIND binds framebuffer 0, not the one that was bound before.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING_EXT, &caller);
    m.STREAK.BIND();
    m.PROGSTREAK.BIND();
    glUniform1fARB(m.STREAKLOC[0], m.RADIUS * gfxGetRenderScale());  // target pixels at the render scale
    glUniform1fARB(m.STREAKLOC[1], m.SUM);
    glUniform3fvARB(m.STREAKLOC[2], 7, &m.COLOR[0][0]);
    gfxDrawScreenQuad();
    m.STREAK.UNBIND();
    // Restores the caller's draw framebuffer; the caller's viewport already came back with
    // STREAK.UNBIND.
    glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, (GLuint)caller);
    // Unit 1 now holds the streak instead of the blur, while unit 0 keeps the picture for the
    // join.
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glBindTexture(GL_TEXTURE_2D, m.STREAK.TEXTURECOLOR);
    m.PROGJOIN.BIND();
    glUniform1fARB(m.JOINSTRENGTHLOC, m.STRENGTH);
    gfxDrawScreenQuad();
    m.PROGJOIN.UNBIND();
}

bool MassEffectObject::CREATE(GfxTrace *TRACE, const char *PATH, int16_t WIDTH, int16_t HEIGHT)
{
    // A null PATH means the shader files are looked up by their bare names.
    std::string path = PATH ? PATH : "";
    // Seven colours: red and green 0.01, blue rising from 1/6 to 7/6, so the last one exceeds 1.
    for (int i = 0; i < 7; i++) {
        COLOR[i][0] = 0.01f;
        COLOR[i][1] = 0.01f;
        COLOR[i][2] = (i + 1) / 6.0f;
    }
    PASS = 3;
    STRENGTH = 3.349f;
    if (!EXPOSURE.CREATE(TRACE, path.c_str(), WIDTH, HEIGHT, true))
        return false;
    EXPOSURE.POWER = 11.73f;
    EXPOSURE.EXPOSURE = 3.49f;
    EXPOSURE.DOWNSAMPLE = 0.0001f;
    if (!BLUR.CREATE(TRACE, path.c_str(), WIDTH, HEIGHT, false, false))
        return false;
    BLUR.SIZEVERT = 6.711f;
    BLUR.SIZEHORIZ = 0.45f;
    BLUR.ITERATION = 22;
    if (!PROG.CREATE(TRACE, (path + "fs.vert").c_str(), "", (path + "massEffect.frag").c_str()))
        return false;
    RADIUS = 36.711f;
    SUM = 1;
    PROG.BIND();
    COLORLOC = PROG.SETUNIFORM3FV("uColor", 7, &COLOR[0][0]);
    PROG.SETUNIFORM1I("uOrigTexture", 0);
    PROG.SETUNIFORM1I("uBlurexture", 1);
    PROG.SETUNIFORM1F("width", WIDTH);
    RADIUSLOC = PROG.SETUNIFORM1F("radius", RADIUS);
    SUMLOC = PROG.SETUNIFORM1F("sum", SUM);
    STRENGTHLOC = PROG.SETUNIFORM1F("strength", STRENGTH);
    PROG.UNBIND();
    // Programs left from an earlier CREATE are dropped, so PROGJOIN.ID is set only when this
    // CREATE built the fast path.
    for (ShaderProgramObject *p : {&PROGSTREAK, &PROGJOIN})
        if (p->ID)
            p->DESTROY();
    // Without a reduced blur the full path alone is used, and CREATE succeeds here.
    return !BLUR.REDUCED || create_fast(*this, TRACE, path, WIDTH, HEIGHT);
}

void MassEffectObject::BIND()
{
    EXPOSURE.BIND();
}

void MassEffectObject::UNBIND()
{
    gfxGlowUnbind(EXPOSURE, BLUR, PASS);
}

void MassEffectObject::RENDER()
{
    // When the shared glow step returns true, RENDER draws nothing more.
    if (gfxGlowEarlyPass(EXPOSURE, BLUR, PASS))
        return;
    // The fast path takes the place of the single full-size composite.
    if (PROGJOIN.ID) {
        render_fast(*this);
        gfxGlowRelease(2);
        return;
    }
    PROG.BIND();
    glUniform1fARB(SUMLOC, SUM);
    // The radius is in target pixels, so it shrinks with the render scale: 36.711 at scale 0.5
    // becomes about 18.36.
    glUniform1fARB(RADIUSLOC, RADIUS * gfxGetRenderScale());
    glUniform3fvARB(COLORLOC, 7, &COLOR[0][0]);
    glUniform1fARB(STRENGTHLOC, STRENGTH);
    gfxDrawScreenQuad();
    PROG.UNBIND();
    gfxGlowRelease(2);
}
