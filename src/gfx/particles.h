#pragma once
// Many points drawn as sprites in one call: textured with an image, or shaded as lit spheres.
#include "gfx/shader.h"
#include "gfx/texture2d.h"

#include <cstdint>
#include <vector>

struct PointObject {
    float X, Y, Z;
    float SIZE;
    float R, G, B, A;
};
typedef PointObject *PointObjectPtr;

struct ParticlesObject {
    ShaderProgramObject POINTPRG;
    Texture2DObject TEXTURE;
    std::vector<PointObject> LIST;  // the owner writes the points directly
    uint32_t COUNT;                 // highest index of LIST
    float ALIASEDPOINTSIZERANGE[2];
    bool TEXTUREMODE;

    // An empty FILENAME selects sphere mode; a name selects texture mode with that sprite.
    bool CREATE(uint32_t _COUNT, const char *FILENAME);
    void GENERATE(int16_t SLICES, int16_t STACKS);
    // Draws the first _COUNT points (never more than LIST holds), or all of them when negative.
    void RENDER(int32_t _COUNT);
};
