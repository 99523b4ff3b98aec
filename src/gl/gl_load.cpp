/*
 * Opens the GL library by name and resolves its OpenGL 1.1 functions into orv_ variables. Once a
 * context is current, it logs the driver's extensions, sets the GLHAVE flags and the texture size
 * limit, and fetches the extension entry points. Every function name comes from gl_names.inc,
 * which is expanded several times with different GL11/GLEXT definitions to declare, load, fetch,
 * clear and check the variables. GLLOADLIB must run before GLINITEXT, and GLMISSINGFEATURE depends
 * on GLINITEXT having nulled each entry point whose gate failed.
 */
#include "gl/gl_load.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/log.h"
#include "base/mem.h"
#include "gl/gl.h"
#include "base/dl.h"
#include "wm/wm.h"

// decltype of the declared variable: the GL names are macros by now
#define GL11(name) decltype(orv_##name) orv_##name = nullptr;
// Extension variables are declared here as well, but only fetch_entry_points fills them.
#define GLEXT(gate, name) decltype(orv_##name) orv_##name = nullptr;
#include "gl/gl_names.inc"
#undef GL11
#undef GLEXT

int (*wglSwapIntervalEXT)(int interval) = nullptr;

void *GLLIB = nullptr;
int GLHAVEARRAYLOCKING, GLHAVECUBEMAP, GLHAVEMULTITEXTURE, GLHAVETEXTUREENVCOMBINE, GLHAVETEXTUREENVDOT3,
    GLHAVETEXTURECOMPRESSION, GLHAVEANISO, GLHAVEFSAA, GLHAVEPIXELSHADER, GLHAVEVERTEXSHADER, GLHAVEFRAMEBUFFEROBJECT,
    GLHAVEDXT1, GLHAVEDXT3, GLHAVEDXT5;
int GLTEXTUREMAXSIZE;

const char *GL_LIBRARY_NAME = wmGLLibraryName;

