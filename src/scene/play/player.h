// The scene player's picture: the scene drawn off-screen with its shadows, then the screen-space
// effects that are switched on, onto the window's framebuffer.
#pragma once

#include "gfx/dof.h"
#include "gfx/framebuffer.h"
#include "gfx/gloweffect.h"
#include "gfx/rendertarget.h"
#include "gfx/ssao.h"
#include "gfx/volumetric.h"
#include "scene/scene.h"
#include "scene/scene_target.h"

enum { FX_SSAO, FX_DOF, FX_GLOW, FX_RADIAL, FX_COUNT };

struct PLAYER {
    _SNV_SCENE *SCENE;
    int WIDTH, HEIGHT;  // of the picture
    bool SHADOWS;
    bool FX[FX_COUNT];
    bool MADE[FX_COUNT];
    SceneTargetObject TARGET;
    FrameBufferObject FBO;
    RenderTargetObject BRIGHTRT;  // what is bright enough to cast rays
    RenderTargetObject RADIALRT;  // the rays, added over the picture
    SSAOEffectObject SSAO;
    DOFEffectObject DOF;
    GlowEffectObject GLOW;
    VolumetricEffectObject RAYS;
};

// The off-screen target for a WIDTH x HEIGHT picture of SCENE (a current context is needed), and the
// effects' framebuffer with SAMPLES samples (0: none). More samples than the driver offers get its
// largest count, said in one line on standard output. False, with the reason on standard error, when
// the driver cannot make them.
bool PLAYER_Create(PLAYER &P, _SNV_SCENE &SCENE, int WIDTH, int HEIGHT, int SAMPLES = 0);
void PLAYER_Destroy(PLAYER &P);
// Switches effect FX on or off; an effect is made the first time it is switched on, and one that
// cannot be made (reason on standard error) stays off. Returns whether it is on.
bool PLAYER_SetFx(PLAYER &P, int FX, bool ON);
const char *PLAYER_FxName(int FX);
// The picture of FRAME over the window's framebuffer (its viewport WINW x WINH).
void PLAYER_Draw(PLAYER &P, float FRAME, int WINW, int WINH);
