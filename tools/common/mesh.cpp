/*
 * Stores meshes as raw arrays, one file per attribute named base plus .vertex, .vertexnormal,
 * .face and .color. A mesh needs its vertex file; the other arrays may be empty or absent.
 * centerGeometry moves a vertex array into the unit sphere. countSurfaceSamples counts the points
 * of a row-by-row walk over each triangle at density d.
 */
#include "common/mesh.h"

#include <cmath>
#include <cstring>

#include "common/fileio.h"

namespace orvtool {

template <class T>
static bool writeArray(const std::string &path, const std::vector<T> &a)
{
    // The vector's bytes are written as they lie in memory, with no header or count.
    return writeFile(path, a.data(), a.size() * sizeof(T));
}

bool writeMesh(const std::string &dir, const std::string &base, const Mesh &m)
{
    std::string p = joinPath(dir, base);
    // Vertices and normals are always written, even when empty, and face and colour files only
    // when there is data. Writing stops at the first failure.
    bool ok = writeArray(p + ".vertex", m.v) && writeArray(p + ".vertexnormal", m.n);
    if (ok && !m.f.empty())
        ok = writeArray(p + ".face", m.f);
    if (ok && !m.c.empty())
        ok = writeArray(p + ".color", m.c);
    return ok;
}

template <class T>
static bool readArray(const std::string &path, std::vector<T> &a, bool &present, std::string &err)
{
    std::vector<uint8_t> bytes;
    // A file that cannot be read counts as absent, not as an error; the caller decides whether
    // that matters.
    present = readFile(path, bytes);
    if (!present)
        return true;
    // The size must be a whole number of 12-byte records, so a 20-byte file is rejected.
    if (bytes.size() % 12)
        return err = path + ": size is not a multiple of 12", false;
    a.resize(bytes.size() / sizeof(T));
    if (!bytes.empty())
        std::memcpy(a.data(), bytes.data(), bytes.size());
    return true;
}

bool readMesh(const std::string &dir, const std::string &base, Mesh &m, std::string &err)
{
    std::string p = joinPath(dir, base);
    bool present;
    // The mesh is reset first, so no array from an earlier mesh is left behind.
    m = Mesh{};
    if (!readArray(p + ".vertex", m.v, present, err))
        return false;
    if (!present)
        return err = p + ".vertex: missing", false;
    // Normals, faces and colours are optional: a missing file leaves its vector empty.
    return readArray(p + ".vertexnormal", m.n, present, err) && readArray(p + ".face", m.f, present, err) &&
           readArray(p + ".color", m.c, present, err);
}

void centerGeometry(float *v, size_t count)
{
    if (count == 0)
        return;
    // The bounding box starts at the first vertex, which is why an empty array returns earlier.
    float lo[3] = {v[0], v[1], v[2]}, hi[3] = {v[0], v[1], v[2]};
    for (size_t i = 1; i < count; ++i)
        for (int k = 0; k < 3; ++k) {
            float x = v[i * 3 + k];
            if (x > hi[k])
                hi[k] = x;
            if (x < lo[k])
                lo[k] = x;
        }
    float c[3], hmax = 0;
    for (int k = 0; k < 3; ++k)
        c[k] = (lo[k] + hi[k]) / 2;
    for (size_t i = 0; i < count; ++i) {
        float *p = v + i * 3;
        for (int k = 0; k < 3; ++k)
            p[k] -= c[k];
        float h = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (h > hmax)
            hmax = h;
    }
    // When every vertex lies on one point, hmax is 0 and the division is skipped.
    if (hmax <= 0)
        return;
    // Dividing by the largest distance puts the farthest vertex at exactly 1 from the centre.
    for (size_t i = 0; i < count * 3; ++i)
        v[i] /= hmax;
}

static float dist(const float *a, const float *b)
{
    float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Round half to even, as the scenes' rounding does.
static long roundEven(float x)
{
    // lrint uses the current rounding mode, which by default is to nearest, ties to even: 2.5
    // gives 2 and 3.5 gives 4.
    return std::lrint(x);
}

uint64_t countSurfaceSamples(const Mesh &m, float d)
{
    uint64_t total = 0;
    const size_t nv = m.vertices();
    for (size_t t = 0; t < m.faces(); ++t) {
        // Faces with an out-of-range index add nothing.
        if (m.f[t * 3] >= nv || m.f[t * 3 + 1] >= nv || m.f[t * 3 + 2] >= nv)
            continue;  // checked elsewhere
        const float *a = &m.v[size_t(m.f[t * 3]) * 3], *b = &m.v[size_t(m.f[t * 3 + 1]) * 3],
                    *c = &m.v[size_t(m.f[t * 3 + 2]) * 3];
        float lab = dist(a, b), lac = dist(a, c);
        // The number of rows comes from the longer of the two edges leaving a: with d = 10, lab =
        // 0.34 and lac = 0.25 this gives roundEven(3.4) = 3, so 4 rows.
        long n = roundEven(d * (lab > lac ? lab : lac));
        if (n == 0)
            n = 1;
        // Row i joins the points at fraction s along a to c and along a to b, and gets mm + 1
        // samples along that segment.
        for (long i = 0; i <= n; ++i) {
            float s = float(i) / float(n), v1[3], v2[3];
            for (int k = 0; k < 3; ++k) {
                v1[k] = a[k] + (c[k] - a[k]) * s;
                v2[k] = a[k] + (b[k] - a[k]) * s;
            }
            long mm = roundEven(dist(v2, v1) * d);
            // A zero-length row, such as the one at s = 0 where both ends are a, still counts as 2
            // samples.
            if (mm == 0)
                mm = 1;
            total += uint64_t(mm) + 1;
        }
    }
    return total;
}

}  // namespace orvtool
