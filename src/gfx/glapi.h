#pragma once
// The GL entry points the effect objects call, by their GL names. With the run-time loader these
// are its function variables; without it (a tree that has not got it yet) they resolve against
// libGL at link time.
#if __has_include("gfx/gl/gl.h")
#include "gfx/gl/gl.h"
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#endif
