#pragma once
// Depth of field with bokeh highlights, drawn from a colour and depth target.
#include "gfx/r2t.h"
#include "gfx/shader.h"

#include <string>

struct GfxTrace;

struct BokehObject {
    float FOCALDEPTH;
    float NDOFSTART;
    float NDOFDIST;
    float FDOFSTART;
    float FDOFDIST;
    float SHOWFOCUS;  // sent rounded
    float SAMPLES;    // sent rounded, as an integer
    float RINGS;      // sent rounded, as an integer
    float THRESHOLD;
    float GAIN;
    float BIAS;
    float FRINGE;
    float NOISE;  // sent rounded
    float NAMOUNT;
    float VIGNETTING;  // sent rounded, as an integer
    float VIGNOUT;
    float VIGNIN;
    float VIGNFADE;
    float MAXBLUR;
    float PENTAGON;  // sent rounded, as an integer
    float FEATHER;

    int32_t FOCALDEPTHLOC;
    int32_t NDOFSTARTLOC;
    int32_t NDOFDISTLOC;
    int32_t FDOFSTARTLOC;
    int32_t FDOFDISTLOC;
    int32_t SHOWFOCUSLOC;
    int32_t SAMPLESLOC;
    int32_t RINGSLOC;
    int32_t ZNEARLOC;
    int32_t ZFARLOC;
    int32_t THRESHOLDLOC;
    int32_t GAINLOC;
    int32_t BIASLOC;
    int32_t FRINGELOC;
    int32_t NOISELOC;
    int32_t NAMOUNTLOC;
    int32_t VIGNETTINGLOC;
    int32_t VIGNOUTLOC;
    int32_t VIGNINLOC;
    int32_t VIGNFADELOC;
    int32_t MAXBLURLOC;
    int32_t PENTAGONLOC;
    int32_t FEATHERLOC;

    R2TObject R2T;
    ShaderProgramObject PROG;  // without the pentagon's weights: PENTAGONLOC and FEATHERLOC are -1

    // The program with the pentagon's weights, built on the first frame that asks for it; uniform
    // locations in the order of the parameters above, then znear and zfar.
    enum { UNIFORMS = 23 };
    ShaderProgramObject PROGPENTAGON;
    int32_t PENTAGONLOCS[UNIFORMS];
    std::string PATH;
    int16_t WIDTH, HEIGHT;

    bool CREATE(GfxTrace *TRACE, const char *PATH, int16_t _WIDTH, int16_t _HEIGHT);
    void BIND();
    void UNBIND();
    // Draws the result into the current target; the planes are those the scene was drawn with.
    void RENDER(float ZNEAR, float ZFAR);
};