namespace {

// Pairs an extension name with the flag that GLINITEXT sets from a substring match.
struct Ability {
    const char *name;
    int *flag;
};

// report order; a later row may overwrite the flag of an earlier one
const Ability kAbilities[] = {
    {"GL_EXT_compiled_vertex_array", &GLHAVEARRAYLOCKING},
    {"GL_EXT_texture_cube_map", &GLHAVECUBEMAP},
    {"GL_ARB_multitexture", &GLHAVEMULTITEXTURE},
    {"GL_ARB_texture_env_combine", &GLHAVETEXTUREENVCOMBINE},
    {"GL_ARB_texture_env_dot3", &GLHAVETEXTUREENVDOT3},
    {"GL_ARB_texture_compression", &GLHAVETEXTURECOMPRESSION},
    {"GL_EXT_texture_compression_s3tc", &GLHAVETEXTURECOMPRESSION},
    {"GL_EXT_texture_filter_anisotropic", &GLHAVEANISO},
    {"GL_ARB_multisample", &GLHAVEFSAA},
    {"GL_ARB_shading_language_100", &GLHAVEPIXELSHADER},
    {"GL_ARB_fragment_shader", &GLHAVEPIXELSHADER},
    {"GL_ARB_vertex_shader", &GLHAVEVERTEXSHADER},
    {"GL_EXT_framebuffer_object", &GLHAVEFRAMEBUFFEROBJECT},
};

struct Override {
    const char *match;
    const char *message;
};

// Each row is matched as a substring of the renderer string, and every match caps GLTEXTUREMAXSIZE
// at 1024 after the driver's own value has been read.
const Override kOverrides[] = {
    {"Intel GMA 950", "[gl]   - Intel GMA950 detected. Maximum texture size overridden to 1024."},
    {"Intel 965/963", "[gl]   - Intel GMA950 detected. Maximum texture size overridden to 1024."},
    {"Intel GMA X3100", "[gl]   - Intel GMA X3100 detected. Maximum texture size overridden to 1024."},
    {"ATI Radeon 9200", "[gl]   - ATI Radeon 9200 detected. Maximum texture size overridden to 1024."},
};

// What the effects call without testing first.
const char *const kRequired[] = {"GL_ARB_multitexture",    "GL_ARB_shader_objects",     "GL_ARB_vertex_shader",
                                 "GL_ARB_fragment_shader", "GL_EXT_framebuffer_object", "GL_ARB_point_parameters"};

void log_line(const char *s)
{
    SYS_DbgLog(s);
    SYS_DbgLog("\n");
}

__attribute__((format(printf, 1, 2))) void log_fmt(const char *fmt, ...)
{
    char buf[1024];
    va_list args;
    va_start(args, fmt);
    vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    SYS_DbgLog(buf);
}

// Returns "" rather than null, so the strstr and sscanf callers need no check.
const char *gl_text(GLenum name)
{
    const GLubyte *s = orv_glGetString ? orv_glGetString(name) : nullptr;
    return s ? (const char *)s : "";  // no context or an unknown enum
}

// For example, gate "GL_VERSION_1_3" against a version string of "2.1 ..." gives 2 > 1, which is
// true, while "1.2" is false. A gate not in this form is false.
bool version_reaches(const char *gate)
{
    int want_major = 0, want_minor = 0, major = 0, minor = 0;
    if (sscanf(gate, "GL_VERSION_%d_%d", &want_major, &want_minor) != 2)
        return false;
    if (sscanf(gl_text(GL_VERSION), "%d.%d", &major, &minor) != 2)
        return false;
    return major > want_major || (major == want_major && minor >= want_minor);
}

// An extension gate is a plain substring test here, not a whole-name test like GLHASEXTENSION.
bool gate_holds(const char *gate, const char *ext)
{
    if (strncmp(gate, "GL_VERSION_", 11) == 0)
        return version_reaches(gate);
    return strstr(ext, gate) != nullptr;
}

// Reports 1 when the window manager returns 0, so callers can treat a nonzero result as success.
int swap_interval_shim(int interval)
{
    return wmGLSetSwapInterval(interval) == 0;
}

void report_dxt(void)
{
    GLint n = 0;
    orv_glGetIntegerv(GL_NUM_COMPRESSED_TEXTURE_FORMATS, &n);
    if (n < 0)
        n = 0;
    // 16 bytes are reserved per reported format. If the allocation fails, n becomes 0 and only the
    // header line is logged.
    GLint *formats = n ? (GLint *)SYS_MemGet(16 * (size_t)n, "glInitExt: DDS Support") : nullptr;
    if (!formats)
        n = 0;
    if (n)
        orv_glGetIntegerv(GL_COMPRESSED_TEXTURE_FORMATS, formats);
    log_fmt("[gl]   - supported DXTC modes (%d):", n);
    for (GLint i = 0; i < n; i++) {
        if (formats[i] == 0x83F0) {
            SYS_DbgLog(" DXT1");
            GLHAVEDXT1 = 1;
        }
        if (formats[i] == 0x83F2) {
            SYS_DbgLog(" DXT3");
            GLHAVEDXT3 = 1;
        }
        if (formats[i] == 0x83F3) {
            SYS_DbgLog(" DXT5");
            GLHAVEDXT5 = 1;
        }
    }
    SYS_DbgLog("\n");
    if (formats)
        SYS_MemFree(&formats);
}

void fetch_entry_points(const char *ext)
{
#define GL11(name)
// Every extension pointer is fetched and then dropped when its gate fails, because GETPROC can
// return a pointer for any name.
#define GLEXT(gate, name)                                                                                              \
    orv_##name = (decltype(orv_##name))GETPROC(#name);                                                                 \
    if (!gate_holds(gate, ext))                                                                                        \
        orv_##name = nullptr;
#include "gl/gl_names.inc"
#undef GL11
#undef GLEXT
    wglSwapIntervalEXT = wmGLHasSwapControl() ? swap_interval_shim : nullptr;
}

}  // namespace

int GLLOADLIB(const char *name)
{
    GLLIB = wmGLOpenLibrary(name);  // shared with the window manager
    if (!GLLIB)
        return -1;
// GL 1.1 names are looked up directly in the opened library, not through GETPROC. A name that is
// not found stays null.
#define GL11(fn) orv_##fn = (decltype(orv_##fn))SYS_DlGetProc(GLLIB, #fn);
#define GLEXT(gate, fn)
#include "gl/gl_names.inc"
#undef GL11
#undef GLEXT
    return 0;
}

