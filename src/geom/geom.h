// Geometry toolkit of the scene engine, the show and the tools: vectors, meshes, rotations, easing
// curves and splines. Plain arithmetic on the caller's data; no files, no clock.
#pragma once

#include <cstddef>
#include <cstdint>

struct _SNV_VECTOR {
    float X, Y, Z, P;
};

struct TMESH {
    uint32_t *FACE;  // three vertex indices per triangle
    float *VERTEX;   // three floats per vertex
    float *NORMAL;   // three floats per vertex
    void *UVW;
    int FACES;
    int VERTICES;
    uint32_t FACEVBO, NORMALVBO, UVWVBO, VERTEXVBO;
};

struct SPLINE {
    int POSKEYS;
    _SNV_VECTOR *EASE;
    _SNV_VECTOR *POSITION;
    int PADDING;
};

// Fills MESH from the raw bytes of the ".face", ".vertex" and ".vertexnormal" files. Returns 0, or -1
// with *why set when the mesh is empty, an index is past the vertices or the normals are too few.
// The buffers are used in place and must stay alive with the mesh.
int MESH_FromBuffers(TMESH *MESH, void *face, size_t faceSize, void *vertex, size_t vertexSize, void *normal,
                     size_t normalSize, const char **why);

void CENTERGEOMETRY(float *VERTEX, int VERTICES);
_SNV_VECTOR INTERVECNC(_SNV_VECTOR V1, _SNV_VECTOR V2, float VALUE);
_SNV_VECTOR _SNV_VECTOR_NORMALIZE(_SNV_VECTOR V);
void ROTATE3D(float X, float Y, float Z, float ALPHA, float BETA, float &XX, float &YY, float &ZZ);
// ROTATE3D in two steps, for many points turned by the same angles: the sines and cosines once,
// then each point with exactly the arithmetic of ROTATE3D.
struct ROTATION3D {
    double SX, CX, SY, CY;
};
ROTATION3D ROTATION3D_Make(float ALPHA, float BETA);
void ROTATE3D_By(const ROTATION3D &R, float X, float Y, float Z, float &XX, float &YY, float &ZZ);
float INTERPOLATELINEAR(float MIN, float MAX, float VALUE, int TYPEI);

void SPLINE_INIT_EASE(_SNV_VECTOR &OUT, _SNV_VECTOR VEC1, _SNV_VECTOR VEC2);
void SPLINE_INITIALIZE(SPLINE &SCENE);
void SPLINE_INTERPOLATE(_SNV_VECTOR &POSITION, const SPLINE &SCENE, float FRAME);

// The two halves of SPLINE_INTERPOLATE, for keys kept in another form.
// The segment of FRAME (not NaN) on POSKEYS keys: -1 before the first key, POSKEYS - 1 at or past the
// last, else the segment's first key I with *T the fraction of the way to key I + 1.
int SPLINE_Segment(int POSKEYS, float FRAME, float *T);
// The point at T of the segment from key P0 (tangent E0) to key P1 (tangent E1).
void SPLINE_Bezier(_SNV_VECTOR &POSITION, const _SNV_VECTOR &P0, const _SNV_VECTOR &E0, const _SNV_VECTOR &P1,
                   const _SNV_VECTOR &E1, float T);
