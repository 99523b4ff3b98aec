// Animation tracks.
#include "scene/scene.h"

void SPLINE_INITIALIZE(_SNV_SCENE &)
{}
void SPLINE_CAMVECTORS(_SNV_VECTOR &, _SNV_VECTOR &, const _SNV_SCENE &, float)
{}
void SPLINE_LINEAR_POS(_SNV_VECTOR &, const _SNV_SCENE &, int, float)
{}
void SPLINE_LIGHT_POS(_SNV_VECTOR &, const _SNV_SCENE &, int, float)
{}
void SPLINE_TRACK_CUBIC(_SNV_VECTOR &, const _SNV_KEYVECTOR *, const _SNV_VECTOR *, int, float)
{}
void SPLINE_TRACK_LINEAR(_SNV_VECTOR &, const _SNV_KEYVECTOR *, int, float)
{}
