/*
 * Builds GLSL programs from source files through the ARB shader-object API, owns them in
 * ShaderProgramObject and, while tracking is on, rebuilds them from edited sources. CREATE copies
 * its geometry settings into file-level globals, and build reads those along with PIXELDEFINES, so
 * these globals must be set before each LOADSHADER and are shared by every load. A successful
 * CREATE is recorded in tracked. gfxShaderReload walks that list, builds a fresh program for each
 * matching entry, copies the old program's uniform values across and moves the new handles into
 * the old object with REPLACE.
 */
#include "gfx/shader.h"

#include "base/mem.h"
#include "gfx/gfxio.h"
#include "gfx/glapi.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Programs remembered for reloading, with what they were built from.
struct Tracked {
    // The object that owns the program; REPLACE swaps handles inside it, so this pointer stays the
    // same across reloads, and DESTROY removes the entry.
    ShaderProgramObject *obj;
    // Source names and the pixel defines the program was built with; geometry is "" when there was
    // none.
    std::string vertex, geometry, pixel, defines;
    // Geometry input type, output type and vertex count as the object held them at CREATE, put
    // back into the globals for a rebuild.
    int32_t in, out, verticesOut;
};
// Set by gfxShaderTrack; when true, CREATE records programs and location() returns -1 for a
// missing uniform instead of stopping.
bool tracking;
std::vector<Tracked> tracked;
// While a reload builds: a missing source is a failure, not fatal, and the first error is kept here.
bool reloading;
std::string failure;

// Geometry settings of the next load; CREATE copies them from its object.
int32_t GEOMETRYINPUTTYPE = -1;
int32_t GEOMETRYOUTPUTTYPE = -1;
int32_t GEOMETRYVERTICESOUT = -1;
// Negative means build asks the driver for GL_MAX_GEOMETRY_OUTPUT_VERTICES_EXT; a non-negative
// value would be used as the cap instead.
constexpr int32_t defaultmaxGeometryOutputVertices = -1;
// Lines put into the pixel source of the next load, after its "#version" line.
std::string PIXELDEFINES;

// Size of the buffer LOADSHADER allocates for info logs, terminator included.
constexpr int kInfoLogSize = 4096;

// "0:12(5): error: ..." as Mesa writes it becomes "FILE:12: error: ..."; other forms keep their first line.
std::string firstError(const char *file, const char *log, int lineShift)
{
    // Only the log's first line is parsed; reportFailure logs more of it.
    std::string line(log, strcspn(log, "\n"));
    int source = 0, number = 0, used = 0;
    // For "0:12(5): error: x" the scan gives number 12 and used 4, the search for ": " from there
    // finds the one after "(5)", and text is "error: x"; with lineShift 2 the result is "FILE:10:
    // error: x". A line inside the inserted defines would come out at 0 or below, so it is clamped
    // to 1.
    if (std::sscanf(line.c_str(), "%d:%d%n", &source, &number, &used) == 2) {
        size_t rest = line.find(": ", (size_t)used);
        std::string text = rest == std::string::npos ? line.substr((size_t)used) : line.substr(rest + 2);
        return std::string(file) + ":" + std::to_string(std::max(1, number - lineShift)) + ": " + text;
    }
    // An empty log still yields a message, so a reload always has something to report.
    return std::string(file) + ": " + (line.empty() ? "failed without a message" : line);
}

void reportFailure(GLhandleARB object, const char *message, char *infoLog, const char *file = nullptr,
                   int lineShift = 0)
{
    GLsizei length = 0;
    glGetInfoLogARB(object, kInfoLogSize, &length, infoLog);
    // Only the first failure of a build is kept; later ones are logged but do not overwrite it.
    if (failure.empty())
        failure = firstError(file ? file : "link", length > 0 ? infoLog : "", lineShift);
    gfxLog(message);
    gfxLog("   - log len: " + std::to_string(length));
    // At most 255 characters of the log go to gfxLog.
    if (length >= 1)
        gfxLog(std::string(infoLog, std::min<GLsizei>(length, 255)));
    else
        gfxLog("   - error log is empty");
}

