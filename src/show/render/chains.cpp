#include "show/render/chains.h"

#include "gfx/bokeh.h"
#include "gfx/convolution.h"
#include "gfx/dirty.h"
#include "gl/gl.h"
#include "gfx/masseffect.h"
#include "gfx/renderscale.h"
#include "gfx/skybox.h"

void CHAIN_Sky(const CHAIN_SET &S)
{
    S.BOKEH->BIND();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    S.SKYBOX->RENDER(200);
}

// The chains follow the quality of the lens dirt under them (live play swaps the sets).
static bool fast(const CHAIN_SET &S)
{
    return S.DIRTY->QUALITY == GFX_QUALITY_FAST;
}

// Depth of field, then lens dirt. The depth of field covers its target whole, with the depth test
// off: the target needs no clear before it.
static void chain_a(const CHAIN_SET &S, float znear, float zfar)
{
    S.BOKEH->UNBIND();
    S.DIRTY->BIND();
    S.BOKEH->RENDER(znear, zfar);
    S.DIRTY->UNBIND();
    S.DIRTY->RENDER();
}

// Depth of field, sharpening, then lens dirt. The sharpening runs with the radius of the frame
// before: this frame's is set after its passes.
static void chain_b(const CHAIN_SET &S, const SCENE_POST &post, float znear, float zfar)
{
    if (post.SET_DIRT)
        S.DIRTY->DIRTINESS = post.DIRT;
    S.CONVOLUTION->ITERATION = 2;
    if (fast(S) && S.CONVOLUTION->IDENTITY()) {  // no copy through the sharpening's target
        chain_a(S, znear, zfar);
    } else {
        S.BOKEH->UNBIND();
        S.CONVOLUTION->BIND();
        S.BOKEH->RENDER(znear, zfar);
        S.CONVOLUTION->UNBIND();
        ConvolutionTaps taps;
        if (!fast(S) || !S.CONVOLUTION->LASTTAPS(&taps) || !S.DIRTY->RENDERSHARPENED(taps)) {
            S.DIRTY->BIND();
            S.CONVOLUTION->RENDER();
            S.DIRTY->UNBIND();
            S.DIRTY->RENDER();
        }
    }
    S.CONVOLUTION->SUM = 1;
    S.CONVOLUTION->RADIUS = post.RADIUS;
}

// Depth of field and lens dirt into the glow's target; the glow itself is left to draw.
static void into_glow(const CHAIN_SET &S, const SCENE_POST &post, float znear, float zfar)
{
    S.BOKEH->UNBIND();
    S.DIRTY->BIND();
    S.BOKEH->RENDER(znear, zfar);
    S.DIRTY->UNBIND();
    S.MASS->BIND();
    S.DIRTY->DIRTINESS = post.DIRT;
    S.DIRTY->RENDER();
    S.MASS->UNBIND();
    S.MASS->STRENGTH = post.STRENGTH;
}

// Under the fast effects at a render scale below 1 the sharpening's last pass runs at the scaled size
// and one copy spreads it over the window: nine taps per window pixel cost more than the rest of the chain.
static bool sharpen_scaled(const CHAIN_SET &S)
{
    return fast(S) && gfxGetRenderScale() < 1;
}

// Chain C, then sharpening of the glow's picture.
static void chain_d(const CHAIN_SET &S, const SCENE_POST &post, float znear, float zfar)
{
    into_glow(S, post, znear, zfar);
    S.CONVOLUTION->BIND();
    S.MASS->RENDER();
    S.CONVOLUTION->UNBIND();
    S.CONVOLUTION->ITERATION = 2;
    S.CONVOLUTION->SUM = 1;
    S.CONVOLUTION->RADIUS = post.RADIUS;
    if (sharpen_scaled(S))
        S.CONVOLUTION->RENDERSCALED();
    else
        S.CONVOLUTION->RENDER();
}

void CHAIN_Run(SHOW_CHAIN CHAIN, const CHAIN_SET &S, const SCENE_POST &POST, float ZNEAR, float ZFAR)
{
    switch (CHAIN) {
    case CHAIN_A: chain_a(S, ZNEAR, ZFAR); break;
    case CHAIN_B: chain_b(S, POST, ZNEAR, ZFAR); break;
    case CHAIN_C:
        into_glow(S, POST, ZNEAR, ZFAR);
        S.MASS->RENDER();
        break;
    case CHAIN_D: chain_d(S, POST, ZNEAR, ZFAR); break;
    case CHAIN_NONE: break;
    }
}
