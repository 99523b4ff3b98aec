#include "gfx/shader.h"

#include "base/mem.h"
#include "gfx/gfxio.h"
#include "gfx/glapi.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Geometry settings of the next load; CREATE copies them from its object.
int32_t GEOMETRYINPUTTYPE = -1;
int32_t GEOMETRYOUTPUTTYPE = -1;
int32_t GEOMETRYVERTICESOUT = -1;
constexpr int32_t defaultmaxGeometryOutputVertices = -1;
// Lines put into the pixel source of the next load, after its "#version" line.
std::string PIXELDEFINES;

constexpr int kInfoLogSize = 4096;

void reportFailure(GLhandleARB object, const char *message, char *infoLog)
{
    GLsizei length = 0;
    glGetInfoLogARB(object, kInfoLogSize, &length, infoLog);
    gfxLog(message);
    gfxLog("   - log len: " + std::to_string(length));
    if (length >= 1)
        gfxLog(std::string(infoLog, std::min<GLsizei>(length, 255)));
    else
        gfxLog("   - error log is empty");
}

// Reads one source; a missing file is fatal, an unreadable or oversized one fails the load.
bool readSource(const char *name, std::string &text)
{
    int rc = gfxReadFile(name, &text);
    if (rc == GFX_READ_MISSING) {
        gfxFatal(std::string("Unable to open ") + name);
        return false;
    }
    if (rc != GFX_READ_OK) {
        gfxLog(std::string("unable to open ") + name);
        return false;
    }
    if (static_cast<long>(text.size()) > GFX_SHADER_SOURCE_MAX) {
        gfxLog(std::string("shader source too large: ") + name);
        return false;
    }
    // An embedded zero would silently cut the source handed to the compiler.
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    return true;
}

bool compile(GLhandleARB shader, const std::string &text, const char *failMessage, char *infoLog)
{
    const GLcharARB *src = text.c_str();
    glShaderSourceARB(shader, 1, &src, nullptr);
    glCompileShaderARB(shader);
    GLint ok = 0;
    glGetObjectParameterivARB(shader, GL_OBJECT_COMPILE_STATUS_ARB, &ok);
    if (!ok)
        reportFailure(shader, failMessage, infoLog);
    return ok != 0;
}

bool build(uint32_t &VERTEXSHADER, uint32_t &GEOMETRYSHADER, uint32_t &PIXELSHADER, uint32_t &SHADERPROGRAM,
           const char *VERTEX, const char *GEOMETRY, const char *PIXEL, char *infoLog)
{
    bool hasGeometry = GEOMETRY && GEOMETRY[0];
    SHADERPROGRAM = glCreateProgramObjectARB();
    VERTEXSHADER = glCreateShaderObjectARB(GL_VERTEX_SHADER_ARB);
    if (hasGeometry)
        GEOMETRYSHADER = glCreateShaderObjectARB(GL_GEOMETRY_SHADER_EXT);
    PIXELSHADER = glCreateShaderObjectARB(GL_FRAGMENT_SHADER_ARB);

    std::string pixelText, geometryText, vertexText;
    if (!readSource(PIXEL, pixelText))
        return false;
    if (!PIXELDEFINES.empty()) {
        const size_t at = pixelText.compare(0, 8, "#version") == 0 ? pixelText.find('\n') : 0;
        pixelText.insert(at == std::string::npos ? pixelText.size() : at + (at > 0), PIXELDEFINES + "\n");
    }
    if (hasGeometry && !readSource(GEOMETRY, geometryText))
        return false;
    if (!readSource(VERTEX, vertexText))
        return false;

    if (!compile(VERTEXSHADER, vertexText, " - unable to compile vertex shader.", infoLog))
        return false;
    if (hasGeometry && !compile(GEOMETRYSHADER, geometryText, " - unable to compile geometry shader.", infoLog))
        return false;
    if (!compile(PIXELSHADER, pixelText, " - unable to compile pixel shader.", infoLog))
        return false;

    glAttachObjectARB(SHADERPROGRAM, VERTEXSHADER);
    if (hasGeometry)
        glAttachObjectARB(SHADERPROGRAM, GEOMETRYSHADER);
    glAttachObjectARB(SHADERPROGRAM, PIXELSHADER);
    if (hasGeometry) {
        GLint maxOut = defaultmaxGeometryOutputVertices;
        if (maxOut < 0)
            glGetIntegerv(GL_MAX_GEOMETRY_OUTPUT_VERTICES_EXT, &maxOut);
        if (GEOMETRYVERTICESOUT > maxOut)
            GEOMETRYVERTICESOUT = maxOut;
        glProgramParameteriARB(SHADERPROGRAM, GL_GEOMETRY_INPUT_TYPE_EXT, GEOMETRYINPUTTYPE);
        glProgramParameteriARB(SHADERPROGRAM, GL_GEOMETRY_OUTPUT_TYPE_EXT, GEOMETRYOUTPUTTYPE);
        glProgramParameteriARB(SHADERPROGRAM, GL_GEOMETRY_VERTICES_OUT_EXT, GEOMETRYVERTICESOUT);
    }

    glLinkProgramARB(SHADERPROGRAM);
    GLint linked = 0;
    glGetObjectParameterivARB(SHADERPROGRAM, GL_OBJECT_LINK_STATUS_ARB, &linked);
    if (!linked) {
        reportFailure(SHADERPROGRAM, " - unable to link shader program.", infoLog);
        return false;
    }
    return true;
}

}  // namespace

