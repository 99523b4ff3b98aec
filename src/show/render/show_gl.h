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

extern ConvolutionObject CONVOLUTION;
extern ParticlesObject PARTICLES;
extern BokehObject BOKEH;
extern DirtyObject DIRTY;
extern SkyBoxObject SKYBOX;
extern MassEffectObject MASS;
extern unsigned BRENLOW;  // the logo texture
extern ife_interface FLASH, DRUMFLASH, FADEIN, KERET, VEGEA;
extern float DENSITY, FOVY, ZNEAR, ZFAR;

// Scene and overlays for the clock values of this frame.
void SHOW_Body(void);
