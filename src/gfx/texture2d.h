#pragma once
// One 2D texture: empty for rendering into, or a shared image from the texture cache.
#include <cstdint>

struct Texture2DObject {
    uint32_t ID;
    uint32_t TEXTURE;  // unit of the last BIND; UNBIND acts on it
    int32_t WIDTH;
    int32_t HEIGHT;

    bool CREATE(int32_t PINTERNALFORMAT, int32_t _WIDTH, int32_t _HEIGHT, uint32_t FORMAT, uint32_t _TYPE, bool DEPTH);
    bool LOAD(const char *FILENAME);
    void DESTROY();
    void BIND(uint32_t _TEXTURE);
    void UNBIND();
    void SETNEAREST();
    void SETLINEAR();
    void SETCLAMPTOEDGE();
    void SETSHADOW();
    void GENERATEMIPMAP();
    void SETANSIO(int32_t LEVEL);
    void ATTACHFRAMEBUFFER(uint32_t ATTACHMENT);
    // Draws the texture over the whole viewport; MODE > 0 selects a blend function.
    void RENDER(uint32_t _TEXTURE, int16_t MODE);
};
