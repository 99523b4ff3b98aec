// The scene player's picture.
#include "scene/play/player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gfx/glapi.h"
#include "scene/scene_render.h"

namespace {

const char *const kNames[FX_COUNT] = {"ambient occlusion", "depth of field", "glow", "radial blur"};

bool make(PLAYER &P, int fx)
{
    const float zn = P.SCENE->CAMNEAR, zf = P.SCENE->CAMFAR;
    const int16_t w = int16_t(P.WIDTH), h = int16_t(P.HEIGHT);
    switch (fx) {
    case FX_SSAO: return P.SSAO.CREATE(zn, zf, w, h);
    case FX_DOF: return P.DOF.CREATE(zn, zf, w, h);
    case FX_GLOW:
        if (!P.GLOW.CREATE(w, h, 2))
            return false;
        P.GLOW.SETEXPOSURE(2);
        return true;
    default: return P.RAYS.CREATE() && P.BRIGHTRT.CREATE(P.WIDTH, P.HEIGHT) && P.RADIALRT.CREATE(P.WIDTH, P.HEIGHT);
    }
}

// Depth of field focused on the camera's target point, sharp for about a tenth of the depth range.
void focusOnTarget(PLAYER &P)
{
    const _SNV_SCENE &s = *P.SCENE;
    float dx = SNV.CAMTARGET.X - SNV.CAMPOSITION.X, dy = SNV.CAMTARGET.Y - SNV.CAMPOSITION.Y,
          dz = SNV.CAMTARGET.Z - SNV.CAMPOSITION.Z;
    float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    float range = s.CAMFAR - s.CAMNEAR;
    P.DOF.SETFOCUS(range > 0 ? (d - s.CAMNEAR) / range : 0);
    P.DOF.SETRANGE(8);
    P.DOF.SETSIZE0(0.004f);
    P.DOF.SETSIZE1(0.004f);
}

// The rays stream from the first enabled light where it is in front of the camera, else from the
// middle of the picture. MV and PR are the matrices the scene was drawn with.
void aimRays(PLAYER &P, float frame, const float *mv, const float *pr)
{
    float x = 0.5f, y = 0.5f;
    for (int i = 0; i < _SNV_LIGHTS; i++) {
        if (!P.SCENE->LIGHT[i].ENABLED)
            continue;
        _SNV_VECTOR l = SNV_LightPos(*P.SCENE, i, frame);
        float e[4], c[4];
        for (int k = 0; k < 4; k++)
            e[k] = mv[k] * l.X + mv[4 + k] * l.Y + mv[8 + k] * l.Z + mv[12 + k];
        for (int k = 0; k < 4; k++)
            c[k] = pr[k] * e[0] + pr[4 + k] * e[1] + pr[8 + k] * e[2] + pr[12 + k] * e[3];
        if (c[3] > 0) {
            x = std::fmin(std::fmax(c[0] / c[3] * 0.5f + 0.5f, -0.5f), 1.5f);
            y = std::fmin(std::fmax(c[1] / c[3] * 0.5f + 0.5f, -0.5f), 1.5f);
        }
        break;
    }
    P.RAYS.SETOFFSET(x, y);
}

// MODE as in Texture2DObject::RENDER (0 replaces, 4 adds).
void present(Texture2DObject &colour, int16_t mode)
{
    glColor4f(1, 1, 1, 1);
    colour.RENDER(GL_TEXTURE0_ARB, mode);
    colour.UNBIND();
}

// Only what is brighter than the threshold, stretched: (colour - 0.6) x 4, so that the rays stream
// from lamps, flames and highlights and not from every lit surface.
void brightPass(Texture2DObject &colour)
{
    const GLfloat threshold[4] = {0.6f, 0.6f, 0.6f, 0};
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_SUBTRACT);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_CONSTANT);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, threshold);
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 4);
    present(colour, 0);
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

