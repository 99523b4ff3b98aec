// A settings text file read over a small scene through the file layer: no line reaches outside the
// scene, an object's material index stays one of the scene's, and the scene's own dump of the result
// reads back to the same dump once texts are in their written form.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "sample_scene.h"
#include "scene/scene.h"

namespace {

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

std::vector<char> dump(const _SNV_SCENE &s)
{
    std::vector<char> t;
    SNV_DumpCfgText(s, t);
    return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static _SNV_SCENE base{};
    static bool ready = BuildSampleScene(base) == 0;
    check(ready);
    // Fresh copies of the records; their arrays stay the base scene's, as settings never touch arrays.
    std::vector<_SNV_MATERIAL> materials(base.MATERIAL, base.MATERIAL + base.MATERIALS);
    std::vector<_SNV_OBJECT> objects(base.OBJ, base.OBJ + base.OBJECTS);
    _SNV_SCENE s = base;
    s.MATERIAL = materials.data();
    s.OBJ = objects.data();
    _SNV_LOADCFG(s, FuzzInputPath(data, size));
    int32_t maxpass = 0;
    for (int i = 0; i < s.OBJECTS; i++) {
        check(SNV_ObjMaterial(s, i) != nullptr);
        maxpass = s.OBJ[i].PASSNO > maxpass ? s.OBJ[i].PASSNO : maxpass;
    }
    check(s.MAXPASS == maxpass);
    std::vector<char> first = dump(s);
    SNV_LoadCfgText(s, first.data(), first.size());
    std::vector<char> second = dump(s);
    SNV_LoadCfgText(s, second.data(), second.size());
    check(dump(s) == second);
    return 0;
}
