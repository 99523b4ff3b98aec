/*
 * Helpers shared by the effect passes: one builds a blur program and sets its starting SIZE, the
 * other runs one textured pass from a source texture into a render target through a framebuffer.
 */
#include "gfx/effectpass.h"

#include "gfx/framebuffer.h"
#include "gfx/glapi.h"
#include "gfx/rendertarget.h"
#include "gfx/shader.h"
#include "gfx/texture2d.h"

int32_t gfxCreateBlurProgram(ShaderProgramObject &PROGRAM, const char *FRAGMENT, float SIZE)
{
    if (!PROGRAM.CREATE(nullptr, "blur.vert", "", FRAGMENT))
        return -1;
    PROGRAM.BIND();
    int32_t location = PROGRAM.SETUNIFORM1F("SIZE", SIZE);
    PROGRAM.UNBIND();
    return location;
}

// Unbinds in the reverse order of binding, so FBO.UNBIND comes last; it restores the viewport and,
// when multisampled, resolves into DST.
void gfxTargetPass(FrameBufferObject &FBO, RenderTargetObject &DST, Texture2DObject &SRC, ShaderProgramObject &PROGRAM,
                   void (*QUAD)())
{
    FBO.BIND(DST);
    SRC.BIND(GL_TEXTURE0_ARB);
    PROGRAM.BIND();
    QUAD();
    PROGRAM.UNBIND();
    SRC.UNBIND();
    FBO.UNBIND(DST);
}
