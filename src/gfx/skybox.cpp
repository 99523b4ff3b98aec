/*
 * Loads six face images and draws them as textured quads forming a cube of side SIZE centred on
 * the origin.
 */
#include "gfx/skybox.h"

#include "gfx/glapi.h"

#include <string>

bool SkyBoxObject::CREATE(GfxTrace *, const char *PATH, const char *EXT)
{
    struct Face {
        Texture2DObject *tex;
        const char *name;
    };
    const Face faces[6] = {{&POSX, "posx."}, {&POSY, "posy."}, {&POSZ, "posz."},
                           {&NEGX, "negx."}, {&NEGY, "negy."}, {&NEGZ, "negz."}};
    for (const Face &f : faces) {
        // A null PATH or EXT counts as ""; loading stops at the first face that fails, leaving the
        // faces loaded so far as they are.
        std::string file = std::string(PATH ? PATH : "") + f.name + (EXT ? EXT : "");
        if (!f.tex->LOAD(file.c_str()))
            return false;
    }
    return true;
}

namespace {

struct Corner {
    float s, t, x, y, z;
};

void face(Texture2DObject &tex, const Corner (&c)[4], float h)
{
    tex.BIND(GL_TEXTURE0_ARB);
    glBegin(GL_QUADS);
    for (const Corner &k : c) {
        glTexCoord2f(k.s, k.t);
        // Each corner is a unit-cube position scaled by h, so SIZE 100 spans -50 to 50 on each
        // axis.
        glVertex3f(k.x * h, k.y * h, k.z * h);
    }
    glEnd();
}

}  // namespace

void SkyBoxObject::RENDER(float SIZE)
{
    // Lighting is off so the images are drawn unshaded; neither state is turned back on here.
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    float h = SIZE / 2;
    static const Corner posz[4] = {{0, 1, -1, -1, -1}, {0, 0, -1, 1, -1}, {1, 0, 1, 1, -1}, {1, 1, 1, -1, -1}};
    static const Corner negz[4] = {{1, 1, -1, -1, 1}, {1, 0, -1, 1, 1}, {0, 0, 1, 1, 1}, {0, 1, 1, -1, 1}};
    static const Corner negy[4] = {{0, 0, -1, -1, -1}, {0, 1, -1, -1, 1}, {1, 1, 1, -1, 1}, {1, 0, 1, -1, -1}};
    static const Corner posy[4] = {{0, 1, -1, 1, -1}, {0, 0, -1, 1, 1}, {1, 0, 1, 1, 1}, {1, 1, 1, 1, -1}};
    static const Corner negx[4] = {{1, 1, -1, -1, -1}, {0, 1, -1, -1, 1}, {0, 0, -1, 1, 1}, {1, 0, -1, 1, -1}};
    static const Corner posx[4] = {{0, 1, 1, -1, -1}, {1, 1, 1, -1, 1}, {1, 0, 1, 1, 1}, {0, 0, 1, 1, -1}};
    face(POSZ, posz, h);
    face(NEGZ, negz, h);
    face(NEGY, negy, h);
    face(POSY, posy, h);
    face(NEGX, negx, h);
    face(POSX, posx, h);
    // Every face binds unit 0, so one UNBIND there clears the texture state for all six.
    POSX.UNBIND();
}
