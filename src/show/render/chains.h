// The post-processing chains: how a scene drawn into the depth-of-field target reaches the screen
// through lens dirt, glow and sharpening. The show runs them on its own effect objects, the
// benchmarks on sets of their own at several sizes.
#pragma once

#include "show/core/schedule.h"
#include "show/scenes/scenes.h"

struct BokehObject;
struct DirtyObject;
struct MassEffectObject;
struct ConvolutionObject;
struct SkyBoxObject;

// The effect objects of one set, all created at the same size.
struct CHAIN_SET {
    BokehObject *BOKEH;
    DirtyObject *DIRTY;
    MassEffectObject *MASS;
    ConvolutionObject *CONVOLUTION;
    SkyBoxObject *SKYBOX;
};

// Binds the depth-of-field target, clears it and draws the sky box as the scene's background,
// under the current matrices; the target stays bound for the scene's own drawing.
void CHAIN_Sky(const CHAIN_SET &S);

// Takes the scene from the depth-of-field target to the screen through CHAIN, with the scene's
// values POST and the depth range of its camera; CHAIN_NONE leaves the target bound.
void CHAIN_Run(SHOW_CHAIN CHAIN, const CHAIN_SET &S, const SCENE_POST &POST, float ZNEAR, float ZFAR);
