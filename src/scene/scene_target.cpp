// Off-screen picture with stencil for the scene renderer.
#include "scene/scene_target.h"

#include <cstring>
#include <vector>

#include "base/log.h"
#include "gl/gl.h"

bool SceneTargetObject::CREATE(int32_t WIDTH, int32_t HEIGHT)
{
    *this = SceneTargetObject{};
    // Compared against the driver's largest texture size, so a zero, negative or oversized request
    // fails before any GL object exists and this early return has nothing to release.
    GLint most = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
    if (WIDTH < 1 || HEIGHT < 1 || WIDTH > most || HEIGHT > most) {
        SYS_DbgPrintf(1, "[snv] target size %dx%d not possible\n", WIDTH, HEIGHT);
        return false;
    }
    RT.WIDTH = WIDTH;
    RT.HEIGHT = HEIGHT;
    // DEPTH is created only if COLOR succeeded; either failure reaches DESTROY below, which calls
    // RT.DESTROY.
    bool ok = RT.COLOR.CREATE(GL_RGBA8, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, false) &&
              RT.DEPTH.CREATE(GL_DEPTH24_STENCIL8, WIDTH, HEIGHT, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, true);
    GLuint fb = 0;
    if (ok)
        glGenFramebuffers(1, &fb);
    // Stored even before the completeness test, so DESTROY on the failure path deletes the
    // framebuffer generated here.
    FRAMEBUFFERID = fb;
    if (ok && fb) {
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, RT.COLOR.ID, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, RT.DEPTH.ID, 0);
        ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // CREATE leaves framebuffer 0 bound whether the check passed or not.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    if (!ok || !fb) {
        SYS_DbgPrintf(1, "[snv] no framebuffer with depth and stencil\n");
        DESTROY();
        return false;
    }
    return true;
}

void SceneTargetObject::DESTROY()
{
    // Zero means none was generated, so nothing is deleted.
    if (FRAMEBUFFERID) {
        GLuint fb = FRAMEBUFFERID;
        glDeleteFramebuffers(1, &fb);
    }
    FRAMEBUFFERID = 0;
    RT.DESTROY();
}

void SceneTargetObject::BIND()
{
    glBindFramebuffer(GL_FRAMEBUFFER, FRAMEBUFFERID);
    // Framebuffer first, then RT, whose bind the header says sets the viewport; UNBIND undoes the
    // two in reverse order.
    RT.BIND();
}

void SceneTargetObject::UNBIND()
{
    RT.UNBIND();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SceneTargetObject::READ(uint8_t *RGB)
{
    // Rows are packed tightly at 3 bytes per pixel, which is why PACK_ALIGNMENT is set to 1: with
    // the default of 4, a width of 5 gives 15-byte rows padded to 16, overrunning this buffer.
    const size_t row = size_t(RT.WIDTH) * 3;
    std::vector<uint8_t> up(row * size_t(RT.HEIGHT));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, FRAMEBUFFERID);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, RT.WIDTH, RT.HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, up.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // glReadPixels delivers the bottom row first, so rows are copied in reverse; with HEIGHT 4,
    // output row 0 comes from read row 3. RGB must hold WIDTH x HEIGHT x 3 bytes.
    for (int y = 0; y < RT.HEIGHT; y++)
        std::memcpy(RGB + size_t(y) * row, up.data() + size_t(RT.HEIGHT - 1 - y) * row, row);
}