// SAMPLES, or the largest count the driver offers when that is fewer.
int16_t offeredSamples(int SAMPLES)
{
    if (SAMPLES <= 0)
        return 0;
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES_EXT, &most);
    most = std::max(most, 0);
    if (SAMPLES <= most)
        return int16_t(SAMPLES);
    std::printf("sceneplay: %d samples asked, %d offered: using %d\n", SAMPLES, most, most);
    std::fflush(stdout);
    return int16_t(most);
}

}  // namespace

bool PLAYER_Create(PLAYER &P, _SNV_SCENE &SCENE, int WIDTH, int HEIGHT, int SAMPLES)
{
    P = PLAYER{};
    P.SCENE = &SCENE;
    P.WIDTH = WIDTH;
    P.HEIGHT = HEIGHT;
    P.SHADOWS = true;
    if (!P.TARGET.CREATE(WIDTH, HEIGHT)) {
        std::fprintf(stderr, "sceneplay: no %dx%d picture with depth and stencil on this driver\n", WIDTH, HEIGHT);
        return false;
    }
    if (!P.FBO.CREATE(WIDTH, HEIGHT, offeredSamples(SAMPLES))) {
        std::fprintf(stderr, "sceneplay: no framebuffer for the effects\n");
        P.TARGET.DESTROY();
        return false;
    }
    return true;
}

void PLAYER_Destroy(PLAYER &P)
{
    if (P.MADE[FX_SSAO])
        P.SSAO.DESTROY();
    if (P.MADE[FX_DOF])
        P.DOF.DESTROY();
    if (P.MADE[FX_GLOW])
        P.GLOW.DESTROY();
    if (P.MADE[FX_RADIAL]) {
        P.RAYS.DESTROY();
        P.BRIGHTRT.DESTROY();
        P.RADIALRT.DESTROY();
    }
    P.FBO.DESTROY();
    P.TARGET.DESTROY();
}

bool PLAYER_SetFx(PLAYER &P, int FX, bool ON)
{
    if (FX < 0 || FX >= FX_COUNT)
        return false;
    if (ON && !P.MADE[FX]) {
        P.MADE[FX] = make(P, FX);
        if (!P.MADE[FX])
            std::fprintf(stderr, "sceneplay: %s cannot be made (see the log), it stays off\n", kNames[FX]);
    }
    P.FX[FX] = ON && P.MADE[FX];
    return P.FX[FX];
}

const char *PLAYER_FxName(int FX)
{
    return FX >= 0 && FX < FX_COUNT ? kNames[FX] : "";
}

void PLAYER_Draw(PLAYER &P, float FRAME, int WINW, int WINH)
{
    float mv[16], pr[16];
    P.TARGET.BIND();
    SNV_DrawFrame(*P.SCENE, FRAME, P.SHADOWS);
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    glGetFloatv(GL_PROJECTION_MATRIX, pr);
    P.TARGET.UNBIND();

    // Each effect reads the picture so far; occlusion and depth of field read the scene's depth.
    Texture2DObject *colour = &P.TARGET.RT.COLOR;
    if (P.FX[FX_SSAO]) {
        P.SSAO.RENDER(P.FBO, P.TARGET.RT);
        colour = &P.SSAO.RT.COLOR;
    }
    if (P.FX[FX_DOF]) {
        focusOnTarget(P);
        P.DOF.RENDER(P.FBO, *colour, P.TARGET.RT.DEPTH);
        colour = &P.DOF.RT.COLOR;
    }
    if (P.FX[FX_RADIAL]) {
        P.FBO.BIND(P.BRIGHTRT);
        brightPass(*colour);
        P.FBO.UNBIND(P.BRIGHTRT);
        aimRays(P, FRAME, mv, pr);
        P.FBO.BIND(P.RADIALRT);
        P.RAYS.RENDER(P.BRIGHTRT);
        P.FBO.UNBIND(P.RADIALRT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, WINW, WINH);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (P.FX[FX_GLOW])
        P.GLOW.RENDER(P.FBO, *colour);
    else
        present(*colour, 0);
    glUseProgram(0);
    if (P.FX[FX_RADIAL])
        present(P.RADIALRT.COLOR, 4);
}