bool LOADSHADER(uint32_t &VERTEXSHADER, uint32_t &GEOMETRYSHADER, uint32_t &PIXELSHADER, uint32_t &SHADERPROGRAM,
                const char *VERTEX, const char *GEOMETRY, const char *PIXEL)
{
    if (!GEOMETRY)
        GEOMETRY = "";
    char *infoLog = static_cast<char *>(SYS_MemGet(kInfoLogSize, "pchar"));
    if (!infoLog)
        return false;
    gfxLog(std::string(" - loading ") + VERTEX + " and " + GEOMETRY + " and " + PIXEL + " shader.");
    bool ok = build(VERTEXSHADER, GEOMETRYSHADER, PIXELSHADER, SHADERPROGRAM, VERTEX, GEOMETRY, PIXEL, infoLog);
    SYS_MemFree(&infoLog);
    return ok;
}

bool ShaderProgramObject::CREATE(GfxTrace *, const char *VERTEXFILENAME, const char *GEOMETRYFILENAME,
                                 const char *FRAGMENTFILENAME)
{
    DESTROY();
    GEOMETRYINPUTTYPE = INPUTTYPE;
    GEOMETRYOUTPUTTYPE = OUTPUTTYPE;
    GEOMETRYVERTICESOUT = VERTICESOUT;
    // A program that did not build is a failure: drawing with it would only show black.
    bool built = LOADSHADER(VS, GS, FS, ID, VERTEXFILENAME, GEOMETRYFILENAME, FRAGMENTFILENAME);
    if (built && VS != 0 && FS != 0 && ID != 0)
        return true;
    DESTROY();
    return false;
}

void ShaderProgramObject::DELETESHADEROBJECT(uint32_t &SHADEROBJECT)
{
    if (SHADEROBJECT > 0) {
        // A load that failed before attaching leaves objects that detaching would reject.
        GLhandleARB attached[3] = {0, 0, 0};
        GLsizei count = 0;
        if (ID > 0)
            glGetAttachedObjectsARB(ID, 3, &count, attached);
        for (GLsizei i = 0; i < count; i++)
            if (attached[i] == SHADEROBJECT)
                glDetachObjectARB(ID, SHADEROBJECT);
        glDeleteObjectARB(SHADEROBJECT);
        SHADEROBJECT = 0;
    }
}

void ShaderProgramObject::DESTROY()
{
    glUseProgramObjectARB(0);
    DELETESHADEROBJECT(VS);
    DELETESHADEROBJECT(GS);
    DELETESHADEROBJECT(FS);
    if (ID > 0)
        glDeleteObjectARB(ID);
    ID = 0;
}

void ShaderProgramObject::BIND()
{
    glUseProgramObjectARB(ID);
}

void ShaderProgramObject::UNBIND()
{
    glUseProgramObjectARB(0);
}

int32_t ShaderProgramObject::location(const char *NAME)
{
    int32_t loc = glGetUniformLocationARB(ID, NAME);
    if (loc < 0)
        gfxFatal(std::string(NAME) + " location not found");
    return loc;
}

int32_t ShaderProgramObject::SETUNIFORM1F(const char *NAME, float VALUE)
{
    int32_t loc = location(NAME);
    if (loc >= 0)
        glUniform1fARB(loc, VALUE);
    return loc;
}

int32_t ShaderProgramObject::SETUNIFORM1FV(const char *NAME, int32_t COUNT, const float *VALUE)
{
    int32_t loc = location(NAME);
    if (loc >= 0)
        glUniform1fvARB(loc, COUNT, VALUE);
    return loc;
}

int32_t ShaderProgramObject::SETUNIFORM2F(const char *NAME, float VALUE1, float VALUE2)
{
    int32_t loc = location(NAME);
    if (loc >= 0)
        glUniform2fARB(loc, VALUE1, VALUE2);
    return loc;
}

int32_t ShaderProgramObject::SETUNIFORM2FV(const char *NAME, int32_t COUNT, const float *VALUE)
{
    int32_t loc = location(NAME);
    if (loc >= 0)
        glUniform2fvARB(loc, COUNT, VALUE);
    return loc;
}

int32_t ShaderProgramObject::SETUNIFORM3F(const char *NAME, float VALUE1, float VALUE2, float VALUE3)
{
    int32_t loc = location(NAME);
    if (loc >= 0)
        glUniform3fARB(loc, VALUE1, VALUE2, VALUE3);
    return loc;
}

int32_t ShaderProgramObject::SETUNIFORM3FV(const char *NAME, int32_t COUNT, const float *VALUE)
{
    int32_t loc = location(NAME);
    if (loc >= 0)
        glUniform3fvARB(loc, COUNT, VALUE);
    return loc;
}

int32_t ShaderProgramObject::SETUNIFORM1I(const char *NAME, int16_t VALUE)
{
    int32_t loc = location(NAME);
    if (loc >= 0)
        glUniform1iARB(loc, VALUE);
    return loc;
}

int32_t ShaderProgramObject::SETUNIFORMMATRIX(const char *NAME, const float *VALUE)
{
    int32_t loc = location(NAME);
    if (loc >= 0)
        glUniformMatrix4fvARB(loc, 1, GL_FALSE, VALUE);
    return loc;
}

bool ShaderProgramObject::CREATEDEFINED(GfxTrace *TRACE, const char *VERTEXFILENAME, const char *FRAGMENTFILENAME,
                                        const char *DEFINES)
{
    PIXELDEFINES = DEFINES ? DEFINES : "";
    bool ok = CREATE(TRACE, VERTEXFILENAME, "", FRAGMENTFILENAME);
    PIXELDEFINES.clear();
    return ok;
}
