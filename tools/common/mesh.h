// The show's headerless mesh files and its surface-sampling count.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace orvtool {

struct Mesh {
    std::vector<float> v;     // x, y, z per vertex
    std::vector<float> n;     // normal per vertex
    std::vector<float> c;     // colour per vertex (three floats), optional
    std::vector<uint32_t> f;  // three indices per triangle, optional
    size_t vertices() const { return v.size() / 3; }
    size_t faces() const { return f.size() / 3; }
};

// Writes base + ".vertex", ".vertexnormal" and, when present, ".face" and ".color".
bool writeMesh(const std::string &dir, const std::string &base, const Mesh &m);
// Reads whichever of the four files exist; false if ".vertex" is missing or a size is not a multiple of 12.
bool readMesh(const std::string &dir, const std::string &base, Mesh &m, std::string &err);

// Centres the bounding box at the origin and scales the farthest vertex to distance 1.
void centerGeometry(float *xyz, size_t vertices);
// Number of points the scenes' surface sampling makes at density d, in the scenes' float arithmetic.
uint64_t countSurfaceSamples(const Mesh &centred, float d);

}  // namespace orvtool
