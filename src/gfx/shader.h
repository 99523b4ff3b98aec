#pragma once
// GLSL programs built from source files, and the object that owns one and sets its uniforms.
#include <cstdint>

struct GfxTrace;

// Largest source file the loader accepts, in bytes.
constexpr long GFX_SHADER_SOURCE_MAX = 65535;

// Builds a program from VERTEX, optional GEOMETRY ("" = none) and PIXEL; writes the handles as it
// creates them. True only when every source was read and compiled and the program linked.
bool LOADSHADER(uint32_t &VERTEXSHADER, uint32_t &GEOMETRYSHADER, uint32_t &PIXELSHADER, uint32_t &SHADERPROGRAM,
                const char *VERTEX, const char *GEOMETRY, const char *PIXEL);

struct ShaderProgramObject {
    uint32_t ID;
    uint32_t VS;
    uint32_t GS;
    uint32_t FS;
    int32_t INPUTTYPE;
    int32_t OUTPUTTYPE;
    int32_t VERTICESOUT;

    bool CREATE(GfxTrace *TRACE, const char *VERTEXFILENAME, const char *GEOMETRYFILENAME,
                const char *FRAGMENTFILENAME);
    // CREATE without a geometry shader, with DEFINES (lines such as "#define N 4") put into the pixel
    // source after its "#version" line: one source file for programs that differ in constants.
    bool CREATEDEFINED(GfxTrace *TRACE, const char *VERTEXFILENAME, const char *FRAGMENTFILENAME, const char *DEFINES);
    void DELETESHADEROBJECT(uint32_t &SHADEROBJECT);
    void DESTROY();
    void BIND();
    void UNBIND();

    // Each looks the location up, stops the program when the name is not active, and returns it.
    int32_t SETUNIFORM1F(const char *NAME, float VALUE);
    int32_t SETUNIFORM1FV(const char *NAME, int32_t COUNT, const float *VALUE);
    int32_t SETUNIFORM2F(const char *NAME, float VALUE1, float VALUE2);
    int32_t SETUNIFORM2FV(const char *NAME, int32_t COUNT, const float *VALUE);
    int32_t SETUNIFORM3F(const char *NAME, float VALUE1, float VALUE2, float VALUE3);
    int32_t SETUNIFORM3FV(const char *NAME, int32_t COUNT, const float *VALUE);
    int32_t SETUNIFORM1I(const char *NAME, int16_t VALUE);
    int32_t SETUNIFORMMATRIX(const char *NAME, const float *VALUE);

private:
    int32_t location(const char *NAME);
};
