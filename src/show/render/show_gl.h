// The show's effect objects, overlays and the second half of every frame: the scene of the current
// pattern through its post-processing chain, then the overlays.
#pragma once

#include "gfx/bokeh.h"
#include "gfx/convolution.h"
#include "gfx/dirty.h"
#include "gfx/masseffect.h"
#include "gfx/particles.h"
#include "gfx/skybox.h"
#include "ife/ife.h"

// The show's effect objects, overlays and the current scene's view, one object: made by the content
// step, read and set by every frame directly.
struct SHOW_GL_STATE {
    ConvolutionObject CONVOLUTION;
    ParticlesObject PARTICLES;
    BokehObject BOKEH;
    DirtyObject DIRTY;
    SkyBoxObject SKYBOX;
    MassEffectObject MASS;
    unsigned BRENLOW = 0;  // the logo texture
    ife_interface FLASH{}, DRUMFLASH{}, FADEIN{}, KERET{}, VEGEA{};
    float DENSITY = 0, FOVY = 0, ZNEAR = 0, ZFAR = 0;  // set by each scene's opening
};
extern SHOW_GL_STATE SHOWGL;

// Scene and overlays for the clock values of this frame.
void SHOW_Body(void);
