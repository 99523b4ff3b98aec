#pragma once
// The GL entry points the effect objects call, by their GL names.
// Until the run-time loader is in place these resolve against libGL at link time.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
