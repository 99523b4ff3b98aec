// GPU buffers of a scene: static vertex, face, normal and texture-coordinate buffers per object,
// and the shadow-volume index buffer with its dynamic vertex buffer.
#include <cstdint>

#include "gl/gl.h"
#include "scene/scene.h"

namespace {

// Binds a new buffer NAME to TARGET and loads BYTES of DATA into it when there are any.
void fill(int32_t &NAME, GLenum TARGET, const void *DATA, int64_t BYTES, GLenum USAGE)
{
    GLuint b = 0;
    glGenBuffers(1, &b);
    NAME = int32_t(b);
    glBindBuffer(TARGET, b);
    if (DATA && BYTES > 0)
        glBufferData(TARGET, GLsizeiptr(BYTES), DATA, USAGE);
}

void drop(int32_t &NAME)
{
    GLuint b = GLuint(NAME);
    if (b)
        glDeleteBuffers(1, &b);
    NAME = 0;
}

}  // namespace

void SNV_Upload(_SNV_SCENE &SCENE)
{
    if (!orv_glGenBuffers || !orv_glBindBuffer || !orv_glBufferData || !orv_glDeleteBuffers)
        return;
    SNV_ReleaseGpu(SCENE);
    for (int i = 0; SCENE.OBJ && i < SCENE.OBJECTS; i++) {
        _SNV_OBJECT &o = SCENE.OBJ[i];
        const _SNV_MATERIAL *m = SNV_ObjMaterial(SCENE, i);
        // Only arrays that hold VERTICES or FACES elements are loaded (the load reconciles them).
        fill(o.VERTEXVBO, GL_ARRAY_BUFFER, o.VERTEX, int64_t(o.VERTICES) * 16, GL_STATIC_DRAW);
        fill(o.FACEVBO, GL_ELEMENT_ARRAY_BUFFER, o.FACE, int64_t(o.FACES) * 12, GL_STATIC_DRAW);
        fill(o.NORMALVBO, GL_ARRAY_BUFFER, o.NORMALS ? o.VERTEXNORMAL : nullptr, int64_t(o.VERTICES) * 16,
             GL_STATIC_DRAW);
        fill(o.UVWVBO, GL_ARRAY_BUFFER, o.TEXTURE && m && m->TEXTURED ? o.TEXCOORD : nullptr, int64_t(o.VERTICES) * 8,
             GL_STATIC_DRAW);
    }
    fill(SCENE.VOLUMEARRAYINDEX_VBO, GL_ELEMENT_ARRAY_BUFFER, SCENE.VOLUMEARRAYINDEX, int64_t(SCENE.VOLUMEFACES) * 72,
         GL_DYNAMIC_DRAW);
    fill(SCENE.VOLUMEARRAY_VBO, GL_ARRAY_BUFFER, nullptr, 0, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void SNV_ReleaseGpu(_SNV_SCENE &SCENE)
{
    if (!orv_glDeleteBuffers)
        return;
    for (int i = 0; SCENE.OBJ && i < SCENE.OBJECTS; i++) {
        _SNV_OBJECT &o = SCENE.OBJ[i];
        drop(o.VERTEXVBO);
        drop(o.FACEVBO);
        drop(o.NORMALVBO);
        drop(o.UVWVBO);
    }
    drop(SCENE.VOLUMEARRAYINDEX_VBO);
    drop(SCENE.VOLUMEARRAY_VBO);
}
