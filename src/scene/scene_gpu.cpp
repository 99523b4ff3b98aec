// GPU buffers of a scene.
#include "scene/scene.h"

void _SNV_UPLOAD(_SNV_SCENE &)
{}
void _SNV_RELEASE_GPU(_SNV_SCENE &)
{}
