/*
 * Wraps an EXT framebuffer with colour and depth renderbuffers. BIND sends drawing into a
 * RenderTargetObject's textures and UNBIND finishes it. Without multisampling the target's
 * textures are attached to the main framebuffer. With multisampling they go on a second resolve
 * framebuffer, drawing lands in the multisampled renderbuffers, and UNBIND blits colour and depth
 * across. BIND and UNBIND must be paired for the same target, because UNBIND pops the viewport
 * that BIND pushed.
 */
#include "gfx/framebuffer.h"

#include "gfx/glapi.h"
#include "gfx/mlog.h"
#include "gfx/rendertarget.h"

namespace {

// The sample count the driver can give for SAMPLES: none without the multisample and blit entry
// points, else at most its maximum.
int16_t usableSamples(int16_t SAMPLES)
{
    if (SAMPLES <= 0)
        return SAMPLES;
    // maxSamples stays 0 when either entry point is missing, which leads to the single-sample
    // branch below.
    GLint maxSamples = 0;
    if (glRenderbufferStorageMultisampleEXT && glBlitFramebufferEXT)
        glGetIntegerv(GL_MAX_SAMPLES_EXT, &maxSamples);
    if (maxSamples < 1) {
        MLOGINFO("FrameBufferObject: no multisampling, using one sample");
        return 0;
    }
    // For example, a request of 16 on a driver that reports 8 returns 8.
    if (SAMPLES > maxSamples) {
        MLOGINFO("FrameBufferObject: samples lowered to " + MINTTOSTR(static_cast<int16_t>(maxSamples)));
        return static_cast<int16_t>(maxSamples);
    }
    return SAMPLES;
}

bool complete()
{
    return glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
}

uint32_t newFramebuffer()
{
    GLuint name = 0;
    glGenFramebuffersEXT(1, &name);
    return name;
}

void deleteFramebuffer(uint32_t &id)
{
    if (id > 0) {
        GLuint name = id;
        glDeleteFramebuffersEXT(1, &name);
        id = 0;
    }
}

}  // namespace

bool FrameBufferObject::CREATE(int32_t WIDTH, int32_t HEIGHT, int16_t _SAMPLES)
{
    SAMPLES = _SAMPLES;
    // The previous framebuffers and renderbuffers are released first, so CREATE can be called
    // again on an object that is already in use.
    DESTROY();
    SAMPLES = usableSamples(SAMPLES);
    FRAMEBUFFERID = newFramebuffer();
    if (FRAMEBUFFERID == 0) {
        MLOGERROR("FBO Create Error!");
        return false;
    }
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, FRAMEBUFFERID);
    MLOGINFO("FrameBufferObject.Create id=" + MINTTOSTR(static_cast<int16_t>(FRAMEBUFFERID)));
    MLOGLEVELINC();
    // Each step runs only if the ones before it succeeded. The first failure skips the rest but
    // still reaches the unbinding at the end.
    bool ok = COLORBUFFER.CREATE(SAMPLES, GL_RGBA, WIDTH, HEIGHT);
    if (ok)
        COLORBUFFER.FRAMEBUFFER(GL_COLOR_ATTACHMENT0_EXT);
    ok = ok && DEPTHBUFFER.CREATE(SAMPLES, GL_DEPTH_COMPONENT, WIDTH, HEIGHT);
    if (ok)
        DEPTHBUFFER.FRAMEBUFFER(GL_DEPTH_ATTACHMENT_EXT);
    ok = ok && complete();
    // The resolve framebuffer gets its own single-sample colour renderbuffer; BIND later attaches
    // the target's textures in its place.
    if (ok && SAMPLES > 0) {
        RESOLVEFRAMEBUFFERID = newFramebuffer();
        ok = RESOLVEFRAMEBUFFERID != 0;
        if (ok)
            glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, RESOLVEFRAMEBUFFERID);
        ok = ok && RESOLVECOLORBUFFER.CREATE(0, GL_RGBA, WIDTH, HEIGHT);
        if (ok)
            RESOLVECOLORBUFFER.FRAMEBUFFER(GL_COLOR_ATTACHMENT0_EXT);
        ok = ok && complete();
    }
    if (!ok)
        MLOGERROR("FBO Create Error!");
    // The indentation goes back on failure too, so later lines are not pushed right.
    MLOGLEVELDEC();
    // Renderbuffer 0 and framebuffer 0 are left bound whether creation succeeded or not.
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    return ok;
}

void FrameBufferObject::DESTROY()
{
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    deleteFramebuffer(FRAMEBUFFERID);
    COLORBUFFER.DESTROY();
    DEPTHBUFFER.DESTROY();
    deleteFramebuffer(RESOLVEFRAMEBUFFERID);
    RESOLVECOLORBUFFER.DESTROY();
}

void FrameBufferObject::BIND(RenderTargetObject &RT)
{
    if (SAMPLES > 0) {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, RESOLVEFRAMEBUFFERID);
        RT.COLOR.ATTACHFRAMEBUFFER(GL_COLOR_ATTACHMENT0_EXT);
        RT.DEPTH.ATTACHFRAMEBUFFER(GL_DEPTH_ATTACHMENT_EXT);
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, FRAMEBUFFERID);
    } else {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, FRAMEBUFFERID);
        RT.COLOR.ATTACHFRAMEBUFFER(GL_COLOR_ATTACHMENT0_EXT);
        RT.DEPTH.ATTACHFRAMEBUFFER(GL_DEPTH_ATTACHMENT_EXT);
    }
    // With multisampling this clears the multisampled renderbuffers; the target receives their
    // contents through the blit in UNBIND.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushAttrib(GL_VIEWPORT_BIT);
    glViewport(0, 0, RT.WIDTH, RT.HEIGHT);
}

void FrameBufferObject::UNBIND(RenderTargetObject &RT)
{
    glPopAttrib();
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    if (SAMPLES <= 0)
        return;
    glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, FRAMEBUFFERID);
    glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, RESOLVEFRAMEBUFFERID);
    glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
    // Colour is resolved with linear filtering and depth with nearest, which depth blits require.
    // Both cover the target's size from the origin.
    glBlitFramebufferEXT(0, 0, RT.WIDTH, RT.HEIGHT, 0, 0, RT.WIDTH, RT.HEIGHT, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBlitFramebufferEXT(0, 0, RT.WIDTH, RT.HEIGHT, 0, 0, RT.WIDTH, RT.HEIGHT, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glReadBuffer(GL_NONE);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}
