// GLU for every subsystem, through function variables filled by SYSGLUINIT (gl/gl_load.h).
#pragma once
#include "gl/gl.h"
#include <GL/glu.h>

// decltype(&::name) takes the real prototype, because the system GLU header was included before
// the renaming macros below exist. Each name in glu_names.inc gets one function-pointer variable
// of that exact type.
#define GLU(name) extern decltype(&::name) orv_##name;
#include "gl/glu_names.inc"
#undef GLU

// Each macro redirects a GLU call to its variable, so any code that includes this header calls
// through a pointer that GLULOADLIB must have filled first. GLUUNLOADLIB sets the pointers back to
// null.
#define gluBeginCurve orv_gluBeginCurve
#define gluBeginPolygon orv_gluBeginPolygon
#define gluBeginSurface orv_gluBeginSurface
#define gluBeginTrim orv_gluBeginTrim
#define gluBuild1DMipmapLevels orv_gluBuild1DMipmapLevels
#define gluBuild1DMipmaps orv_gluBuild1DMipmaps
#define gluBuild2DMipmapLevels orv_gluBuild2DMipmapLevels
#define gluBuild2DMipmaps orv_gluBuild2DMipmaps
#define gluBuild3DMipmapLevels orv_gluBuild3DMipmapLevels
#define gluBuild3DMipmaps orv_gluBuild3DMipmaps
#define gluCheckExtension orv_gluCheckExtension
#define gluCylinder orv_gluCylinder
#define gluDeleteNurbsRenderer orv_gluDeleteNurbsRenderer
#define gluDeleteQuadric orv_gluDeleteQuadric
#define gluDeleteTess orv_gluDeleteTess
#define gluDisk orv_gluDisk
#define gluEndCurve orv_gluEndCurve
#define gluEndPolygon orv_gluEndPolygon
#define gluEndSurface orv_gluEndSurface
#define gluEndTrim orv_gluEndTrim
// Calls to gluErrorString and gluGetString are redirected in the same way and need the library
// loaded, like every other name here.
#define gluErrorString orv_gluErrorString
#define gluGetNurbsProperty orv_gluGetNurbsProperty
#define gluGetString orv_gluGetString
#define gluGetTessProperty orv_gluGetTessProperty
#define gluLoadSamplingMatrices orv_gluLoadSamplingMatrices
#define gluLookAt orv_gluLookAt
#define gluNewNurbsRenderer orv_gluNewNurbsRenderer
#define gluNewQuadric orv_gluNewQuadric
#define gluNewTess orv_gluNewTess
#define gluNextContour orv_gluNextContour
#define gluNurbsCallback orv_gluNurbsCallback
#define gluNurbsCallbackData orv_gluNurbsCallbackData
#define gluNurbsCallbackDataEXT orv_gluNurbsCallbackDataEXT
#define gluNurbsCurve orv_gluNurbsCurve
#define gluNurbsProperty orv_gluNurbsProperty
#define gluNurbsSurface orv_gluNurbsSurface
#define gluOrtho2D orv_gluOrtho2D
#define gluPartialDisk orv_gluPartialDisk
#define gluPerspective orv_gluPerspective
#define gluPickMatrix orv_gluPickMatrix
#define gluProject orv_gluProject
#define gluPwlCurve orv_gluPwlCurve
#define gluQuadricCallback orv_gluQuadricCallback
#define gluQuadricDrawStyle orv_gluQuadricDrawStyle
#define gluQuadricNormals orv_gluQuadricNormals
#define gluQuadricOrientation orv_gluQuadricOrientation
#define gluQuadricTexture orv_gluQuadricTexture
#define gluScaleImage orv_gluScaleImage
#define gluSphere orv_gluSphere
#define gluTessBeginContour orv_gluTessBeginContour
#define gluTessBeginPolygon orv_gluTessBeginPolygon
#define gluTessCallback orv_gluTessCallback
#define gluTessEndContour orv_gluTessEndContour
#define gluTessEndPolygon orv_gluTessEndPolygon
#define gluTessNormal orv_gluTessNormal
#define gluTessProperty orv_gluTessProperty
#define gluTessVertex orv_gluTessVertex
#define gluUnProject orv_gluUnProject
// Every macro here needs a matching orv_ declaration from glu_names.inc. A name missing there
// leaves the macro pointing at an undeclared variable, and any use fails to compile.
#define gluUnProject4 orv_gluUnProject4
