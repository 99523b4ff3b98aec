// Building a scene in memory, for generators and tests: the arrays come from the memory manager like
// those of a loaded scene, so SNV_Free releases them. Fill the scene, then call SNV_Derive.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/scene.h"

// A triangle mesh: x, y, z per vertex; a normal and u, v per vertex (either may be empty); three
// indices per face, counter-clockwise seen from outside.
struct SNVB_MESH {
    std::vector<float> v, n, uv;
    std::vector<int32_t> f;
    int vertices() const { return int(v.size() / 3); }
    int faces() const { return int(f.size() / 3); }
};

// Allocates MATERIALS materials and OBJECTS objects; version 1.2, the camera planes and shadow value
// get usable defaults. False when memory runs out.
bool SNVB_Begin(_SNV_SCENE &S, const char *NAME, int FRAMES, int MATERIALS, int OBJECTS);
// Material I named NAME: white, lit, opaque, tiles once, mipmapped, depth test less or equal.
_SNV_MATERIAL &SNVB_MATERIAL(_SNV_SCENE &S, int I, const char *NAME);
// Object I named NAME with material MATERIAL and a copy of MESH: visible, back faces culled,
// receives shadows, casts none.
_SNV_OBJECT &SNVB_OBJECT(_SNV_SCENE &S, int I, const char *NAME, int MATERIAL, const SNVB_MESH &MESH);
// Key tracks (copied).
void SNVB_ObjectKeys(_SNV_OBJECT &O, const std::vector<_SNV_KEYVECTOR> &KEYS);
void SNVB_Camera(_SNV_SCENE &S, const std::vector<_SNV_KEYVECTOR> &POS, const std::vector<_SNV_KEYVECTOR> &TARGET);
void SNVB_Light(_SNV_SCENE &S, int I, const char *NAME, _SNV_VECTOR POS, _SNV_RGB DIFFUSE, _SNV_RGB AMBIENT);
void SNVB_LightKeys(_SNV_LIGHT &L, const std::vector<_SNV_KEYVECTOR> &KEYS);

// Small meshes. A box of six faces with their own vertices (flat normals, each face's texture 0..1),
// centred at (CX, CY, CZ) with half sizes (HX, HY, HZ).
SNVB_MESH SNVB_Box(float CX, float CY, float CZ, float HX, float HY, float HZ);
// A square in the plane z = Z from (X0, Y0) to (X1, Y1), facing +z, N x N cells, texture 0..1 over it.
SNVB_MESH SNVB_Grid(float X0, float Y0, float X1, float Y1, float Z, int N);
// A sphere of radius R at (CX, CY, CZ), SEGS around and SEGS / 2 rings, vertices shared so that the
// surface is closed for shadow volumes (the seam and poles are welded).
SNVB_MESH SNVB_Sphere(float CX, float CY, float CZ, float R, int SEGS);
// Appends MESH B to A.
void SNVB_Append(SNVB_MESH &A, const SNVB_MESH &B);
