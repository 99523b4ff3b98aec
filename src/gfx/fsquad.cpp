#include "gfx/fsquad.h"

#include "gfx/glapi.h"

#include <string>

bool FSQuadObject::CREATE(GfxTrace *TRACE, const char *PATH)
{
    std::string path = PATH ? PATH : "";
    return SHADER.CREATE(TRACE, (path + "fs.vert").c_str(), "", (path + "texture.frag").c_str());
}

void FSQuadObject::RENDER()
{
    SHADER.BIND();
    gfxDrawScreenQuad();
    SHADER.UNBIND();
}

void gfxDrawScreenQuad()
{
    glBegin(GL_QUADS);
    glVertex2f(-1, 1);
    glVertex2f(1, 1);
    glVertex2f(1, -1);
    glVertex2f(-1, -1);
    glEnd();
}
