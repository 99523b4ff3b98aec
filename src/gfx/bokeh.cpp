/*
 * Draws depth of field with bokeh from a colour and depth target. One table ties each tunable
 * float of BokehObject to its uniform name, its location field and the way it is sent. CREATE
 * builds a round-aperture program, and the pentagon program is built on the first frame whose
 * PENTAGON rounds to non-zero. BIND and UNBIND route the scene into the target. RENDER binds
 * colour to unit 0 and depth to unit 1, picks the program with its locations, sends every
 * parameter plus znear and zfar, and draws one screen quad.
 */
#include "gfx/bokeh.h"

#include "gfx/fsquad.h"
#include "gfx/glapi.h"

#include <cmath>
#include <string>

namespace {

// How a parameter reaches its uniform: as is, rounded to a whole float (a flag), or as an integer.
enum Send { AS_FLOAT, AS_FLAG, AS_INT };

// One row per tunable: member pointers to the value and to its location field let one table drive
// building, per-frame sending and the copy of locations after CREATE.
struct Param {
    const char *name;
    float BokehObject::*value;
    int32_t BokehObject::*loc;
    Send send;
    bool pentagonOnly;  // only the pentagon's program has it
};

// A row's index here is its slot in every LOCS array, and znear and zfar follow at kParamCount and
// kParamCount + 1.
const Param kParams[] = {
    {"focalDepth", &BokehObject::FOCALDEPTH, &BokehObject::FOCALDEPTHLOC, AS_FLOAT, false},
    {"ndofstart", &BokehObject::NDOFSTART, &BokehObject::NDOFSTARTLOC, AS_FLOAT, false},
    {"ndofdist", &BokehObject::NDOFDIST, &BokehObject::NDOFDISTLOC, AS_FLOAT, false},
    {"fdofstart", &BokehObject::FDOFSTART, &BokehObject::FDOFSTARTLOC, AS_FLOAT, false},
    {"fdofdist", &BokehObject::FDOFDIST, &BokehObject::FDOFDISTLOC, AS_FLOAT, false},
    {"showFocus", &BokehObject::SHOWFOCUS, &BokehObject::SHOWFOCUSLOC, AS_FLAG, false},
    {"samples", &BokehObject::SAMPLES, &BokehObject::SAMPLESLOC, AS_INT, false},
    {"rings", &BokehObject::RINGS, &BokehObject::RINGSLOC, AS_INT, false},
    {"threshold", &BokehObject::THRESHOLD, &BokehObject::THRESHOLDLOC, AS_FLOAT, false},
    {"gain", &BokehObject::GAIN, &BokehObject::GAINLOC, AS_FLOAT, false},
    {"bias", &BokehObject::BIAS, &BokehObject::BIASLOC, AS_FLOAT, false},
    {"fringe", &BokehObject::FRINGE, &BokehObject::FRINGELOC, AS_FLOAT, false},
    {"noise", &BokehObject::NOISE, &BokehObject::NOISELOC, AS_FLAG, false},
    {"namount", &BokehObject::NAMOUNT, &BokehObject::NAMOUNTLOC, AS_FLOAT, false},
    {"vignetting", &BokehObject::VIGNETTING, &BokehObject::VIGNETTINGLOC, AS_INT, false},
    {"vignout", &BokehObject::VIGNOUT, &BokehObject::VIGNOUTLOC, AS_FLOAT, false},
    {"vignin", &BokehObject::VIGNIN, &BokehObject::VIGNINLOC, AS_FLOAT, false},
    {"vignfade", &BokehObject::VIGNFADE, &BokehObject::VIGNFADELOC, AS_FLOAT, false},
    {"maxblur", &BokehObject::MAXBLUR, &BokehObject::MAXBLURLOC, AS_FLOAT, false},
    {"pentagon", &BokehObject::PENTAGON, &BokehObject::PENTAGONLOC, AS_INT, true},
    {"feather", &BokehObject::FEATHER, &BokehObject::FEATHERLOC, AS_FLOAT, true},
};
constexpr int kParamCount = sizeof kParams / sizeof kParams[0];
// 21 rows plus the two planes fill the 23 slots of UNIFORMS, so adding a row means raising
// UNIFORMS with it.
static_assert(kParamCount + 2 == BokehObject::UNIFORMS, "the parameters, then znear and zfar");

int16_t rounded16(float v)
{
    // lrint under the default rounding mode sends halves to even: 4.0 gives 4, 2.5 gives 2 and 3.5
    // gives 4.
    return static_cast<int16_t>(std::lrint(v));
}

// Builds one program from bokeh.frag, sets its fixed uniforms and the parameters' start values, and
// writes the parameters' locations, then znear's and zfar's, to LOCS (-1 for those it lacks).
bool create_program(BokehObject &b, ShaderProgramObject &prog, GfxTrace *TRACE, bool pentagon, int32_t *LOCS)
{
    // The define is the only difference between the two programs built from bokeh.frag.
    const char *defines = pentagon ? "#define PENTAGON_APERTURE 1" : "";
    if (!prog.CREATEDEFINED(TRACE, (b.PATH + "fs.vert").c_str(), (b.PATH + "bokeh.frag").c_str(), defines))
        return false;
    prog.BIND();
    // Window size and sampler units are fixed at build time; RENDER binds colour to unit 0 and
    // depth to unit 1 to match.
    prog.SETUNIFORM1F("width", b.WIDTH);
    prog.SETUNIFORM1F("height", b.HEIGHT);
    prog.SETUNIFORM1I("renderTex", 0);
    prog.SETUNIFORM1I("depthTex", 1);
    // Start values are sent here: plain floats as stored, every other kind rounded and sent
    // through the integer setter. The setter's return value is kept as the location.
    for (int i = 0; i < kParamCount; i++) {
        const Param &p = kParams[i];
        // The round program gets -1 for pentagon and feather, and send_params skips those slots.
        if (p.pentagonOnly && !pentagon)
            LOCS[i] = -1;
        else if (p.send == AS_FLOAT)
            LOCS[i] = prog.SETUNIFORM1F(p.name, b.*p.value);
        else
            LOCS[i] = prog.SETUNIFORM1I(p.name, rounded16(b.*p.value));
    }
    // The planes start at 0 and 1; RENDER overwrites them every frame.
    LOCS[kParamCount] = prog.SETUNIFORM1F("znear", 0);
    LOCS[kParamCount + 1] = prog.SETUNIFORM1F("zfar", 1);
    prog.UNBIND();
    return true;
}

// The parameters as they are now, to the bound program with locations LOCS.
void send_params(const BokehObject &b, const int32_t *LOCS, float ZNEAR, float ZFAR)
{
    for (int i = 0; i < kParamCount; i++) {
        const Param &p = kParams[i];
        const float v = b.*p.value;
        // A slot of -1 marks a uniform the bound program lacks, so it is never sent.
        if (LOCS[i] < 0)
            continue;
        switch (p.send) {
        case AS_FLOAT: glUniform1fARB(LOCS[i], v); break;
        // Flags go as whole floats, so 0.6 becomes 1.0 and 0.4 becomes 0.0.
        case AS_FLAG: glUniform1fARB(LOCS[i], std::nearbyint(v)); break;
        case AS_INT: glUniform1iARB(LOCS[i], static_cast<GLint>(std::lrint(v))); break;
        }
    }
    glUniform1fARB(LOCS[kParamCount], ZNEAR);
    glUniform1fARB(LOCS[kParamCount + 1], ZFAR);
}

// The program for the current parameters with its locations in LOCS; the pentagon's is built on
// first use (null when that fails: the frame keeps the round aperture).
ShaderProgramObject *program_for(BokehObject &b, int32_t *LOCS)
{
    // PENTAGON is rounded as when it is sent: 0.4 keeps the round program and 0.6 selects the
    // pentagon.
    if (std::lrint(b.PENTAGON) != 0) {
        if (b.PROGPENTAGON.ID == 0)
            create_program(b, b.PROGPENTAGON, nullptr, true, b.PENTAGONLOCS);
        // Checked again after the build attempt, so a pentagon program that did not build falls
        // through to the round program for this frame.
        if (b.PROGPENTAGON.ID != 0) {
            for (int i = 0; i < BokehObject::UNIFORMS; i++)
                LOCS[i] = b.PENTAGONLOCS[i];
            return &b.PROGPENTAGON;
        }
    }
    // The round program's locations live in BokehObject's own fields; they are gathered here into
    // the same slot order.
    for (int i = 0; i < kParamCount; i++)
        LOCS[i] = b.*kParams[i].loc;
    LOCS[kParamCount] = b.ZNEARLOC;
    LOCS[kParamCount + 1] = b.ZFARLOC;
    return &b.PROG;
}

}  // namespace

