/*
 * Holds an RGBA colour texture and a 24-bit depth texture of one size; BIND only pushes the
 * viewport attribute and sets the full size, without the render scale.
 */
#include "gfx/rendertarget.h"

#include "gfx/glapi.h"
#include "gfx/mlog.h"

#include <string>

bool RenderTargetObject::CREATE(int32_t _WIDTH, int32_t _HEIGHT)
{
    // The size is stored even when CREATE fails afterwards.
    WIDTH = _WIDTH;
    HEIGHT = _HEIGHT;
    MLOGINFO("RenderTargetObject.Create");
    // Lines logged by the textures' own CREATE indent under this one; every exit below lowers the
    // level again.
    MLOGLEVELINC();
    // A texture GL cannot hold would only raise an error and leave an unusable target.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // Refused before allocating: 0, or anything above GL_MAX_TEXTURE_SIZE, fails.
    if (WIDTH < 1 || HEIGHT < 1 || WIDTH > maxSize || HEIGHT > maxSize) {
        MLOGERROR("RenderTarget Create Error! Size " + std::to_string(WIDTH) + "x" + std::to_string(HEIGHT));
        MLOGLEVELDEC();
        return false;
    }
    if (!COLOR.CREATE(GL_RGBA, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, false)) {
        MLOGERROR("RenderTarget Create Error! Color Texture");
        MLOGLEVELDEC();
        return false;
    }
    if (!DEPTH.CREATE(GL_DEPTH_COMPONENT24, WIDTH, HEIGHT, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, true)) {
        MLOGERROR("RenderTarget Create Error! Depth Texture");
        MLOGLEVELDEC();
        return false;
    }
    MLOGLEVELDEC();
    return true;
}

void RenderTargetObject::DESTROY()
{
    COLOR.DESTROY();
    DEPTH.DESTROY();
}

void RenderTargetObject::BIND()
{
    glPushAttrib(GL_VIEWPORT_BIT);
    glViewport(0, 0, WIDTH, HEIGHT);
}

void RenderTargetObject::UNBIND()
{
    glPopAttrib();
}
