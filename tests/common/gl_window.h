// A GL window for the effect tests and benchmarks: a window-manager window on the current X
// display with the entry points from the run-time loader, and a reader of the shipped shaders
// for the effects' read hook. Build with ORV_SHADER_DIR set to the shader folder.
#pragma once

#include <string>

namespace glwin {

// Opens a W x H window and makes its context current (again: true at once). False, with the
// reason on stderr, without a display, a GL library or a feature the effects need.
bool open(int w, int h);
void close();

// Shader file NAME of the shader folder: GFX_READ_OK with its text, or GFX_READ_MISSING.
int readShader(const char *name, std::string *text);

}  // namespace glwin
