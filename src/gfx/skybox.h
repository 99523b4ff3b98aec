#pragma once
// Textured cube around the origin from six face images, drawn with fixed-function GL.
#include "gfx/texture2d.h"

struct GfxTrace;

struct SkyBoxObject {
    Texture2DObject POSX;
    Texture2DObject POSY;
    Texture2DObject POSZ;
    Texture2DObject NEGX;
    Texture2DObject NEGY;
    Texture2DObject NEGZ;

    // Loads PATH + "posx." + EXT and the other five faces; PATH is a name prefix, not a folder.
    bool CREATE(GfxTrace *TRACE, const char *PATH, const char *EXT);
    void RENDER(float SIZE);
};
