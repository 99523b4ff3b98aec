// The extension check against a fake driver: report lines, ability flags, overrides, DXT list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbg_log.h"
#include "gl/gl.h"
#include "gl/gl_load.h"

namespace {

// Answers the fake GL queries. The defaults give an empty extension list, version 2.1, GLSL 1.20,
// a 4096 maximum texture size and no compressed formats.
struct FakeDriver {
    const char *ext = "";
    const char *renderer = "";
    const char *version = "2.1";
    const char *glsl = "1.20";
    GLint max_texture = 4096;
    std::vector<GLint> formats;
};

// A single global instance, because the fakes are plain function pointers with no context to carry
// it.
FakeDriver driver;

const GLubyte *fake_get_string(GLenum name)
{
    switch (name) {
    case GL_EXTENSIONS: return (const GLubyte *)driver.ext;
    case GL_RENDERER: return (const GLubyte *)driver.renderer;
    case GL_VERSION: return (const GLubyte *)driver.version;
    case GL_SHADING_LANGUAGE_VERSION: return (const GLubyte *)driver.glsl;
    // Any other name reads as null, and so does any string a test sets to null.
    default: return nullptr;
    }
}

void fake_get_integerv(GLenum name, GLint *v)
{
    switch (name) {
    case GL_MAX_TEXTURE_SIZE: *v = driver.max_texture; break;
    case GL_NUM_COMPRESSED_TEXTURE_FORMATS: *v = (GLint)driver.formats.size(); break;
    // Writes one entry per format with no bound, so the caller must size its array from the count
    // query first.
    case GL_COMPRESSED_TEXTURE_FORMATS:
        for (size_t i = 0; i < driver.formats.size(); i++)
            v[i] = driver.formats[i];
        break;
    }
}

// The expected report has a line for thirteen of these names, in a fixed order.
// GL_ARB_shader_objects and GL_ARB_point_parameters get no line.
const char kAllThirteen[] =
    "GL_EXT_compiled_vertex_array GL_EXT_texture_cube_map GL_ARB_multitexture GL_ARB_texture_env_combine "
    "GL_ARB_texture_env_dot3 GL_ARB_texture_compression GL_EXT_texture_compression_s3tc "
    "GL_EXT_texture_filter_anisotropic GL_ARB_multisample GL_ARB_shading_language_100 GL_ARB_fragment_shader "
    "GL_ARB_vertex_shader GL_EXT_framebuffer_object GL_ARB_shader_objects GL_ARB_point_parameters";

class GlReport : public ::testing::Test {
protected:
    DbgLogCapture dbg{"gl_report.log"};
    void SetUp() override
    {
        // Resets the driver and hooks the fakes before each test. TearDown unhooks them so that no
        // later code calls into this fake.
        driver = FakeDriver();
        orv_glGetString = fake_get_string;
        orv_glGetIntegerv = fake_get_integerv;
    }
    void TearDown() override
    {
        orv_glGetString = nullptr;
        orv_glGetIntegerv = nullptr;
    }
    std::string run()
    {
        // GLINITEXT runs the whole check and writes the report. The returned text is whatever the
        // capture holds since it started or was last restarted.
        GLINITEXT();
        return dbg.text();
    }
};

TEST_F(GlReport, FullReportInOrder)
{
    driver.ext = kAllThirteen;
    driver.renderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
    // Three formats are reported. The report counts all three but names only two, and the DXT
    // flags follow the named ones.
    driver.formats = {0x83F0, 0x1234, 0x83F3};
    std::string log = run();
    const char *expected = "[gl] --- check extensions:\n"
                           "[gl] - GL_EXT_compiled_vertex_array : available\n"
                           "[gl] - GL_EXT_texture_cube_map : available\n"
                           "[gl] - GL_ARB_multitexture : available\n"
                           "[gl] - GL_ARB_texture_env_combine : available\n"
                           "[gl] - GL_ARB_texture_env_dot3 : available\n"
                           "[gl] - GL_ARB_texture_compression : available\n"
                           "[gl] - GL_EXT_texture_compression_s3tc : available\n"
                           "[gl] - GL_EXT_texture_filter_anisotropic : available\n"
                           "[gl] - GL_ARB_multisample : available\n"
                           "[gl] - GL_ARB_shading_language_100 : available\n"
                           "[gl] - GL_ARB_fragment_shader : available\n"
                           "[gl] - GL_ARB_vertex_shader : available\n"
                           "[gl] - GL_EXT_framebuffer_object : available\n"
                           "[gl] - renderer: llvmpipe (LLVM 15.0.6, 256 bits)\n"
                           "[gl] - Maximum texture size : 4096\n"
                           "[gl] - GLSL version: 1.20\n"
                           "[gl]   - supported DXTC modes (3): DXT1 DXT5\n";
    // Whole-string equality pins the order and wording of every line.
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(GLHAVEDXT1);
    EXPECT_FALSE(GLHAVEDXT3);
    EXPECT_TRUE(GLHAVEDXT5);
    EXPECT_EQ(GLTEXTUREMAXSIZE, 4096);
    EXPECT_TRUE(GLHAVEFRAMEBUFFEROBJECT);
}

TEST_F(GlReport, RendererOverrides)
{
    const struct {
        const char *renderer;
        const char *line;  // null: no override
    } cases[] = {
        {"Intel 965/963 Graphics Media Accelerator", "Intel GMA950 detected"},
        {"Intel GMA 950", "Intel GMA950 detected"},
        {"Mobile Intel GMA X3100", "Intel GMA X3100 detected"},
        {"ATI Radeon 9200 DDR x86/SSE2", "ATI Radeon 9200 detected"},
        {"llvmpipe", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.renderer);
        // Calling SetUp again resets the driver, and restart empties the log, so each renderer
        // sees a fresh report.
        SetUp();
        dbg.restart();
        driver.renderer = c.renderer;
        // 8192 is above the 1024 override, so an override shows up as a change, while no override
        // keeps 8192.
        driver.max_texture = 8192;
        std::string log = run();
        if (c.line) {
            EXPECT_NE(log.find(std::string("[gl]   - ") + c.line + ". Maximum texture size overridden to 1024.\n"),
                      std::string::npos)
                << log;
            EXPECT_EQ(GLTEXTUREMAXSIZE, 1024);
        } else {
            EXPECT_EQ(log.find("overridden"), std::string::npos);
            EXPECT_EQ(GLTEXTUREMAXSIZE, 8192);
        }
    }
}

TEST_F(GlReport, LaterNameOverwritesFlag)
{
    driver.ext = "GL_ARB_shading_language_100 GL_ARB_texture_compression";
    std::string log = run();
    // The language and compression names are listed and reported as available, yet the shader and
    // compression flags end false, because those flags also depend on names this list lacks.
    EXPECT_FALSE(GLHAVEPIXELSHADER);         // no GL_ARB_fragment_shader
    EXPECT_FALSE(GLHAVETEXTURECOMPRESSION);  // no s3tc
    EXPECT_NE(log.find("[gl] - GL_ARB_shading_language_100 : available\n"), std::string::npos);
    EXPECT_NE(log.find("[gl] - GL_ARB_fragment_shader : not available\n"), std::string::npos);
    EXPECT_NE(log.find("[gl] DXTC : not available.\n"), std::string::npos);
}

TEST_F(GlReport, CompressionWithoutDxtFormats)
{
    driver.ext = "GL_EXT_texture_compression_s3tc";
    // The flags start set, so the check must clear them itself when the driver offers no formats.
    GLHAVEDXT1 = GLHAVEDXT3 = GLHAVEDXT5 = 1;
    std::string log = run();
    EXPECT_NE(log.find("[gl]   - supported DXTC modes (0):\n"), std::string::npos) << log;
    EXPECT_FALSE(GLHAVEDXT1 || GLHAVEDXT3 || GLHAVEDXT5);
}

TEST_F(GlReport, MissingStringsReadAsEmpty)
{
    // Null strings must read as empty in the report, and a null extension list as one with nothing
    // in it.
    driver.renderer = nullptr;
    driver.glsl = nullptr;
    driver.ext = nullptr;
    std::string log = run();
    EXPECT_NE(log.find("[gl] - renderer: \n"), std::string::npos);
    EXPECT_NE(log.find("[gl] - GLSL version: \n"), std::string::npos);
    EXPECT_NE(log.find("[gl] - GL_ARB_multitexture : not available\n"), std::string::npos);
}

TEST_F(GlReport, MissingFeatureIsNamed)
{
    driver.ext = "GL_ARB_multitexture GL_ARB_shader_objects";
    GLINITEXT();
    // listed, but with no window system behind it no entry point was found
    EXPECT_STREQ(GLMISSINGFEATURE(), "GL_ARB_multitexture");
    // Changing the extension list without another GLINITEXT leaves the answer unchanged.
    driver.ext = "GL_ARB_vertex_shader";
    EXPECT_STREQ(GLMISSINGFEATURE(), "GL_ARB_multitexture");
    // Unknown entry points resolve to null, and the swap-interval pointer stays unset.
    EXPECT_EQ(GETPROC("wglSwapIntervalEXT"), nullptr);
    EXPECT_EQ(GETPROC("eglGetDisplay"), nullptr);
    EXPECT_EQ(wglSwapIntervalEXT, nullptr);
}

}  // namespace
