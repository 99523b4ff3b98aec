/*
 * Wraps one renderbuffer name: CREATE replaces any held buffer with new storage after checking the
 * size against the driver's limit, DESTROY deletes it and zeroes ID, and FRAMEBUFFER attaches it
 * to the bound framebuffer.
 */
#include "gfx/renderbuffer.h"

#include "gfx/glapi.h"
#include "gfx/mlog.h"

#include <string>

bool RenderBufferObject::CREATE(int16_t SAMPLES, int32_t INTERNALFORMAT, int32_t WIDTH, int32_t HEIGHT)
{
    // Any earlier buffer goes first, so a repeated CREATE never holds two, and ID is 0 after any
    // failure.
    DESTROY();
    // GL would only flag an error and leave storage-less buffers behind; refuse before asking.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_EXT, &maxSize);
    // With a limit of 16384, a request 20000 wide fails here before any GL object is made.
    if (WIDTH < 1 || HEIGHT < 1 || WIDTH > maxSize || HEIGHT > maxSize) {
        MLOGERROR("RenderBufferObject.Create size " + std::to_string(WIDTH) + "x" + std::to_string(HEIGHT) +
                  " outside 1.." + std::to_string(maxSize));
        return false;
    }
    GLuint name = 0;
    glGenRenderbuffersEXT(1, &name);
    ID = name;
    if (ID == 0)
        return false;
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, ID);
    if (SAMPLES > 0)
        glRenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, SAMPLES, INTERNALFORMAT, WIDTH, HEIGHT);
    else
        glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, INTERNALFORMAT, WIDTH, HEIGHT);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    MLOGINFO("RenderBufferObject.Create id=" + MINTTOSTR(static_cast<int16_t>(ID)) + ",samples=" + MINTTOSTR(SAMPLES) +
             ",format=" + MCONSTTOSTR(INTERNALFORMAT) + ",width=" + MINTTOSTR(static_cast<int16_t>(WIDTH)) +
             ",height=" + MINTTOSTR(static_cast<int16_t>(HEIGHT)) + ",samples=" + MINTTOSTR(SAMPLES));
    return true;
}

void RenderBufferObject::DESTROY()
{
    // ID 0 means nothing is held, so DESTROY does nothing on a fresh or already destroyed object.
    if (ID > 0) {
        glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
        GLuint name = ID;
        glDeleteRenderbuffersEXT(1, &name);
        ID = 0;
    }
}

void RenderBufferObject::FRAMEBUFFER(uint32_t ATTACHMENT)
{
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, ID);
    // Attaches to whatever framebuffer is bound at GL_FRAMEBUFFER_EXT and leaves the renderbuffer
    // binding at 0.
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, ATTACHMENT, GL_RENDERBUFFER_EXT, ID);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
}