// Reads one source; a missing file is fatal, an unreadable or oversized one fails the load.
bool readSource(const char *name, std::string &text)
{
    int rc = gfxReadFile(name, &text);
    // Outside a reload a missing source stops the program through gfxFatal; during a reload it
    // falls through to the ordinary read failure below.
    if (rc == GFX_READ_MISSING && !reloading) {
        gfxFatal(std::string("Unable to open ") + name);
        return false;
    }
    if (rc != GFX_READ_OK) {
        gfxLog(std::string("unable to open ") + name);
        failure = std::string(name) + ": cannot be read";
        return false;
    }
    // The size limit applies to the whole file, before it is cut at a zero byte.
    if (static_cast<long>(text.size()) > GFX_SHADER_SOURCE_MAX) {
        gfxLog(std::string("shader source too large: ") + name);
        failure = std::string(name) + ": larger than " + std::to_string(GFX_SHADER_SOURCE_MAX) + " bytes";
        return false;
    }
    // An embedded zero would silently cut the source handed to the compiler.
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    return true;
}

bool compile(GLhandleARB shader, const std::string &text, const char *failMessage, char *infoLog, const char *file,
             int lineShift = 0)
{
    const GLcharARB *src = text.c_str();
    glShaderSourceARB(shader, 1, &src, nullptr);
    glCompileShaderARB(shader);
    GLint ok = 0;
    glGetObjectParameterivARB(shader, GL_OBJECT_COMPILE_STATUS_ARB, &ok);
    if (!ok)
        reportFailure(shader, failMessage, infoLog, file, lineShift);
    return ok != 0;
}

bool build(uint32_t &VERTEXSHADER, uint32_t &GEOMETRYSHADER, uint32_t &PIXELSHADER, uint32_t &SHADERPROGRAM,
           const char *VERTEX, const char *GEOMETRY, const char *PIXEL, char *infoLog)
{
    // A null or empty GEOMETRY means no geometry shader; GEOMETRYSHADER is then left untouched.
    bool hasGeometry = GEOMETRY && GEOMETRY[0];
    // Objects are created before any source is read and their handles are written out at once, so
    // an early return still leaves handles for the caller's DESTROY to delete.
    SHADERPROGRAM = glCreateProgramObjectARB();
    VERTEXSHADER = glCreateShaderObjectARB(GL_VERTEX_SHADER_ARB);
    if (hasGeometry)
        GEOMETRYSHADER = glCreateShaderObjectARB(GL_GEOMETRY_SHADER_EXT);
    PIXELSHADER = glCreateShaderObjectARB(GL_FRAGMENT_SHADER_ARB);

    std::string pixelText, geometryText, vertexText;
    if (!readSource(PIXEL, pixelText))
        return false;
    int pixelShift = 0;  // compiler lines below the defines are that much further down than in the file
    if (!PIXELDEFINES.empty()) {
        pixelShift = 1 + (int)std::count(PIXELDEFINES.begin(), PIXELDEFINES.end(), '\n');
        // When the source opens with "#version" the defines go right after that line's newline (at
        // + 1), since GLSL wants #version first; otherwise at is 0 and they go at the very start,
        // which shifts lines by the same count.
        const size_t at = pixelText.compare(0, 8, "#version") == 0 ? pixelText.find('\n') : 0;
        pixelText.insert(at == std::string::npos ? pixelText.size() : at + (at > 0), PIXELDEFINES + "\n");
    }
    // Every source is read before any compile, so a missing file fails the load without compiling
    // anything.
    if (hasGeometry && !readSource(GEOMETRY, geometryText))
        return false;
    if (!readSource(VERTEX, vertexText))
        return false;

    // Vertex, geometry, then pixel: the first compile error ends the build, so failure names the
    // first broken stage.
    if (!compile(VERTEXSHADER, vertexText, " - unable to compile vertex shader.", infoLog, VERTEX))
        return false;
    if (hasGeometry &&
        !compile(GEOMETRYSHADER, geometryText, " - unable to compile geometry shader.", infoLog, GEOMETRY))
        return false;
    if (!compile(PIXELSHADER, pixelText, " - unable to compile pixel shader.", infoLog, PIXEL, pixelShift))
        return false;

    glAttachObjectARB(SHADERPROGRAM, VERTEXSHADER);
    if (hasGeometry)
        glAttachObjectARB(SHADERPROGRAM, GEOMETRYSHADER);
    glAttachObjectARB(SHADERPROGRAM, PIXELSHADER);
    if (hasGeometry) {
        // With the default of -1 the driver's limit is queried; a request of 2048 against a limit
        // of 1024 is set as 1024. The clamped value is written to the global, not to the object.
        GLint maxOut = defaultmaxGeometryOutputVertices;
        if (maxOut < 0)
            glGetIntegerv(GL_MAX_GEOMETRY_OUTPUT_VERTICES_EXT, &maxOut);
        if (GEOMETRYVERTICESOUT > maxOut)
            GEOMETRYVERTICESOUT = maxOut;
        // These program parameters take effect at link, so they must come before glLinkProgramARB.
        glProgramParameteriARB(SHADERPROGRAM, GL_GEOMETRY_INPUT_TYPE_EXT, GEOMETRYINPUTTYPE);
        glProgramParameteriARB(SHADERPROGRAM, GL_GEOMETRY_OUTPUT_TYPE_EXT, GEOMETRYOUTPUTTYPE);
        glProgramParameteriARB(SHADERPROGRAM, GL_GEOMETRY_VERTICES_OUT_EXT, GEOMETRYVERTICESOUT);
    }

    glLinkProgramARB(SHADERPROGRAM);
    GLint linked = 0;
    glGetObjectParameterivARB(SHADERPROGRAM, GL_OBJECT_LINK_STATUS_ARB, &linked);
    if (!linked) {
        // Link errors are reported under the pixel file's name.
        reportFailure(SHADERPROGRAM, " - unable to link shader program.", infoLog, PIXEL);
        return false;
    }
    return true;
}

}  // namespace

