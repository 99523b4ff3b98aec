// Scene renderer: draws a loaded scene at any frame with the fixed-function pipeline (camera and light
// tracks, materials pass by pass, environment layer, fog), counts shadow volumes into the stencil
// buffer, darkens the stencilled area, and draws the particle emitters. Needs a current GL context
// with the scene's buffers uploaded (SNV_Upload), except for the silhouette steps, which are plain
// CPU work on the derived data.
#pragma once

#include <cstdint>

#include "scene/scene.h"

// The renderer's whole state, one object: callers set the options before drawing and read the
// counters and the camera after; the drawing code reads it directly. SNV_RenderReset gives the values
// below back.
struct SNV_RENDER_STATE {
    float _SNV_AMBIENT_R = 1, _SNV_AMBIENT_G = 1, _SNV_AMBIENT_B = 1;
    float _SNV_IAMBIENT_R = 1, _SNV_IAMBIENT_G = 1, _SNV_IAMBIENT_B = 1;
    float _SNV_MOVE_X = 0, _SNV_MOVE_Y = 0, _SNV_MOVE_Z = 0;  // offset after each object's own transform
    float _SNV_GSCALE = 1;
    float _SNV_XSCALE = 1, _SNV_YSCALE = 1, _SNV_ZSCALE = 1;  // scale after the offset
    bool _SNV_CLIP_PLANE = false;                             // clip by PLANE
    double PLANE[4] = {0, 0, 0, 0};
    float _SNV_RENDERRANGE = -1;  // fraction of each object's faces drawn (0 .. 1); negative: all
    int _SNV_RENDERED_FACE = 0, _SNV_RENDERED_OBJ = 0, _SNV_RENDERED_PARTICLE = 0;
    bool _SNV_ANISO = true;           // largest anisotropic filtering on material textures
    float _SNV_INFINITY = 1000;       // shadow-volume extrusion, taken from the scene
    float _SNV_ASPECT = 4.0f / 3.0f;  // width / height of the projection
    int _SNV_FBSIZE = 512;
    int _SNV_GLOWSIZE = 8;
    int _SNV_FLARE_INTERNAL = 5;
    _SNV_VECTOR CAMPOSITION = {0, 0, 0, 0}, CAMTARGET = {0, 0, 0, 0};  // the camera of the last frame set up
    uint32_t _SNV_FRAME_BUFFER_TEXTURE = 0, _SNV_GLOW_TEXTURE = 0;
};
extern SNV_RENDER_STATE SNV;

// Back to the initial values (for tests that change options or read counters).
void SNV_RenderReset(void);

// Indices drawn for an object of FACES faces at the current _SNV_RENDERRANGE: all for a negative
// range, else 3 x trunc(FACES x range) with the range clamped to 1.
int SNV_RangeIndices(int FACES);

// The whole scene at FRAME: camera, lights, every visible object pass by pass from pass 0 up (objects
// of a negative pass are not drawn). A scene without camera position or target keys
// (SNV_HasCamera) is logged and not drawn.
void _SNV_RENDERSCENEANIM(_SNV_SCENE &SCENE, float FRAME);
// One object with the state its caller prepared; an index outside the objects, or an object whose
// material does not exist, draws nothing.
void _SNV_RENDEROBJECT(_SNV_SCENE &SCENE, int OBJNUM, float FRAME);
// The shadow volumes of every drawn (SNV_ObjDrawn) casting object for a light at LIGHT, counted into
// the stencil buffer (depth pass; the depth buffer must hold the scene).
void _SNV_RENDERSTENCIL(_SNV_SCENE &SCENE, _SNV_VECTOR LIGHT, float FRAME);

// The three steps of one object's shadow volume, POS being the object's position at the frame.
void _SNV_FACE_VISIBLE(_SNV_OBJECT &OBJ, _SNV_VECTOR LIGHT, _SNV_VECTOR POS);
void _SNV_SCAN_CONTOUR(_SNV_OBJECT &OBJ);
// Appends one quad (four vectors) per silhouette edge to the scene's VOLUMEARRAY; stops, logged,
// when the array is full.
void _SNV_CALC_VOLUME(_SNV_SCENE &SCENE, _SNV_OBJECT &OBJ, _SNV_VECTOR LIGHT, _SNV_VECTOR POS);

// Where a non-receiving object is the visible surface, the stencil goes back to 0, so only
// RECEIVESHADOW objects show the shadow. Call after _SNV_RENDERSTENCIL with the same camera.
void SNV_StencilReceivers(_SNV_SCENE &SCENE, float FRAME);
// Multiplies the colour of every pixel whose stencil value is not 0 by VALUE (0 black .. 1 unchanged).
void SNV_DarkenStencil(float VALUE);
// The light of index I at FRAME (its track, or POS).
_SNV_VECTOR SNV_LightPos(const _SNV_SCENE &SCENE, int I, float FRAME);
// Lights whose shadows are drawn: enabled lights carrying at least a tenth of the scene's diffuse
// light. Fills WEIGHT[i] with the light's share (0 for lights without shadow).
void SNV_ShadowLights(const _SNV_SCENE &SCENE, float WEIGHT[_SNV_LIGHTS]);
// Shadows of every shadow light over the scene already drawn at FRAME: per light, the stencil is
// cleared, the volumes counted, non-receivers masked and the area darkened by
// 1 - (1 - SHADOWVALUE) x share (a light carrying all the light darkens by SHADOWVALUE).
void SNV_RenderShadows(_SNV_SCENE &SCENE, float FRAME);

// Loads the texture handles of the materials (TEXTNAME, ENVTEXTNAME) and particle emitters with
// LOAD(name, filter kind); empty names and failures leave 0 (drawn untextured).
void SNV_LoadTextures(_SNV_SCENE &SCENE, uint32_t (*LOAD)(const char *NAME, int KIND));

// Particle emitters: an object with PARTICLE.ENABLED emits NEWPARTICLE particles a frame from its
// vertices (its position without vertices), each moving by DELTAVECTOR (+ spread) a frame and losing
// DELTAPOWER of its POWER a frame until none is left. The particles of a frame follow from the frame
// alone, so any frame can be drawn at any time.
// Fills the particles alive at FRAME; returns how many.
int _SNV_GENPARTICLES(_SNV_SCENE &SCENE, float FRAME);
// Draws the particles of the last generation as camera-facing squares of SIZE (additive for
// COLORATTRIB 0, alpha-blended by power for 1), with the camera of the last frame set-up.
void _SNV_RENDERPARTICLES(_SNV_SCENE &SCENE);
void _SNV_FREEPARTICLES(void);
// The particles of the last generation.
const _SNV_PARTICLE *SNV_ParticleList(int *COUNT);

// One whole picture into the bound framebuffer, which must have depth and stencil: clears to black,
// draws the scene, its shadows (when SHADOWS), then the particles.
void SNV_DrawFrame(_SNV_SCENE &SCENE, float FRAME, bool SHADOWS);
