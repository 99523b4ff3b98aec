/*
 * Off-screen targets. CREATE makes a framebuffer with an 8-bit RGB colour texture and, if asked, a
 * depth renderbuffer and a depth texture, checking completeness after each attachment and noting
 * its progress in TRACE. RESIZECOLOR reallocates the colour texture in place. BIND and UNBIND move
 * drawing into the target, with a viewport scaled by the render scale, and back to framebuffer 0;
 * RENDERQUAD draws the full-screen quad the passes use.
 */
#include "gfx/r2t.h"

#include "gfx/gfxio.h"
#include "gfx/glapi.h"
#include "gfx/renderscale.h"

#include <string>

bool R2TObject::CREATE(GfxTrace *TRACE, int16_t _WIDTH, int16_t _HEIGHT, bool _DEPTH, bool _DEPTHTEXTURE)
{
    TEXTURECOLOR = 0;
    TEXTUREDEPTH = 0;
    // Index of this target's trace line, so that success can append its names and OK; a failed
    // CREATE leaves the line without them.
    size_t line = 0;
    if (TRACE) {
        TRACE->lines.push_back("Create R2T " + std::to_string(_WIDTH) + "x" + std::to_string(_HEIGHT));
        line = TRACE->lines.size() - 1;
    }
    WIDTH = _WIDTH;
    HEIGHT = _HEIGHT;

    GLuint name = 0;
    glGenFramebuffersEXT(1, &name);
    FBO = name;
    // Bound as the draw framebuffer so that the attachments and completeness checks below refer to
    // it.
    glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, FBO);

    name = 0;
    glGenTextures(1, &name);
    TEXTURECOLOR = name;
    // A failed name leaves TEXTURECOLOR at 0 and ends CREATE.
    if (TEXTURECOLOR == 0)
        return false;
    glBindTexture(GL_TEXTURE_2D, TEXTURECOLOR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, WIDTH, HEIGHT, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glFramebufferTexture2DEXT(GL_DRAW_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, TEXTURECOLOR, 0);
    if (!CHECK(TRACE, "fbo"))
        return false;

    if (_DEPTH) {
        name = 0;
        glGenRenderbuffersEXT(1, &name);
        DEPTH = name;
        glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, DEPTH);
        glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT, WIDTH, HEIGHT);
        glFramebufferRenderbufferEXT(GL_DRAW_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, DEPTH);
        if (!CHECK(TRACE, "depth"))
            return false;
        if (_DEPTHTEXTURE) {
            name = 0;
            glGenTextures(1, &name);
            TEXTUREDEPTH = name;
            if (TEXTUREDEPTH == 0)
                return false;
            glBindTexture(GL_TEXTURE_2D, TEXTUREDEPTH);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_INTENSITY);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32, WIDTH, HEIGHT, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                         nullptr);
            // Attaching the texture at the depth point takes the renderbuffer's place there, so
            // depth is written into the texture.
            glFramebufferTexture2DEXT(GL_DRAW_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, TEXTUREDEPTH, 0);
            if (!CHECK(TRACE, "depthTexture"))
                return false;
        }
    }

    // Bindings go back to 0 rather than to whatever was bound before CREATE.
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, 0);
    if (TRACE)
        TRACE->lines[line] += " textureColor=" + std::to_string(TEXTURECOLOR) +
                              " textureDepth=" + std::to_string(TEXTUREDEPTH) + " fbo=" + std::to_string(FBO) +
                              " depth=" + std::to_string(DEPTH) + " OK";
    return true;
}

bool R2TObject::CHECK(GfxTrace *TRACE, const char *)
{
    // Checks the draw framebuffer, the one CREATE has just bound.
    GLenum status = glCheckFramebufferStatusEXT(GL_DRAW_FRAMEBUFFER_EXT);
    if (status == GL_FRAMEBUFFER_COMPLETE_EXT)
        return true;
    // Without TRACE a failure only returns false; the status text goes into the trace alone.
    if (TRACE) {
        const char *text;
        switch (status) {
        case 0x8CD6: text = "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT"; break;
        case 0x8CD7: text = "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT"; break;
        case 0x8CD9: text = "GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT"; break;
        case 0x8CDD: text = "GL_FRAMEBUFFER_UNSUPPORTED_EXT"; break;
        default: text = "Invalid FRAMEBUFFER"; break;
        }
        TRACE->lines.push_back(text);
    }
    return false;
}

void R2TObject::RESIZECOLOR(int16_t W, int16_t H, bool HALFFLOAT)
{
    GLint was = 0;
    // The caller's 2D texture binding is saved and restored, so resizing leaves the active unit as
    // it was.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &was);
    glBindTexture(GL_TEXTURE_2D, TEXTURECOLOR);
    if (HALFFLOAT)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F_ARB, W, H, 0, GL_RGBA, GL_FLOAT, nullptr);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, W, H, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, (GLuint)was);
    // BIND's viewport uses the new size from here on.
    WIDTH = W;
    HEIGHT = H;
}

void R2TObject::BIND()
{
    glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, FBO);
    glPushAttrib(GL_VIEWPORT_BIT);
    // Only the scaled share is drawn: a 401-wide target at scale 0.5 gets a 201-pixel viewport.
    glViewport(0, 0, gfxScaledSize(WIDTH), gfxScaledSize(HEIGHT));
}

void R2TObject::UNBIND()
{
    glPopAttrib();
    // Returns to framebuffer 0; a caller drawing into another framebuffer has to rebind it.
    glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, 0);
}

void R2TObject::RENDERQUAD()
{
    glBegin(GL_QUADS);
    // Texture coordinate (0, 1) at the top-left corner, so the texture's bottom row lands at the
    // bottom of the clip-space square from -1 to 1.
    glTexCoord2i(0, 1);
    glVertex2i(-1, 1);
    glTexCoord2i(1, 1);
    glVertex2i(1, 1);
    glTexCoord2i(1, 0);
    glVertex2i(1, -1);
    glTexCoord2i(0, 0);
    glVertex2i(-1, -1);
    glEnd();
}
