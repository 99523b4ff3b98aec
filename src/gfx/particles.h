#pragma once
// Many points drawn as sprites in one call: textured with an image, or shaded as lit spheres.
// The fast quality draws large textured sprites cut to the middle of the image the alpha test keeps.
#include "gfx/quality.h"
#include "gfx/shader.h"
#include "gfx/texture2d.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

struct PointObject {
    float X, Y, Z;
    float SIZE;
    float R, G, B, A;
};
typedef PointObject *PointObjectPtr;

// Allocates zeroed memory with calloc and leaves default-made elements as they are: a large list
// sized once stays out of the resident memory until its points are written.
template <class T>
struct GfxZeroAllocator {
    using value_type = T;
    GfxZeroAllocator() = default;
    template <class U>
    GfxZeroAllocator(const GfxZeroAllocator<U> &)
    {}
    T *allocate(size_t n)
    {
        if (void *p = std::calloc(n, sizeof(T)))
            return static_cast<T *>(p);
        throw std::bad_alloc();
    }
    void deallocate(T *p, size_t) { std::free(p); }
    template <class U>
    void construct(U *) noexcept
    {}  // calloc's zeros are the value of a point made without arguments
    template <class U, class... A>
    void construct(U *p, A &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<A>(args)...);
    }
    template <class U>
    bool operator==(const GfxZeroAllocator<U> &) const
    {
        return true;
    }
};
typedef std::vector<PointObject, GfxZeroAllocator<PointObject>> PointList;

struct ParticlesObject {
    ShaderProgramObject POINTPRG;
    Texture2DObject TEXTURE;
    PointList LIST;  // the owner writes the points directly
    uint32_t COUNT;  // highest index of LIST
    float ALIASEDPOINTSIZERANGE[2];
    bool TEXTUREMODE;
    // The quality RENDER draws with, gfxGetQuality() at CREATE; the owner may switch it between
    // frames. Fast (texture mode, alpha test GL_GREATER on): POINTPRGFAST draws points of 2 pixels
    // and more cut to the middle of the image that holds every texel the test can keep, a part
    // SPRITEFILL(REF) of the side; the same pixels, fewer fragments.
    GfxQuality QUALITY = GFX_QUALITY_FULL;
    ShaderProgramObject POINTPRGFAST;
    int32_t FILLLOC = -1;
    std::vector<uint8_t> SPRITEALPHA;  // of the image, rows of SPRITESIZE[0], for the cut
    int32_t SPRITESIZE[2] = {};
    // The part of the sprite's side, centred, outside which bilinear filtering gives no alpha above
    // REF (0 ... 1): 1 when the image is unknown.
    float SPRITEFILL(float REF) const;

    // An empty FILENAME selects sphere mode; a name selects texture mode with that sprite.
    bool CREATE(uint32_t _COUNT, const char *FILENAME);
    void GENERATE(int16_t SLICES, int16_t STACKS);
    // Draws the first _COUNT points (never more than LIST holds), or all of them when negative.
    void RENDER(int32_t _COUNT);
};
