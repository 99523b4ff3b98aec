// A scene file read through the file layer: whatever it holds, the loaded scene's counts are backed
// by its arrays and its indices stay inside them, the tracks evaluate anywhere, and (for small scenes)
// what a save of it writes loads back into a scene that saves the same bytes.
#include <cstdint>
#include <vector>

#include "base/mem.h"
#include "fuzz_input.h"
#include "scene/scene.h"

namespace {

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

void checkObject(const _SNV_OBJECT &o)
{
    check(o.VERTICES >= 0 && o.FACES >= 0 && o.STRIPLENGTH >= 0 && o.POSKEYS >= 0);
    check(o.VERTICES == 0 || (o.VERTEX && o.TANGENT && o.BINORMAL));
    check(o.FACES == 0 ||
          (o.FACE && o.NEIGHBOUR && o.PLANE && o.FACENORMAL && o.FACECENTER && o.LIGHTVISIBLE && o.CONTOUR));
    check(!o.NORMALS || o.VERTICES == 0 || o.VERTEXNORMAL);
    check(!o.TEXTURE || o.VERTICES == 0 || o.TEXCOORD);
    check(!o.COLOR || o.VERTICES == 0 || o.CVERTEX);
    for (int32_t f = 0; f < o.FACES; f++) {
        const int32_t *v = &o.FACE[f].A, *n = &o.NEIGHBOUR[f].A;
        for (int e = 0; e < 3; e++)
            check(v[e] >= 0 && v[e] < o.VERTICES && n[e] >= -1 && n[e] < o.FACES);
    }
    for (int32_t i = 0; i < o.STRIPLENGTH; i++)
        check(o.STRIP[i] < o.VERTICES);
    // Reading the last element of each counted array lets the sanitizer see a short one.
    volatile float sink = 0;
    if (o.VERTICES) {
        sink = sink + o.VERTEX[o.VERTICES - 1].X + o.TANGENT[o.VERTICES - 1].X;
        if (o.VERTEXNORMAL)
            sink = sink + o.VERTEXNORMAL[o.VERTICES - 1].X;
        if (o.TEXCOORD)
            sink = sink + o.TEXCOORD[o.VERTICES - 1].U;
        if (o.CVERTEX)
            sink = sink + o.CVERTEX[o.VERTICES - 1].R;
    }
    if (o.FACES && o.ORIG_FACE)
        sink = sink + float(o.ORIG_FACE[o.FACES - 1].A);
    if (o.ROTKEYS)
        sink = sink + o.ROTATE[o.ROTKEYS - 1].W;
    if (o.SCALEKEYS)
        sink = sink + o.SCALE[o.SCALEKEYS - 1].X;
}

void exercise(const _SNV_SCENE &s)
{
    check(s.OBJECTS >= 0 && (s.OBJECTS == 0 || s.OBJ) && (s.MATERIALS == 0 || s.MATERIAL));
    int64_t faces = 0;
    for (int i = 0; i < s.OBJECTS; i++) {
        checkObject(s.OBJ[i]);
        faces += s.OBJ[i].FACES;
    }
    check(s.VOLUMEFACES == 0 || s.VOLUMEFACES == faces);
    for (float frame : {-1e9f, -1.0f, 0.0f, 0.5f, 7.25f, 100.0f, 1e9f}) {
        _SNV_VECTOR p{}, t{};
        SPLINE_CAMVECTORS(p, t, s, frame);
        for (int i = 0; i < s.OBJECTS && i < 4; i++)
            SPLINE_LINEAR_POS(p, s, i, frame);
        for (int l = 0; l < _SNV_LIGHTS; l++)
            SPLINE_LIGHT_POS(p, s, l, frame);
    }
}

// A save loads back into a scene that saves the same bytes. Saving thousands of records repeats the
// same code for each, so only small scenes take this step and the fuzzer spends its time on the reader.
void roundTrip(const _SNV_SCENE &s)
{
    if (s.OBJECTS > 64 || s.MATERIALS > 64)
        return;
    std::vector<char> text;
    SNV_DumpCfgText(s, text);
    std::vector<uint8_t> first, second;
    SNV_SaveMemory(s, first);
    _SNV_SCENE again{};
    check(SNV_LoadMemory(again, first.data(), first.size(), "again") == 0);
    SNV_SaveMemory(again, second);
    check(first == second);
    SNV_Free(again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int blocks = SYS_MemBlocks();
    _SNV_SCENE s{};
    if (_SNV_LOAD(s, FuzzInputPath(data, size)) == 0) {
        exercise(s);
        roundTrip(s);
    }
    SNV_Free(s);
    check(SYS_MemBlocks() == blocks);
    return 0;
}