bool LOADSHADER(uint32_t &VERTEXSHADER, uint32_t &GEOMETRYSHADER, uint32_t &PIXELSHADER, uint32_t &SHADERPROGRAM,
                const char *VERTEX, const char *GEOMETRY, const char *PIXEL)
{
    // A null GEOMETRY becomes "" so the log line can be built and build treats it as absent.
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
    // DESTROY drops any earlier program and its tracking entry, so calling CREATE again on one
    // object never leaves two entries.
    DESTROY();
    // build reads the geometry settings from these globals, not from the object.
    GEOMETRYINPUTTYPE = INPUTTYPE;
    GEOMETRYOUTPUTTYPE = OUTPUTTYPE;
    GEOMETRYVERTICESOUT = VERTICESOUT;
    // A program that did not build is a failure: drawing with it would only show black.
    bool built = LOADSHADER(VS, GS, FS, ID, VERTEXFILENAME, GEOMETRYFILENAME, FRAGMENTFILENAME);
    // A zero handle counts as a failure even when LOADSHADER returned true.
    if (built && VS != 0 && FS != 0 && ID != 0) {
        if (tracking)
            tracked.push_back({this, VERTEXFILENAME, GEOMETRYFILENAME ? GEOMETRYFILENAME : "", FRAGMENTFILENAME,
                               PIXELDEFINES, INPUTTYPE, OUTPUTTYPE, VERTICESOUT});
        return true;
    }
    // Deletes whatever handles the failed build wrote.
    DESTROY();
    return false;
}

