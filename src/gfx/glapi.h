#pragma once
// The GL entry points the effect objects call, by their GL names: the run-time loader's function variables.
#include "gl/gl.h"
