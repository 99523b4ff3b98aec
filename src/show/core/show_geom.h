// The show's side of the geometry toolkit: meshes read through the show's file reader, curves of the
// show clock and the cells of the random walks.
#pragma once

#include "geom/geom.h"

// Cell patterns of the random walks, indexed from 0 (a cell [1..3] is stored at [0..2]).
extern unsigned char KOCK[3][3][3][11];
extern unsigned char KOCKC[3][3][3];

// Loads NAME + ".face", ".vertex" and ".vertexnormal" and checks them as MESH_FromBuffers does. 0, or
// -1 with *WHY (when given) set, nothing kept (a missing file has been reported to the error callback;
// a bad mesh is logged). The mesh owns the three file blocks (SYS_MemFree each).
int LOADMESH2(TMESH &MESH, const char *NAME, const char **WHY = nullptr);

// Curves of the show clock TIME.
float SPIKE1(int POS, float SPEED);
float SPIKE11(int POS, float SPEED);

// Whether V moved by (X, Y, Z) lies strictly inside a cell whose KOCKC pattern is 1.
bool CHECK(_SNV_VECTOR V, float X, float Y, float Z);
