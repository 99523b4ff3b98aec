// Mesh files and sync data as the show reads them: byte 0 picks how the input is split, the rest
// is the content. Every bound must hold whatever the bytes say.
#include "show/core/clock.h"
#include "geom/geom.h"
#include "show/core/sync.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    size_t cut1 = data[0] * size / 256, cut2 = data[1] * size / 256;
    if (cut1 > cut2)
        std::swap(cut1, cut2);
    // Exact-size, aligned copies so any over-read is caught.
    std::vector<uint32_t> a((cut1 + 3) / 4), b((cut2 - cut1 + 3) / 4), c((size - cut2 + 3) / 4);
    if (cut1)
        std::memcpy(a.data(), data, cut1);
    if (cut2 > cut1)
        std::memcpy(b.data(), data + cut1, cut2 - cut1);
    if (size > cut2)
        std::memcpy(c.data(), data + cut2, size - cut2);

    TMESH mesh;
    if (MESH_FromBuffers(&mesh, a.data(), cut1, b.data(), cut2 - cut1, c.data(), size - cut2, nullptr) == 0) {
        for (int i = 0; i < mesh.FACES * 3; i++) {
            volatile float x = mesh.VERTEX[mesh.FACE[i] * 3 + 2] + mesh.NORMAL[mesh.FACE[i] * 3 + 2];
            (void)x;
        }
        CENTERGEOMETRY(mesh.VERTEX, mesh.VERTICES);
    }

    SYNC_Reset();
    SYNC_SetEvents(a.data(), cut1);
    SYNC_SetLevelTrack(data[2] % SYNC_LEVELTRACKS, b.data(), cut2 - cut1);
    for (int t : {0, 9, 10, 263999, 271500, (int)(data[2] * 1031)}) {
        SHOW_SetClock(t);
        SYNC_Sample();
    }
    SYNC_Reset();
    return 0;
}
