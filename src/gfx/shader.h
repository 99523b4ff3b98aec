#pragma once
// GLSL programs built from source files, and the object that owns one and sets its uniforms.
#include <cstddef>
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
    // Releases this object's program and takes FRESH's handles instead; FRESH ends empty.
    void REPLACE(ShaderProgramObject &FRESH);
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
    void release();
};

// Reloading for creator mode. While tracking is on, every program that builds is remembered with the
// names of its sources, and a uniform a program does not have is skipped instead of fatal (an edited
// shader need not use every value the effect sends). Off by default; DESTROY forgets a program.
void gfxShaderTrack(bool on);
// Rebuilds every remembered program made from the source file NAME. A program that builds replaces the
// old one in its object and takes over the old one's uniform values; then WHY is "" or notes uniforms
// whose locations moved. One that does not build leaves the old program in use and puts "FILE:LINE:
// message" (the compiler's first error) or the read error into WHY. Returns the number of programs
// rebuilt (0 when none uses NAME), or -1 on a failure. Never fatal.
int gfxShaderReload(const char *NAME, char *WHY, size_t WHYSIZE);
// Number of programs remembered now.
int gfxShaderTracked(void);
