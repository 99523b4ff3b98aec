// A small model read by the import library from memory and converted into our scene: the first byte
// chooses the format, the rest is the file. Whatever the bytes, a conversion either fails with a
// reason and an empty scene, or gives a scene whose counts are backed by arrays, whose indices stay
// inside them and whose positions are finite and fitted.
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "scene/import/import.h"

namespace {

// Formats whose readers in the library stay quick on hostile bytes: its PLY reader loops on a huge
// declared count, and its COLLADA reader allocates gigabytes for one; faults of the library, not of the
// conversion, which the programs meet only in the import's child process.
const char *const kFormats[] = {"obj", "stl", "off", "gltf", "glb"};

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

void checkScene(const _SNV_SCENE &s)
{
    check(s.OBJECTS > 0 && s.OBJ && s.MATERIALS > 0 && s.MATERIAL && s.FRAMES > 0);
    check(s.CAMPOSKEYS > 0 && s.CAMPOSITION && s.CAMTARGETKEYS > 0 && s.CAMTARGET);
    for (int i = 0; i < s.OBJECTS; i++) {
        const _SNV_OBJECT &o = s.OBJ[i];
        check(o.MATERIAL >= 0 && o.MATERIAL < s.MATERIALS && o.FACES > 0 && o.FACE && o.VERTEX);
        for (int v = 0; v < o.VERTICES; v++)
            check(std::isfinite(o.VERTEX[v].X) && std::isfinite(o.VERTEX[v].Y) && std::isfinite(o.VERTEX[v].Z) &&
                  std::fabs(o.VERTEX[v].X) < 1e4f && std::fabs(o.VERTEX[v].Y) < 1e4f &&
                  std::fabs(o.VERTEX[v].Z) < 1e4f);
        for (int f = 0; f < o.FACES; f++) {
            const int32_t *x = &o.FACE[f].A;
            for (int e = 0; e < 3; e++)
                check(x[e] >= 0 && x[e] < o.VERTICES);
        }
        for (int k = 0; k < o.POSKEYS; k++)
            check(std::isfinite(o.POSITION[k].X) && o.POSITION[k].KEY >= 0 && o.POSITION[k].KEY <= s.FRAMES);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 65536)
        return 0;
    const char *hint = kFormats[data[0] % (sizeof kFormats / sizeof kFormats[0])];
    _SNV_SCENE scene{};
    IMPORT_RESULT r;
    if (IMPORT_Memory(data + 1, size - 1, hint, IMPORT_OPTIONS{}, scene, r)) {
        checkScene(scene);
        for (const IMPORT_IMAGE &i : r.IMAGES)
            check(i.NAME.rfind("import_", 0) == 0 && !i.DATA.empty());
    } else {
        check(!r.ERROR.empty() && scene.OBJECTS == 0 && !scene.OBJ);
    }
    SNV_Free(scene);
    return 0;
}
