/*
 * Wraps one GL 2D texture, either made empty at a given size for rendering into or taken from the
 * texture cache by file name. BIND records its unit so UNBIND clears that same unit. The parameter
 * setters bind the texture only for their own calls and leave the binding at 0.
 */
#include "gfx/texture2d.h"

#include "gfx/fsquad.h"

#include "gfx/gfxio.h"
#include "gfx/glapi.h"

namespace {
// Texture-cache filter kind: base level only, nearest filtering.
constexpr int kCacheNearest = 0;
}  // namespace

bool Texture2DObject::CREATE(int32_t PINTERNALFORMAT, int32_t _WIDTH, int32_t _HEIGHT, uint32_t FORMAT, uint32_t _TYPE,
                             bool DEPTH)
{
    // ID is cleared first so a failed glGenTextures leaves 0 rather than an old name.
    ID = 0;
    GLuint name = 0;
    glGenTextures(1, &name);
    ID = name;
    if (ID == 0)
        return false;
    WIDTH = _WIDTH;
    HEIGHT = _HEIGHT;
    glBindTexture(GL_TEXTURE_2D, ID);
    // Null data allocates storage without contents; it is filled by rendering into it.
    glTexImage2D(GL_TEXTURE_2D, 0, PINTERNALFORMAT, WIDTH, HEIGHT, 0, FORMAT, _TYPE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (DEPTH)
        glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_INTENSITY);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

bool Texture2DObject::LOAD(const char *FILENAME)
{
    // The name comes from the cache; SSAOEffectObject clears it rather than deleting it.
    ID = gfxTextureLoad(FILENAME, kCacheNearest);
    // ID stays set even when the size lookup fails and false is returned.
    return ID != 0 && gfxTextureSize(FILENAME, &WIDTH, &HEIGHT);
}

void Texture2DObject::DESTROY()
{
    if (ID > 0) {
        GLuint name = ID;
        glDeleteTextures(1, &name);
        ID = 0;
    }
}

void Texture2DObject::BIND(uint32_t _TEXTURE)
{
    // Recorded so UNBIND switches back to this unit.
    TEXTURE = _TEXTURE;
    glActiveTextureARB(TEXTURE);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, ID);
}

void Texture2DObject::UNBIND()
{
    glActiveTextureARB(TEXTURE);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Sets a pair of parameters (filters or wraps) to one value and leaves no texture bound.
static void setPair(uint32_t id, GLenum first, GLenum second, GLint value)
{
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, first, value);
    glTexParameteri(GL_TEXTURE_2D, second, value);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void Texture2DObject::SETNEAREST()
{
    setPair(ID, GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void Texture2DObject::SETLINEAR()
{
    setPair(ID, GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void Texture2DObject::SETCLAMPTOEDGE()
{
    setPair(ID, GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void Texture2DObject::SETSHADOW()
{
    glBindTexture(GL_TEXTURE_2D, ID);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // With compare mode on, a sample compares the texture coordinate's r with the stored depth
    // using GEQUAL instead of returning the depth, for shadow lookups.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_GEQUAL);
    glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_LUMINANCE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void Texture2DObject::GENERATEMIPMAP()
{
    glBindTexture(GL_TEXTURE_2D, ID);
    // Mipmaps are built from level 0; filtering and wrapping become trilinear and repeat,
    // replacing the clamp CREATE set.
    glGenerateMipmapEXT(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void Texture2DObject::SETANSIO(int32_t LEVEL)
{
    GLint maxLevel = 0;
    glGetIntegerv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxLevel);
    // Example: LEVEL 16 with a driver maximum of 8 is set as 8.
    if (LEVEL > maxLevel)
        LEVEL = maxLevel;
    glBindTexture(GL_TEXTURE_2D, ID);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, LEVEL);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void Texture2DObject::ATTACHFRAMEBUFFER(uint32_t ATTACHMENT)
{
    // Attaches level 0 to whichever framebuffer is bound, so the caller binds it first.
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, ATTACHMENT, GL_TEXTURE_2D, ID, 0);
}

void Texture2DObject::RENDER(uint32_t _TEXTURE, int16_t MODE)
{
    // Everything changed below, blending included, is undone by glPopAttrib.
    glPushAttrib(0xFFFFF);
    BIND(_TEXTURE);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // MODE 1 blends by source alpha, 2 scales the destination by one minus source alpha, 3
    // multiplies by the destination, 4 adds, 5 uses the inverse alpha weights; 0 or less leaves
    // blending as it was, and a value above 5 enables blending with the current function.
    if (MODE > 0) {
        glEnable(GL_BLEND);
        switch (MODE) {
        case 1: glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); break;
        case 2: glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA); break;
        case 3: glBlendFunc(GL_DST_COLOR, GL_ZERO); break;
        case 4: glBlendFunc(GL_ONE, GL_ONE); break;
        case 5: glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA); break;
        default: break;
        }
    }
    RENDERFULLSCREENQUAD();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
}
