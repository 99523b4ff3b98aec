// The show's side of the geometry toolkit: mesh files through the loader, clock curves, walk cells.
#include "show/core/show_geom.h"

#include "base/log.h"
#include "base/mem.h"
#include "show/core/clock.h"
#include "show/core/loadfile.h"

#include <algorithm>
#include <cstdint>
#include <string>

unsigned char KOCK[3][3][3][11];
unsigned char KOCKC[3][3][3];

float SPIKE1(int POS, float SPEED)
{
    if (CLOCK.TIME < POS)
        return 0;
    float v = std::clamp(1 - (CLOCK.TIME - POS) / SPEED, 0.0f, 1.0f);
    return v * v * v;
}

float SPIKE11(int POS, float SPEED)
{
    if (CLOCK.TIME < POS)
        return 0;
    float v = std::min((CLOCK.TIME - POS) / SPEED, 1.0f);
    return 360 * v * v * v;
}

// The cell (0 .. 2) whose open interval (i - 1.5, i - 0.5) holds P, or 3 on a border or outside:
// the cells are disjoint, so this is the one cell the point can be in. Without branches: the walks
// call it for every random draw, and the draws are what a branch predictor cannot guess.
static inline unsigned cell_index(float p)
{
    const unsigned inside = (p > -1.5f) & (p < 1.5f) & (p != -0.5f) & (p != 0.5f);
    const unsigned i = (unsigned)(p > -0.5f) + (unsigned)(p > 0.5f);
    return inside ? i : 3;
}

bool CHECK(_SNV_VECTOR V, float X, float Y, float Z)
{
    // One lookup instead of a search over the cells.
    const unsigned i = cell_index(V.X + X), j = cell_index(V.Y + Y), k = cell_index(V.Z + Z);
    return ((i < 3) & (j < 3) & (k < 3)) && KOCKC[i][j][k] == 1;
}

int LOADMESH2(TMESH &MESH, const char *NAME, const char **WHY)
{
    const char *dummy;
    if (!WHY)
        WHY = &dummy;
    std::string n(NAME);
    uint32_t fs, vs, ns;
    void *face = LOADFILE((n + ".face").c_str(), &fs);
    void *vertex = face ? LOADFILE((n + ".vertex").c_str(), &vs) : nullptr;
    void *normal = vertex ? LOADFILE((n + ".vertexnormal").c_str(), &ns) : nullptr;
    *WHY = "a file of it cannot be read";
    // A mesh that is refused leaves nothing behind: creator mode goes on after it.
    if (!normal || MESH_FromBuffers(&MESH, face, fs, vertex, vs, normal, ns, WHY) != 0) {
        if (normal)
            SYS_DbgPrintfEx(3, "[mesh] %s: %s\n", NAME, *WHY);
        SYS_MemFree(&face);
        SYS_MemFree(&vertex);
        SYS_MemFree(&normal);
        return -1;
    }
    return 0;
}
