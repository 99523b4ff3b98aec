// A small scene built in memory for tests and fuzz targets (no test framework here).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "base/mem.h"
#include "scene/scene.h"

// An array the scene releases itself (a block of the memory manager).
template <class T>
T *SceneArray(std::initializer_list<T> items)
{
    // Copies the items in order into a block of exactly items.size() elements from the memory
    // manager, so the scene can release it like its other arrays.
    T *p = static_cast<T *>(SYS_MemGet(items.size() * sizeof(T), "test array"));
    size_t i = 0;
    for (const T &t : items)
        p[i++] = t;
    return p;
}

inline _SNV_VECTOR V(float x, float y, float z)
{
    // The fourth component is always 0.
    return _SNV_VECTOR{x, y, z, 0};
}

inline _SNV_KEYVECTOR K(int key, float x, float y, float z)
{
    // The key comes first, then the three coordinates.
    return _SNV_KEYVECTOR{key, x, y, z};
}

// Two materials; a textured tetrahedron with position, rotation and scale keys, an untextured quad
// with vertex colours and normals, and a mesh-less particle emitter; eight named lights (one moving);
// a camera path. Derived data included, so the connectivity is part of it. 0, or -1 without memory.
inline int BuildSampleScene(_SNV_SCENE &S)
{
    // Resetting S first means every scene field not set below starts value-initialized.
    S = _SNV_SCENE{};
    SNV_TextSet(S.NAME, "sample");
    S.FRAMES = 120;
    S.CAMFOV = 0.8f;
    S.CAMNEAR = 0.1f;
    S.CAMFAR = 500;
    S.DRAWDISTANCE = 80;
    S.SHADOWVALUE = 0.4f;
    // MATERIALS must match the two records allocated on the next line.
    S.MATERIALS = 2;
    S.MATERIAL = static_cast<_SNV_MATERIAL *>(SYS_MemGet(2 * sizeof(_SNV_MATERIAL), "test materials"));
    const char *mnames[] = {"stone", "glass"};
    for (int i = 0; i < 2; i++) {
        _SNV_MATERIAL &m = S.MATERIAL[i];
        SNV_TextSet(m.NAME, mnames[i]);
        SNV_TextSet(m.TEXTNAME, i ? "glass.tga" : "stone.tga");
        SNV_TextSet(m.ENVTEXTNAME, "env.tga");
        m.TRANSPARENCY = i ? 0.5f : 0;
        m.UTILE = 1 + i;
        m.VTILE = 2;
        m.TEXTURETYPE = 24;
        // Material 0 (stone) is textured and not environment-mapped; material 1 (glass) is the
        // reverse, half transparent, with BLEND 2 and DEPTHTEST 1 where stone has 0 and 0.
        m.TEXTURED = i == 0;
        m.AMBIENT = {0.1f, 0.2f, 0.3f};
        m.DIFFUSE = {0.7f, 0.6f, 0.5f + i * 0.1f};
        m.SPECULAR = {1, 1, 1};
        m.SHINE = 20 + i;
        m.ENVMAP = i == 1;
        m.MAGTYPE = 3;
        m.RECEIVELIGHT = true;
        m.ALPHATEST = i ? 0 : 0.25f;
        m.BLEND = uint8_t(2 * i);
        m.DEPTHTEST = uint8_t(i);
        m.TEXTUREWRAP = 1;
        m.CONSTANTALPHA = 1;
        m.FLARESIZE = 3;
        m.DEPTHMODE = 1;
        m.ENVMAPCOLOR = {0.5f, 0.5f, 1};
        m.ENVMAPALPHA = 0.75f;
        m.ENVMODE = true;
    }
    S.OBJECTS = 3;
    S.OBJ = static_cast<_SNV_OBJECT *>(SYS_MemGet(3 * sizeof(_SNV_OBJECT), "test objects"));
    _SNV_OBJECT &t = S.OBJ[0];
    SNV_TextSet(t.NAME, "tetra");
    t.RENDERMODE = _SNV_FACED;
    // The chained assignment sets all five flags to true.
    t.VISIBLE = t.TEXTURE = t.NORMALS = t.CASTSHADOW = t.BACKFACECULL = true;
    t.MATERIAL = 0;
    t.VERTICES = 4;
    // The four corners of a unit tetrahedron with one corner at the origin.
    t.VERTEX = SceneArray({V(0, 0, 0), V(1, 0, 0), V(0, 1, 0), V(0, 0, 1)});
    t.VERTEXNORMAL = SceneArray({V(-1, -1, -1), V(1, 0, 0), V(0, 1, 0), V(0, 0, 1)});
    t.TEXCOORD = SceneArray<_SNV_TEXTCOORD>({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    t.FACES = 4;
    // Each of the four triangles leaves out one vertex; {1, 2, 3} is the face opposite vertex 0.
    // ORIG_FACE holds the same four triangles.
    t.FACE = SceneArray<_SNV_FACE>({{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}});
    t.ORIG_FACE = SceneArray<_SNV_FACE>({{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}});
    // Four strip indices 0 to 3 describe two triangles.
    t.STRIPLENGTH = 4;
    t.STRIP = SceneArray<uint16_t>({0, 1, 2, 3});
    t.POSKEYS = 2;
    // Two position keys, at 0 and 60, move the object 5 units along x.
    t.POSITION = SceneArray({K(0, 0, 0, 0), K(60, 5, 0, 0)});
    t.ROTKEYS = 1;
    t.ROTATE = SceneArray<_SNV_KEYQUAT>({{0, 0, 0, 0, 1}});
    t.SCALEKEYS = 1;
    t.SCALE = SceneArray({K(0, 1, 1, 1)});
    t.POS = V(1, 2, 3);
    t.UVDELTA = V(0.01f, 0, 0);
    t.INITMATRIX.M[0][0] = t.INITMATRIX.M[1][1] = t.INITMATRIX.M[2][2] = t.INITMATRIX.M[3][3] = 1;
    t.FOGPARAM = {0.05f, 10, 100};
    t.FOGCOLOR = {0.2f, 0.2f, 0.3f, 1};
    t.USEFOG = true;
    t.FOGMODE = 1;
    _SNV_OBJECT &q = S.OBJ[1];
    SNV_TextSet(q.NAME, "floor");
    q.RENDERMODE = _SNV_FACED;
    // The floor has vertex colours and normals but no texture coordinates, and it receives
    // shadows.
    q.VISIBLE = q.COLOR = q.NORMALS = q.RECEIVESHADOW = true;
    q.MATERIAL = 1;
    q.PASSNO = 1;
    q.LOD = 1;
    q.VERTICES = 4;
    // A 10 by 10 square in the z = 0 plane, centred on the origin; its two triangles share the
    // diagonal from vertex 0 to vertex 2.
    q.VERTEX = SceneArray({V(-5, -5, 0), V(5, -5, 0), V(5, 5, 0), V(-5, 5, 0)});
    q.VERTEXNORMAL = SceneArray({V(0, 0, 1), V(0, 0, 1), V(0, 0, 1), V(0, 0, 1)});
    q.CVERTEX = SceneArray<_SNV_RGB>({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}});
    q.FACES = 2;
    q.FACE = SceneArray<_SNV_FACE>({{0, 1, 2}, {0, 2, 3}});
    // The emitter gets no vertices or faces; only its particle settings are filled in.
    _SNV_OBJECT &e = S.OBJ[2];
    SNV_TextSet(e.NAME, "sparks");
    e.VISIBLE = true;
    e.MATERIAL = 1;
    e.PASSNO = 2;
    e.PARTICLE.ENABLED = true;
    e.PARTICLE.DELTAVECTOR = V(0, 0, 0.5f);
    e.PARTICLE.DELTAVECTORSPREAD = V(0.1f, 0.1f, 0.1f);
    e.PARTICLE.COLOR = {1, 0.8f, 0.2f};
    e.PARTICLE.COLORSPREAD = {0.1f, 0.1f, 0};
    e.PARTICLE.COLORATTRIB = 2;
    e.PARTICLE.POWER = 1;
    e.PARTICLE.DELTAPOWER = -0.02f;
    e.PARTICLE.NEWPARTICLE = 5;
    e.PARTICLE.SIZE = 0.3f;
    SNV_TextSet(e.PARTICLE.TEXTURENAME, "spark.tga");
    // Fills every one of the _SNV_LIGHTS slots, named lamp0, lamp1 and so on, and spaced one unit
    // apart along x. Only lights 0 and 1 are enabled.
    for (int i = 0; i < _SNV_LIGHTS; i++) {
        _SNV_LIGHT &l = S.LIGHT[i];
        SNV_TextSet(l.NAME, ("lamp" + std::to_string(i)).c_str());
        l.ENABLED = i < 2;
        l.POS = V(float(i), 2, 10);
        l.AMBIENT = {0.1f, 0.1f, 0.1f};
        l.DIFFUSE = {1, 1, 0.9f};
        l.SPECULAR = {1, 1, 1};
    }
    // Light 1 is the moving one: from key 0 to key 100 it goes from x 0 to x 10, staying at height
    // 10.
    S.LIGHT[1].POSKEYS = 2;
    S.LIGHT[1].POSITION = SceneArray({K(0, 0, 0, 10), K(100, 10, 0, 10)});
    S.CAMPOSKEYS = 3;
    // Three camera keys, at 0, 50 and 120; the last one falls on S.FRAMES.
    S.CAMPOSITION = SceneArray({K(0, 0, -10, 3), K(50, 10, -10, 3), K(120, 10, 0, 5)});
    S.CAMTARGETKEYS = 2;
    S.CAMTARGET = SceneArray({K(0, 0, 0, 0), K(120, 1, 1, 0)});
    S.MAJORVERSION = 1;
    S.MINORVERSION = 2;
    // The scene must be complete before this call, because SNV_Derive works from it and its result
    // is what this function returns.
    return SNV_Derive(S);
}
