#pragma once
// Steps the screen-space effects share: their two-pass blur programs and one pass from a texture
// into a render target.
#include <cstdint>

struct FrameBufferObject;
struct RenderTargetObject;
struct ShaderProgramObject;
struct Texture2DObject;

// Builds "blur.vert" with FRAGMENT and sets its "SIZE"; returns that location, or -1 when the program
// or the uniform is missing.
int32_t gfxCreateBlurProgram(ShaderProgramObject &PROGRAM, const char *FRAGMENT, float SIZE);

// Draws SRC (unit 0) into DST through FBO with PROGRAM, whose per-frame uniforms the caller has set;
// QUAD is the quad the program's vertex shader expects.
void gfxTargetPass(FrameBufferObject &FBO, RenderTargetObject &DST, Texture2DObject &SRC, ShaderProgramObject &PROGRAM,
                   void (*QUAD)());