bool BokehObject::CREATE(GfxTrace *TRACE, const char *PATH_, int16_t _WIDTH, int16_t _HEIGHT)
{
    // PATH, WIDTH and HEIGHT must be set before create_program, which reads them.
    PATH = PATH_ ? PATH_ : "";
    WIDTH = _WIDTH;
    HEIGHT = _HEIGHT;
    // The defaults come before the build because create_program sends them as the program's start
    // values.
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
    // A re-created object drops the pentagon program, so it is rebuilt at its next use with the
    // new size and path.
    if (PROGPENTAGON.ID)
        PROGPENTAGON.DESTROY();
    // A target with colour and depth; RENDER samples both.
    if (!R2T.CREATE(TRACE, _WIDTH, _HEIGHT, true, true))
        return false;
    int32_t locs[UNIFORMS];
    if (!create_program(*this, PROG, TRACE, false, locs))
        return false;
    // The locations go back into the per-parameter fields, which program_for reads for the round
    // program.
    for (int i = 0; i < kParamCount; i++)
        this->*kParams[i].loc = locs[i];
    ZNEARLOC = locs[kParamCount];
    ZFARLOC = locs[kParamCount + 1];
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
    // Locations are gathered each frame because the program in use can change with PENTAGON.
    int32_t locs[UNIFORMS];
    ShaderProgramObject *prog = program_for(*this, locs);
    prog->BIND();
    send_params(*this, locs, ZNEAR, ZFAR);
    gfxDrawScreenQuad();
    prog->UNBIND();
    // Units are released in reverse order, which leaves unit 0 active for the caller.
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glDisable(GL_TEXTURE_2D);
}
