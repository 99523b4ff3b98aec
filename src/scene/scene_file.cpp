// Scene file: chunked load and save.
#include "scene/scene.h"

const int _SNV_DATALENGTH[CTCOUNT] = {1, 1, 2, 4, 4, 8, 12, 16, 256, 12, 16, 20, 64, 1};

int _SNV_LOAD(_SNV_SCENE &SCENE, const char *)
{
    SCENE = _SNV_SCENE{};
    return -1;
}
int _SNV_LOAD_MEMORY(_SNV_SCENE &SCENE, const void *, size_t, const char *)
{
    SCENE = _SNV_SCENE{};
    return -1;
}
int _SNV_SAVE(const _SNV_SCENE &, const char *)
{
    return -1;
}
void _SNV_SAVE_MEMORY(const _SNV_SCENE &, std::vector<uint8_t> &OUT)
{
    OUT.clear();
}
void _SNV_FREE(_SNV_SCENE &SCENE)
{
    SCENE = _SNV_SCENE{};
}
void _SNV_TEXT_SET(_SNV_TEXT &T, const char *)
{
    T = _SNV_TEXT{};
}
const char *_SNV_TEXT_STR(const _SNV_TEXT &, char *BUF)
{
    BUF[0] = 0;
    return BUF;
}