void ShaderProgramObject::DELETESHADEROBJECT(uint32_t &SHADEROBJECT)
{
    if (SHADEROBJECT > 0) {
        // A load that failed before attaching leaves objects that detaching would reject.
        GLhandleARB attached[3] = {0, 0, 0};
        GLsizei count = 0;
        // With no program there is nothing to detach from; the shader object is still deleted.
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
    // The tracking entry goes before the handles, so a later reload cannot reach this object.
    tracked.erase(std::remove_if(tracked.begin(), tracked.end(), [this](const Tracked &t) { return t.obj == this; }),
                  tracked.end());
    release();
}

void ShaderProgramObject::release()
{
    // The current program is unbound first so no deleted program stays in use.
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
    // With tracking on, a missing name returns -1 and each setter skips its glUniform call; with
    // tracking off gfxFatal is called.
    if (loc < 0 && !tracking)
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
    // CREATE reads PIXELDEFINES through build and stores it in the tracking entry; clearing it
    // afterwards keeps the defines out of the next load.
    PIXELDEFINES = DEFINES ? DEFINES : "";
    bool ok = CREATE(TRACE, VERTEXFILENAME, "", FRAGMENTFILENAME);
    PIXELDEFINES.clear();
    return ok;
}

void ShaderProgramObject::REPLACE(ShaderProgramObject &FRESH)
{
    // The old handles go first; release also leaves no program bound.
    release();
    ID = FRESH.ID;
    VS = FRESH.VS;
    GS = FRESH.GS;
    FS = FRESH.FS;
    // FRESH keeps no handles, so destroying it later deletes nothing this object now owns.
    FRESH.ID = FRESH.VS = FRESH.GS = FRESH.FS = 0;
}

namespace {

// Values of one uniform (or array element) NAME of FROM set on TO, which is bound.
void copyUniform(GLhandleARB from, GLhandleARB to, const char *name, GLenum type)
{
    // Locations are looked up by name in each program; a name inactive in either is skipped.
    const GLint a = glGetUniformLocationARB(from, name), b = glGetUniformLocationARB(to, name);
    if (a < 0 || b < 0)
        return;
    // f holds up to a 4x4 matrix and v up to four integers, the largest kinds handled.
    GLfloat f[16] = {};
    GLint v[4] = {};
    // The type comes from the old program and picks both the getter and the setter, so a uniform
    // whose type changed in the edited source is set with the setter of its old type.
    switch (type) {
    case GL_FLOAT:
        glGetUniformfvARB(from, a, f);
        glUniform1fvARB(b, 1, f);
        break;
    case GL_FLOAT_VEC2_ARB:
        glGetUniformfvARB(from, a, f);
        glUniform2fvARB(b, 1, f);
        break;
    case GL_FLOAT_VEC3_ARB:
        glGetUniformfvARB(from, a, f);
        glUniform3fvARB(b, 1, f);
        break;
    case GL_FLOAT_VEC4_ARB:
        glGetUniformfvARB(from, a, f);
        glUniform4fvARB(b, 1, f);
        break;
    case GL_FLOAT_MAT2_ARB:
        glGetUniformfvARB(from, a, f);
        glUniformMatrix2fvARB(b, 1, GL_FALSE, f);
        break;
    case GL_FLOAT_MAT3_ARB:
        glGetUniformfvARB(from, a, f);
        glUniformMatrix3fvARB(b, 1, GL_FALSE, f);
        break;
    case GL_FLOAT_MAT4_ARB:
        glGetUniformfvARB(from, a, f);
        glUniformMatrix4fvARB(b, 1, GL_FALSE, f);
        break;
    case GL_INT_VEC2_ARB:
    case GL_BOOL_VEC2_ARB:
        glGetUniformivARB(from, a, v);
        glUniform2iARB(b, v[0], v[1]);
        break;
    case GL_INT_VEC3_ARB:
    case GL_BOOL_VEC3_ARB:
        glGetUniformivARB(from, a, v);
        glUniform3iARB(b, v[0], v[1], v[2]);
        break;
    case GL_INT_VEC4_ARB:
    case GL_BOOL_VEC4_ARB:
        glGetUniformivARB(from, a, v);
        glUniform4iARB(b, v[0], v[1], v[2], v[3]);
        break;
    default:  // int, bool and the sampler kinds: one integer
        glGetUniformivARB(from, a, v);
        glUniform1ivARB(b, 1, v);
    }
}

// The effects set some uniforms once at creation (texture units, constants): the new program gets the
// old one's values. Names whose location changed go to MOVED: an effect that keeps locations would
// send those to the wrong place.
void copyUniforms(GLhandleARB from, GLhandleARB to, std::string *moved)
{
    GLint count = 0;
    // Walks the old program's active uniforms; glUniform writes to the bound program, so the new
    // one stays bound for the whole loop and is unbound at the end.
    glGetObjectParameterivARB(from, GL_OBJECT_ACTIVE_UNIFORMS_ARB, &count);
    glUseProgramObjectARB(to);
    for (GLint i = 0; i < count; i++) {
        char name[256];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniformARB(from, (GLuint)i, sizeof name, &length, &size, &type, name);
        // length is clamped to 0..255 before terminating, so the name always ends inside the
        // buffer.
        name[std::min<GLsizei>(std::max<GLsizei>(length, 0), (GLsizei)sizeof name - 1)] = 0;
        // An array is listed as "w[0]"; cutting at the bracket gives the base name used for the
        // location check and the element names.
        if (char *bracket = std::strchr(name, '['))
            *bracket = 0;
        // Only names present in the new program at a different location count as moved; names it
        // lacks are not copied either.
        if (glGetUniformLocationARB(from, name) != glGetUniformLocationARB(to, name) &&
            glGetUniformLocationARB(to, name) >= 0)
            *moved += std::string(moved->empty() ? "" : ", ") + name;
        // Example: "w[0]" with size 3 copies w[0], w[1] and w[2] one by one; a size of 1 copies
        // the plain name.
        for (GLint e = 0; e < size; e++) {
            const std::string element = size > 1 ? std::string(name) + "[" + std::to_string(e) + "]" : name;
            copyUniform(from, to, element.c_str(), type);
        }
    }
    glUseProgramObjectARB(0);
}

bool rebuild(const Tracked &t, std::string *moved)
{
    // Value-initialised, so every handle starts at zero and a failed build can be destroyed.
    ShaderProgramObject fresh{};
    GEOMETRYINPUTTYPE = t.in;
    GEOMETRYOUTPUTTYPE = t.out;
    GEOMETRYVERTICESOUT = t.verticesOut;
    PIXELDEFINES = t.defines;
    // reloading turns a missing source into a failure; failure is cleared so it holds only this
    // build's first error.
    reloading = true;
    failure.clear();
    const bool built =
        LOADSHADER(fresh.VS, fresh.GS, fresh.FS, fresh.ID, t.vertex.c_str(), t.geometry.c_str(), t.pixel.c_str());
    reloading = false;
    PIXELDEFINES.clear();
    // On failure the object keeps its old program, which stays in use.
    if (!built || !fresh.ID) {
        fresh.DESTROY();
        return false;
    }
    // Values are copied before REPLACE, while the old program still exists.
    copyUniforms(t.obj->ID, fresh.ID, moved);
    t.obj->REPLACE(fresh);
    return true;
}

}  // namespace

void gfxShaderTrack(bool on)
{
    tracking = on;
    // Turning tracking off drops every entry and frees the list's storage through the swap.
    if (!on)
        std::vector<Tracked>().swap(tracked);
}

int gfxShaderTracked(void)
{
    return (int)tracked.size();
}

int gfxShaderReload(const char *NAME, char *WHY, size_t WHYSIZE)
{
    std::string why, moved;
    int rebuilt = 0;
    bool failed = false;
    for (const Tracked &t : tracked) {
        // An entry matches when any of its three source names equals NAME; a null NAME matches
        // none, giving 0.
        if (!NAME || (t.vertex != NAME && t.geometry != NAME && t.pixel != NAME))
            continue;
        if (rebuild(t, &moved)) {
            rebuilt++;
        } else if (!failed) {
            failed = true;
            why = failure.empty() ? std::string(NAME) + ": does not build" : failure;
        }
    }
    // Moved-location notes are reported only when every matching program rebuilt.
    if (!failed && !moved.empty())
        why = std::string(NAME) + ": uniform locations moved (" + moved + "); restart if the effect draws wrong";
    // snprintf cuts the message to WHYSIZE - 1 characters and terminates it.
    if (WHY && WHYSIZE)
        std::snprintf(WHY, WHYSIZE, "%s", why.c_str());
    // Any failure gives -1 even when other programs rebuilt.
    return failed ? -1 : rebuilt;
}
