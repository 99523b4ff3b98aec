/*
 * Loads a mesh from NAME.face, NAME.vertex and NAME.vertexnormal and hands the three buffers to
 * MESH_FromBuffers.
 */
#include "show/geom.h"
#include "show/loadfile.h"

#include "base/log.h"

#include <string>

int LOADMESH2(TMESH &MESH, const char *NAME)
{
    std::string n(NAME);
    uint32_t fs, vs, ns;
    void *face = LOADFILE((n + ".face").c_str(), &fs);
    void *vertex = face ? LOADFILE((n + ".vertex").c_str(), &vs) : nullptr;
    void *normal = vertex ? LOADFILE((n + ".vertexnormal").c_str(), &ns) : nullptr;
    // Each file is tried only once the one before has loaded; a missing file gives -1 with no log
    // line, and only a failed conversion logs why.
    if (!normal)
        return -1;
    const char *why = "";
    if (MESH_FromBuffers(&MESH, face, fs, vertex, vs, normal, ns, &why) != 0) {
        SYS_DbgPrintfEx(3, "[mesh] %s: %s\n", NAME, why);
        return -1;
    }
    return 0;
}
