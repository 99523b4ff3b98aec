#pragma once
// Coloured glow: bright pass, long blur, then horizontal streaks tinted by a table of colours.
#include "gfx/blur.h"
#include "gfx/exposure.h"
#include "gfx/shader.h"

struct GfxTrace;

struct MassEffectObject {
    ExposureObject EXPOSURE;
    BlurObject BLUR;
    ShaderProgramObject PROG;
    float PASS;  // <= 1 bright pass, <= 2 blurred bright pass, above: composite
    float RADIUS;
    float SUM;
    float COLOR[7][3];
    float STRENGTH;
    int32_t RADIUSLOC;
    int32_t SUMLOC;
    int32_t COLORLOC;
    int32_t STRENGTHLOC;
    // Fast quality only (programs without an ID otherwise): the streak drawn at the blur's reduced
    // size into a float target (it may exceed 1), then added to the picture at window size.
    R2TObject STREAK;
    ShaderProgramObject PROGSTREAK;
    ShaderProgramObject PROGJOIN;
    int32_t STREAKLOC[3] = {};  // radius, sum, uColor
    int32_t JOINSTRENGTHLOC = -1;

    bool CREATE(GfxTrace *TRACE, const char *PATH, int16_t WIDTH, int16_t HEIGHT);
    void BIND();
    void UNBIND();
    void RENDER();
};
