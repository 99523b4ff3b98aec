/*
 * Process-wide effect settings kept in two file statics, with helpers that name, parse and pick
 * the quality.
 */
#include "gfx/quality.h"

#include <strings.h>

#include <cstring>
#include <initializer_list>

static GfxQuality quality = GFX_QUALITY_FULL;
static bool litBox = true;

void gfxSetQuality(GfxQuality Q)
{
    quality = Q;
}

GfxQuality gfxGetQuality()
{
    return quality;
}

void gfxSetLitBoxShortcut(bool ON)
{
    litBox = ON;
}

bool gfxLitBoxShortcut()
{
    return litBox;
}

const char *gfxQualityName(GfxQuality Q)
{
    return Q == GFX_QUALITY_FAST ? "fast" : "full";
}

bool gfxQualityParse(const char *TEXT, GfxQuality *Q)
{
    if (!TEXT)
        return false;
    // Compares against the names gfxQualityName returns, ignoring case, so "FAST" parses as fast.
    for (GfxQuality q : {GFX_QUALITY_FULL, GFX_QUALITY_FAST})
        if (strcasecmp(TEXT, gfxQualityName(q)) == 0) {
            *Q = q;
            return true;
        }
    return false;
}

GfxQuality gfxQualityForRenderer(const char *RENDERER, const char **MATCH)
{
    // Cleared first, so *MATCH is null whenever full is returned.
    if (MATCH)
        *MATCH = nullptr;
    if (!RENDERER)
        return GFX_QUALITY_FULL;
    // A substring test in this order: any renderer string containing "llvmpipe" gives fast, with
    // *MATCH set to "llvmpipe".
    for (const char *soft : {"llvmpipe", "softpipe", "swrast"})
        if (std::strstr(RENDERER, soft)) {
            if (MATCH)
                *MATCH = soft;
            return GFX_QUALITY_FAST;
        }
    return GFX_QUALITY_FULL;
}
