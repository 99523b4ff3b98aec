#include "gfx/bokeh.h"

#include "gfx/fsquad.h"
#include "gfx/glapi.h"

#include <cmath>
#include <string>

namespace {

float roundedF(float v)
{
    return std::nearbyint(v);
}

int16_t rounded16(float v)
{
    return static_cast<int16_t>(std::lrint(v));
}

}  // namespace

bool BokehObject::CREATE(GfxTrace *TRACE, const char *PATH, int16_t _WIDTH, int16_t _HEIGHT)
{
    std::string path = PATH ? PATH : "";
    FOCALDEPTH = 0;
    NDOFSTART = 147;
    NDOFDIST = 198;
    FDOFSTART = 10;
    FDOFDIST = 309;
    SHOWFOCUS = 0;
    SAMPLES = 4;
    RINGS = 10;
    THRESHOLD = 0.7f;
    GAIN = 100;
    BIAS = 0.5f;
    FRINGE = 0.7f;
    NOISE = 1;
    NAMOUNT = 0.0001f;
    VIGNETTING = 1;
    VIGNOUT = 1.3f;
    VIGNIN = 0;
    VIGNFADE = 22;
    MAXBLUR = 4;
    PENTAGON = 0;
    FEATHER = 0.3f;
    if (!R2T.CREATE(TRACE, _WIDTH, _HEIGHT, true, true))
        return false;
    if (!PROG.CREATE(TRACE, (path + "fs.vert").c_str(), "", (path + "bokeh.frag").c_str()))
        return false;
    PROG.BIND();
    PROG.SETUNIFORM1F("width", _WIDTH);
    PROG.SETUNIFORM1F("height", _HEIGHT);
    PROG.SETUNIFORM1I("renderTex", 0);
    PROG.SETUNIFORM1I("depthTex", 1);
    FOCALDEPTHLOC = PROG.SETUNIFORM1F("focalDepth", FOCALDEPTH);
    NDOFSTARTLOC = PROG.SETUNIFORM1F("ndofstart", NDOFSTART);
    NDOFDISTLOC = PROG.SETUNIFORM1F("ndofdist", NDOFDIST);
    FDOFSTARTLOC = PROG.SETUNIFORM1F("fdofstart", FDOFSTART);
    FDOFDISTLOC = PROG.SETUNIFORM1F("fdofdist", FDOFDIST);
    SHOWFOCUSLOC = PROG.SETUNIFORM1I("showFocus", rounded16(SHOWFOCUS));
    SAMPLESLOC = PROG.SETUNIFORM1I("samples", rounded16(SAMPLES));
    RINGSLOC = PROG.SETUNIFORM1I("rings", rounded16(RINGS));
    ZNEARLOC = PROG.SETUNIFORM1F("znear", 0);
    ZFARLOC = PROG.SETUNIFORM1F("zfar", 1);
    THRESHOLDLOC = PROG.SETUNIFORM1F("threshold", THRESHOLD);
    GAINLOC = PROG.SETUNIFORM1F("gain", GAIN);
    BIASLOC = PROG.SETUNIFORM1F("bias", BIAS);
    FRINGELOC = PROG.SETUNIFORM1F("fringe", FRINGE);
    NOISELOC = PROG.SETUNIFORM1I("noise", rounded16(NOISE));
    NAMOUNTLOC = PROG.SETUNIFORM1F("namount", NAMOUNT);
    VIGNETTINGLOC = PROG.SETUNIFORM1I("vignetting", rounded16(VIGNETTING));
    VIGNOUTLOC = PROG.SETUNIFORM1F("vignout", VIGNOUT);
    VIGNINLOC = PROG.SETUNIFORM1F("vignin", VIGNIN);
    VIGNFADELOC = PROG.SETUNIFORM1F("vignfade", VIGNFADE);
    MAXBLURLOC = PROG.SETUNIFORM1F("maxblur", MAXBLUR);
    PENTAGONLOC = PROG.SETUNIFORM1I("pentagon", rounded16(PENTAGON));
    FEATHERLOC = PROG.SETUNIFORM1F("feather", FEATHER);
    PROG.UNBIND();
    return true;
}

void BokehObject::BIND()
{
    R2T.BIND();
}

void BokehObject::UNBIND()
{
    R2T.UNBIND();
}

void BokehObject::RENDER(float ZNEAR, float ZFAR)
{
    glDisable(GL_DEPTH_TEST);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, R2T.TEXTURECOLOR);
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, R2T.TEXTUREDEPTH);
    PROG.BIND();
    glUniform1fARB(FOCALDEPTHLOC, FOCALDEPTH);
    glUniform1fARB(NDOFSTARTLOC, NDOFSTART);
    glUniform1fARB(NDOFDISTLOC, NDOFDIST);
    glUniform1fARB(FDOFSTARTLOC, FDOFSTART);
    glUniform1fARB(FDOFDISTLOC, FDOFDIST);
    glUniform1fARB(SHOWFOCUSLOC, roundedF(SHOWFOCUS));
    glUniform1iARB(SAMPLESLOC, static_cast<GLint>(std::lrint(SAMPLES)));
    glUniform1iARB(RINGSLOC, static_cast<GLint>(std::lrint(RINGS)));
    glUniform1fARB(ZNEARLOC, ZNEAR);
    glUniform1fARB(ZFARLOC, ZFAR);
    glUniform1fARB(THRESHOLDLOC, THRESHOLD);
    glUniform1fARB(GAINLOC, GAIN);
    glUniform1fARB(BIASLOC, BIAS);
    glUniform1fARB(FRINGELOC, FRINGE);
    glUniform1fARB(NOISELOC, roundedF(NOISE));
    glUniform1fARB(NAMOUNTLOC, NAMOUNT);
    glUniform1iARB(VIGNETTINGLOC, static_cast<GLint>(std::lrint(VIGNETTING)));
    glUniform1fARB(VIGNOUTLOC, VIGNOUT);
    glUniform1fARB(VIGNINLOC, VIGNIN);
    glUniform1fARB(VIGNFADELOC, VIGNFADE);
    glUniform1fARB(MAXBLURLOC, MAXBLUR);
    glUniform1iARB(PENTAGONLOC, static_cast<GLint>(std::lrint(PENTAGON)));
    glUniform1fARB(FEATHERLOC, FEATHER);
    gfxDrawScreenQuad();
    PROG.UNBIND();
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glDisable(GL_TEXTURE_2D);
}
