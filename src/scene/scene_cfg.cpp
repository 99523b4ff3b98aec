// Scene settings text file.
#include "scene/scene.h"

int _SNV_DUMPCFG(const _SNV_SCENE &, const char *)
{
    return -1;
}
void _SNV_DUMPCFG_TEXT(const _SNV_SCENE &, std::vector<char> &OUT)
{
    OUT.clear();
}
int _SNV_LOADCFG(_SNV_SCENE &, const char *)
{
    return -1;
}
void _SNV_LOADCFG_TEXT(_SNV_SCENE &, const char *, size_t)
{}
