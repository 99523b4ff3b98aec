// Point generation of the scenes: pure CPU work on the clock values, the sync data and the content,
// writing into a preallocated point list. The GL side (camera, sky box, chains) is elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>

#include "show/core/show_geom.h"

// One point of the particle list, laid out as the particle object draws it.
struct POINTOBJECT {
    float X, Y, Z, SIZE, R, G, B, A;
};

enum { SCENE_MAXPOINTS = 500000 };

// Raw content as loaded; the sizes bound every read.
struct SCENE_CONTENT {
    const uint8_t *PORTRAIT[4];  // "ebi.tga", "quon.tga", "zul.tga", "title.tga" (part02 .. part05)
    size_t PORTRAIT_SIZE[4];
    const uint8_t *CHROME;
    size_t CHROME_SIZE;
    const uint8_t *GREETS;
    size_t GREETS_SIZE;
    const TMESH *MKOPONYA;
    const TMESH *MTORUS;
    TMESH *MTORUS2;       // vertices rewritten by part12
    const float *KOCKAV;  // point model: vertices, normals, colours (three floats each)
    const float *KOCKAN;
    const float *KOCKAC;
    int KOCKN;  // vertices used, at most 25350
};

// Sizes the scenes read; content below them is refused at load.
enum : size_t {
    PORTRAIT_MINSIZE = 18 + 3 * 127 + 384 * 31 + 1,
    CHROME_MINSIZE = 18 + 3 * 1024 * 1024,
    GREETS_PANELBYTES = 49152,
    GREETS_MINSIZE = 18 + 35 * GREETS_PANELBYTES,
};
enum { KOCK_VERTICES = 25350 };

// The scenes' whole state, one object: the content they read and the picture's scale, set by the
// content step and read directly by every scene.
struct SCENES_STATE {
    SCENE_CONTENT SCONTENT = {};
    float SCREEN_FACTOR = 1;  // picture width / 800
};
extern SCENES_STATE SCENES;

// Back to the values above: no content, scale 1 (for tests).
void SCENES_Reset(void);

// Each returns the number of points written (never more than CAP).
int SCENE_Portrait(int SCENE, POINTOBJECT *P, int CAP);  // SCENE 2 .. 5
int SCENE_Part06(POINTOBJECT *P, int CAP);
int SCENE_Part07(POINTOBJECT *P, int CAP);
int SCENE_Part08(POINTOBJECT *P, int CAP);
// part08's two turn angles (degrees) at the current TIME.
void PART08_Angles(float *A, float *B);
int SCENE_Part09(POINTOBJECT *P, int CAP);
int SCENE_Part10(POINTOBJECT *P, int CAP);
int SCENE_Burst(int SCENE, POINTOBJECT *P, int CAP);  // SCENE 11, 13, 14, 15
int SCENE_Part12(POINTOBJECT *P, int CAP);
int SCENE_Part17(POINTOBJECT *P, int CAP);

// One greetings half-cylinder (HALF 0 or 1) at the current TIME3: its points and its two tilt angles
// (degrees about X, then about Z).
int SCENE_GreetsHalf(int HALF, POINTOBJECT *P, int CAP, float *ROTX, float *ROTZ);

// The point count of surface sampling M at density D (capped like the scenes).
int SCENE_SampleCount(const TMESH &M, float D);

// Environment lookup of a normal in "chrome.tga": byte offset of texel (round((1+A)*512) mod 1024,
// round((1+B)*512) mod 1024); a non-finite value uses texel 0.
size_t ENV_Offset(float A, float B);

// Values the post-processing chain takes from the scene of the current frame.
struct SCENE_POST {
    float RADIUS;
    bool SET_DIRT;
    float DIRT;
    bool SET_STRENGTH;
    float STRENGTH;
};
void SCENE_PostValues(int SCENE, SCENE_POST *OUT);
