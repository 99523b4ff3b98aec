// A tiny software renderer for mesh previews.
#pragma once
#include "common/image.h"
#include "common/mesh.h"

// Shaded triangles (Gouraud, z-buffered) of a centred, unit-radius mesh seen from a fixed angle.
orvtool::Image renderMesh(const orvtool::Mesh &m, int size, float yawDeg, float pitchDeg);
// Point splats of every vertex, grey from the mesh colour, lit by the normals.
orvtool::Image renderPoints(const orvtool::Mesh &m, int size, float yawDeg, float pitchDeg);