void GLUNLOADLIB(void)
{
    if (!GLLIB)
        return;
    wmGLCloseLibrary(GLLIB);
    GLLIB = nullptr;
// Both sets of pointers are cleared, so nothing keeps pointing into the closed library.
#define GL11(fn) orv_##fn = nullptr;
#define GLEXT(gate, fn) orv_##fn = nullptr;
#include "gl/gl_names.inc"
#undef GL11
#undef GLEXT
    wglSwapIntervalEXT = nullptr;
}

void *GETPROC(const char *name)
{
    // Names of window-system functions are refused, so they never come from the driver's lookup.
    if (!name || !strncmp(name, "wgl", 3) || !strncmp(name, "glX", 3) || !strncmp(name, "egl", 3))
        return nullptr;
    return wmGLGetProcAddress(name);
}

int GLINITEXT(void)
{
    const char *ext = gl_text(GL_EXTENSIONS);
    log_line("[gl] --- check extensions:");
    // Since later rows overwrite earlier ones, GLHAVETEXTURECOMPRESSION ends up reflecting only
    // the s3tc row, and GLHAVEPIXELSHADER only GL_ARB_fragment_shader.
    for (const Ability &a : kAbilities) {
        log_fmt("[gl] - %s : ", a.name);
        *a.flag = strstr(ext, a.name) != nullptr;
        if (!*a.flag)
            SYS_DbgLog("not ");
        log_line("available");
    }
    const char *renderer = gl_text(GL_RENDERER);
    log_fmt("[gl] - renderer: %s\n", renderer);
    // Without glGetIntegerv, the limit stays 0.
    GLint max = 0;
    if (orv_glGetIntegerv)
        orv_glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
    GLTEXTUREMAXSIZE = max;
    log_fmt("[gl] - Maximum texture size : %d\n", GLTEXTUREMAXSIZE);
    for (const Override &o : kOverrides)
        if (strstr(renderer, o.match)) {
            log_line(o.message);
            GLTEXTUREMAXSIZE = 1024;
        }
    log_fmt("[gl] - GLSL version: %s\n", gl_text(GL_SHADING_LANGUAGE_VERSION));
    // The DXT flags are cleared before each report, so a repeated call does not keep results from
    // an earlier driver.
    GLHAVEDXT1 = GLHAVEDXT3 = GLHAVEDXT5 = 0;
    if (GLHAVETEXTURECOMPRESSION && orv_glGetIntegerv)
        report_dxt();
    else
        log_line("[gl] DXTC : not available.");
    // Entry points are fetched last, gated against the same extension string that set the flags.
    fetch_entry_points(ext);
    return 0;
}

bool GLHASEXTENSION(const char *name)
{
    const size_t n = strlen(name);
    if (n == 0)
        return false;
    const char *ext = gl_text(GL_EXTENSIONS);
    // Whole-token match: "GL_ARB_shader" found inside "GL_ARB_shader_objects" fails because the
    // next character is '_'. The search then resumes one character later.
    for (const char *p = strstr(ext, name); p; p = strstr(p + 1, name))
        if ((p == ext || p[-1] == ' ') && (p[n] == ' ' || p[n] == 0))
            return true;
    return false;
}

const char *GLMISSINGFEATURE(void)
{
    const char *ext = gl_text(GL_EXTENSIONS);
    // Checks features in kRequired order and returns the first one that fails. A feature fails if
    // it is absent from the string, or if any GLEXT entry gated on exactly that name has a null
    // pointer.
    for (const char *feature : kRequired) {
        if (!strstr(ext, feature))
            return feature;
        bool complete = true;
#define GL11(name)
#define GLEXT(gate, name)                                                                                              \
    if (!strcmp(gate, feature) && !orv_##name)                                                                         \
        complete = false;
#include "gl/gl_names.inc"
#undef GL11
#undef GLEXT
        if (!complete)
            return feature;
    }
    return nullptr;
}
