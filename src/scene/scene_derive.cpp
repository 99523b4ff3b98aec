// Derived data of a loaded scene.
#include "scene/scene.h"

int _SNV_DERIVE(_SNV_SCENE &)
{
    return 0;
}
void _SNV_SETCONNECTIVITY(_SNV_OBJECT &)
{}
void _SNV_DOT3TANGENTBASIS(_SNV_VECTOR, _SNV_VECTOR, _SNV_VECTOR, _SNV_VECTOR, _SNV_VECTOR, _SNV_VECTOR, _SNV_VECTOR &,
                           _SNV_VECTOR &)
{}
_SNV_VECTOR UVW2XYZ(_SNV_TEXTCOORD UVW)
{
    return _SNV_VECTOR{UVW.U, UVW.V, 0, 0};
}
const _SNV_MATERIAL *_SNV_OBJMATERIAL(const _SNV_SCENE &, int)
{
    return nullptr;
}
int _SNV_PASSES(const _SNV_SCENE &, int32_t *, int)
{
    return 0;
}
