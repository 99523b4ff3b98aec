#include "show/render/quality.h"

#include "show/core/adapt.h"
#include "show/render/show_gl.h"

#include "base/log.h"
#include "base/switches.h"
#include "gfx/quality.h"
#include "gfx/renderscale.h"
#include "gl/gl.h"

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

bool is_auto(const char *value)
{
    return value && strcasecmp(value, "auto") == 0;
}

// "-scale N": N in 50 .. 100, else *bad.
int scale_switch(bool *bad)
{
    if (!SYS_CfgGet("scale", SYS_CFG_PRESENT))
        return 0;
    const char *v = SYS_CfgGetStr("scale");
    char *end = nullptr;
    errno = 0;
    const long n = v ? std::strtol(v, &end, 10) : 0;
    if (!v || !*v || *end || errno == ERANGE || n < ADAPT_SCALES[ADAPT_SCALE_COUNT - 1] || n > 100) {
        std::fprintf(stderr, "-scale takes a percent from %d to 100, not \"%s\"\n", ADAPT_SCALES[ADAPT_SCALE_COUNT - 1],
                     v ? v : "");
        *bad = true;
        return 0;
    }
    return (int)n;
}

// The lens dirt and glow of the quality not in use; the show's own are in SHOWGL.
struct OtherSet {
    DirtyObject DIRTY;
    MassEffectObject MASS;
    bool MADE = false;
    GfxQuality USED = GFX_QUALITY_FULL;  // the quality of SHOWGL's
};
OtherSet other;

}  // namespace

int SHOW_QualitySwitch(void)
{
    bool bad = false;
    scale_switch(&bad);
    if (!SYS_CfgGet("quality", SYS_CFG_PRESENT))
        return bad ? 2 : 0;
    GfxQuality q;
    const char *value = SYS_CfgGetStr("quality");
    if (gfxQualityParse(value, &q) || is_auto(value))
        return bad ? 2 : 0;
    std::fprintf(stderr, "-quality takes auto, full or fast, not \"%s\"\n", value ? value : "");
    return 2;
}

void SHOW_ChooseQuality(void)
{
    GfxQuality q;
    const char *why;
    if (gfxQualityParse(SYS_CfgGetStr("quality"), &q)) {
        why = "-quality";
    } else {
        q = gfxQualityForRenderer((const char *)glGetString(GL_RENDERER), &why);
        if (!why)
            why = "hardware renderer";
    }
    gfxSetQuality(q);
    SYS_DbgPrintf(1, "[gfx] effects quality %s (%s)\n", gfxQualityName(q), why);
}

int SHOW_LiveRenderStart(int REFRESH_HZ, int EFFECTS)
{
    bool bad = false;
    int scale = scale_switch(&bad);
    int quality = EFFECTS == 1 ? ADAPT_FULL : EFFECTS == 2 ? ADAPT_FAST : -1;
    if (SYS_CfgGet("quality", SYS_CFG_PRESENT)) {  // the switch wins over the dialog
        GfxQuality q;
        quality = gfxQualityParse(SYS_CfgGetStr("quality"), &q) ? (int)q : -1;
    }
    if (quality >= 0 && !scale)
        scale = 100;  // a fixed quality turns the adaptation off
    other.USED = gfxGetQuality();
    if (quality != (int)other.USED && !SHOW_MakeOtherQuality()) {  // adapting, or the dialog chose the other
        SYS_DbgPrintfEx(3, "[live] ! the effects of quality %s cannot be made\n",
                        gfxQualityName(other.USED == GFX_QUALITY_FULL ? GFX_QUALITY_FAST : GFX_QUALITY_FULL));
        quality = (int)other.USED;
    }
    ADAPT_Init(&ADAPT.CTL, REFRESH_HZ, quality, scale);
    ADAPT.ON = 1;
    SYS_DbgPrintfEx(2, "[live] frame budget %.1f ms; quality %s, scale %s\n", ADAPT.CTL.BUDGET_MS,
                    quality < 0 ? "auto" : gfxQualityName((GfxQuality)quality), scale ? "fixed" : "auto");
    return quality == (int)other.USED || other.MADE ? 0 : -1;
}

bool SHOW_MakeOtherQuality(void)
{
    other.USED = gfxGetQuality();
    const GfxQuality o = other.USED == GFX_QUALITY_FULL ? GFX_QUALITY_FAST : GFX_QUALITY_FULL;
    const int16_t w = SHOWGL.DIRTY.EXPOSURE.R2T.WIDTH, h = SHOWGL.DIRTY.EXPOSURE.R2T.HEIGHT;
    gfxSetQuality(o);
    other.MADE = other.DIRTY.CREATE(nullptr, "", w, h) && other.MASS.CREATE(nullptr, "", w, h);
    gfxSetQuality(other.USED);
    return other.MADE;
}

// Swapping the records puts the other set under the chains; what the chains set between frames
// carries over. The point sprites switch by their own setting.
void SHOW_UseQuality(GfxQuality q)
{
    if (q == other.USED || !other.MADE)
        return;
    std::swap(SHOWGL.DIRTY, other.DIRTY);
    std::swap(SHOWGL.MASS, other.MASS);
    SHOWGL.DIRTY.DIRTINESS = other.DIRTY.DIRTINESS;
    SHOWGL.MASS.STRENGTH = other.MASS.STRENGTH;
    SHOWGL.PARTICLES.QUALITY = q;  // the sprites of both qualities are always there
    other.USED = q;
}

void SHOW_LiveRenderBegin(void)
{
    if (!ADAPT.ON)
        return;
    SHOW_UseQuality((GfxQuality)ADAPT_Quality(ADAPT.CTL));
    gfxSetRenderScale(ADAPT_Scale(ADAPT.CTL) / 100.0f);
}

void SHOW_LiveRenderEnd(void)
{
    if (ADAPT.ON)
        gfxSetRenderScale(1);
}
