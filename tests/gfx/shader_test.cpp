// Shader loading, its log lines and failures, and every shipped program building on this driver.
#include "gl_harness.h"

#include "gfx/blur.h"
#include "gfx/bokeh.h"
#include "gfx/convolution.h"
#include "gfx/dirty.h"
#include "gfx/exposure.h"
#include "gfx/fsquad.h"
#include "gfx/glapi.h"
#include "gfx/masseffect.h"
#include "gfx/particles.h"
#include "gfx/quality.h"
#include "gfx/shader.h"

#include <algorithm>
#include <cstdio>

namespace {

// Matches a whole log line exactly, spacing included; logMentions below is the looser substring
// form.
bool logHas(const std::string &text)
{
    const auto &l = gltest::logLines();
    return std::find(l.begin(), l.end(), text) != l.end();
}

// Returns true at the first log line that contains PART anywhere, and false when the log is empty.
bool logMentions(const std::string &part)
{
    for (const auto &l : gltest::logLines())
        if (l.find(part) != std::string::npos)
            return true;
    return false;
}

// Smallest sources that build: the vertex stage passes positions straight through, and the pixel
// stage writes white; kFrag is also the base text the size-limit test pads out.
const char *kVert = "#version 120\nvoid main() { gl_Position = gl_Vertex; }\n";
const char *kFrag = "#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n";

// A full-viewport quad through program P.
void drawQuad(ShaderProgramObject &p)
{
    // The four corners are already in clip space and kVert-style shaders pass gl_Vertex through,
    // so the quad covers the whole viewport and any pixel read, such as (2,2), falls inside it.
    p.BIND();
    glBegin(GL_QUADS);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
    p.UNBIND();
}

}  // namespace

class ShaderTest : public GfxTest {};

TEST_F(ShaderTest, LoadingLineNamesBothFilesWithEmptyGeometry)
{
    FSQuadObject quad{};
    // The geometry name is empty, so the log line keeps it as a blank between two "and"s, hence
    // the double space in the expected text.
    ASSERT_TRUE(quad.CREATE(nullptr, ""));
    EXPECT_TRUE(logHas(" - loading fs.vert and  and texture.frag shader."));
    EXPECT_NE(quad.SHADER.ID, 0u);
    EXPECT_EQ(quad.SHADER.GS, 0u);
    // DESTROY must zero the program and both stage handles, so a later CREATE or DESTROY on the
    // same object starts from nothing.
    quad.SHADER.DESTROY();
    EXPECT_EQ(quad.SHADER.ID, 0u);
    EXPECT_EQ(quad.SHADER.VS, 0u);
    EXPECT_EQ(quad.SHADER.FS, 0u);
}

// Every effect of the show builds its programs and finds every uniform it sets.
TEST_F(ShaderTest, EveryEffectBuildsWithAllUniformsActive)
{
    gltest::setSolidImage("dirt4.png", 16, 16, {128, 128, 128, 255});
    gltest::setSolidImage("envflare.tga", 16, 16, {255, 255, 255, 255});
    static ConvolutionObject conv{};
    static ExposureObject exposure{};
    static BlurObject blur{};
    static DirtyObject dirty{};
    static MassEffectObject mass{};
    static BokehObject bokeh{};
    static ParticlesObject sprites{};
    static ParticlesObject spheres{};
    EXPECT_TRUE(conv.CREATE(nullptr, "", 64, 36, CONV_SHARPEN));
    EXPECT_TRUE(exposure.CREATE(nullptr, "", 64, 36, true));
    EXPECT_TRUE(blur.CREATE(nullptr, "", 64, 36, false, false));
    EXPECT_TRUE(dirty.CREATE(nullptr, "", 64, 36));
    EXPECT_TRUE(mass.CREATE(nullptr, "", 64, 36));
    EXPECT_TRUE(bokeh.CREATE(nullptr, "", 64, 36));
    EXPECT_TRUE(sprites.CREATE(16, "envflare.tga"));
    EXPECT_TRUE(spheres.CREATE(16, ""));
    spheres.RENDER(0);  // looks "uLightDir" up
    // Compile and link failures log lines with "unable to", so this and the empty fatal list
    // together show that every program built and every uniform was found.
    EXPECT_EQ(gltest::fatalTexts(), std::vector<std::string>{});
    EXPECT_FALSE(logMentions("unable to"));
}

// The fast quality's extra programs build too, with every uniform they set (the Gaussian ones at their
// first use, once); the full quality's objects have none of them, and the fast blur none of the
// iterated passes' programs.
TEST_F(ShaderTest, FastQualityProgramsBuild)
{
    gltest::setSolidImage("dirt4.png", 16, 16, {128, 128, 128, 255});
    // The locals are static, so the same four objects are created twice: fast first, then full.
    // The full-quality checks therefore also show that CREATE clears whatever the fast build left
    // behind.
    for (GfxQuality q : {GFX_QUALITY_FAST, GFX_QUALITY_FULL}) {
        gfxSetQuality(q);
        static ExposureObject exposure{};
        static BlurObject blur{};
        static DirtyObject dirty{};
        static MassEffectObject mass{};
        EXPECT_TRUE(exposure.CREATE(nullptr, "", 64, 36, true));
        EXPECT_TRUE(blur.CREATE(nullptr, "", 64, 36, false, false));
        EXPECT_TRUE(dirty.CREATE(nullptr, "", 64, 36));
        EXPECT_TRUE(mass.CREATE(nullptr, "", 64, 36));
        // Quality is put back at once, so the checks below depend only on what each object
        // recorded when it was created.
        gfxSetQuality(GFX_QUALITY_FULL);
        const bool fast = q == GFX_QUALITY_FAST;
        for (const ExposureObject *e : {&exposure, &dirty.EXPOSURE, &mass.EXPOSURE})
            EXPECT_EQ(e->PROGBLOCKS.ID != 0, fast);
        for (BlurObject *b : {&blur, &dirty.BLUR, &mass.BLUR}) {
            EXPECT_EQ(b->REDUCED, fast);
            EXPECT_EQ(b->BLURVERTSHADER.ID != 0, !fast);
            EXPECT_EQ(b->BLURHORIZSHADER.ID != 0, !fast);
            // Each Gaussian program starts unbuilt; the first GAUSSPROGRAM call builds it under
            // fast quality, and a second call returns the same ID without rebuilding. Under full
            // quality the call returns false and builds nothing.
            for (int p = 0; p < GFX_GAUSS_PROGRAMS; p++) {
                EXPECT_EQ(b->GAUSSSHADER[p].ID, 0u) << p;
                EXPECT_EQ(b->GAUSSPROGRAM(p), fast) << p;
                const uint32_t built = b->GAUSSSHADER[p].ID;
                EXPECT_EQ(built != 0, fast) << p;
                EXPECT_EQ(b->GAUSSPROGRAM(p), fast) << p;
                EXPECT_EQ(b->GAUSSSHADER[p].ID, built) << p;
            }
            // Indices outside 0..GFX_GAUSS_PROGRAMS-1 are refused rather than read past the array.
            EXPECT_FALSE(b->GAUSSPROGRAM(-1));
            EXPECT_FALSE(b->GAUSSPROGRAM(GFX_GAUSS_PROGRAMS));
        }
        EXPECT_EQ(mass.PROGSTREAK.ID != 0, fast);
        EXPECT_EQ(mass.PROGJOIN.ID != 0, fast);
        EXPECT_EQ(gltest::fatalTexts(), std::vector<std::string>{});
        EXPECT_FALSE(logMentions("unable to"));
    }
}

// A fast blur builds only the Gaussian programs its two passes take, and builds them once.
TEST_F(ShaderTest, FastBlurBuildsWhatItsPassesTake)
{
    gfxSetQuality(GFX_QUALITY_FAST);
    static BlurObject blur{};
    ASSERT_TRUE(blur.CREATE(nullptr, "", 64, 36, false, false));
    gfxSetQuality(GFX_QUALITY_FULL);
    uint32_t first[GFX_GAUSS_PROGRAMS];
    // The first BIND/UNBIND builds the one or two programs the two passes use; the second run must
    // find exactly the same IDs, which shows nothing is rebuilt.
    for (int run = 0; run < 2; run++) {
        blur.BIND();
        blur.UNBIND();
        int built = 0;
        for (int p = 0; p < GFX_GAUSS_PROGRAMS; p++) {
            built += blur.GAUSSSHADER[p].ID != 0;
            if (run == 0)
                first[p] = blur.GAUSSSHADER[p].ID;
            else
                EXPECT_EQ(blur.GAUSSSHADER[p].ID, first[p]) << p;
        }
        EXPECT_GE(built, 1);
        EXPECT_LE(built, 2);
    }
    EXPECT_EQ(gltest::fatalTexts(), std::vector<std::string>{});
}

// A Gaussian program that does not build at its first use is a fatal error, not a pass drawn without it.
TEST_F(ShaderTest, FastBlurProgramThatDoesNotBuildIsFatal)
{
    // The source lacks a semicolon, so every PAIRS variant fails to compile, while CREATE still
    // succeeds because Gaussian programs are built only at their first use.
    gltest::setSource("gauss.frag", "#version 120\nvoid main() { gl_FragColor = vec4(PAIRS) }\n");
    gfxSetQuality(GFX_QUALITY_FAST);
    static BlurObject blur{};
    ASSERT_TRUE(blur.CREATE(nullptr, "", 64, 36, false, false));
    gfxSetQuality(GFX_QUALITY_FULL);
    EXPECT_FALSE(blur.GAUSSPROGRAM(0));
    EXPECT_EQ(blur.GAUSSSHADER[0].ID, 0u);
    // The message names the file and the define it was built with, which here shows that program 0
    // uses PAIRS 2.
    EXPECT_EQ(gltest::fatalTexts(), std::vector<std::string>{"Unable to build gauss.frag with #define PAIRS 2"});
}

// Defines go after the "#version" line (which must stay first), or first when there is none.
TEST_F(ShaderTest, DefinesGoIntoThePixelSource)
{
    gltest::setSource("d.vert", "#version 120\nvoid main() { gl_Position = gl_Vertex; }\n");
    gltest::setSource("versioned.frag", "#version 120\nvoid main() { gl_FragColor = vec4(LEVEL); }\n");
    gltest::setSource("plain.frag", "void main() { gl_FragColor = vec4(LEVEL); }\n");
    for (const char *frag : {"versioned.frag", "plain.frag"}) {
        ShaderProgramObject p{};
        ASSERT_TRUE(p.CREATEDEFINED(nullptr, "d.vert", frag, "#define LEVEL 0.5")) << frag;
        drawQuad(p);
        // LEVEL 0.5 written to an 8-bit channel gives 127.5, so 128 is expected within 1.
        EXPECT_NEAR(gltest::pixel(2, 2).r, 128, 1) << frag;
        p.DESTROY();
    }
    // The next plain load has no defines left over.
    ShaderProgramObject p{};
    // plain.frag has no LEVEL of its own, so it compiles only if an earlier define lingered;
    // failure here proves none did.
    EXPECT_FALSE(p.CREATE(nullptr, "d.vert", "", "plain.frag"));
}

TEST_F(ShaderTest, CompileErrorIsReportedAndCreationFails)
{
    gltest::setSource("bad.vert", kVert);
    // oops is undeclared, so the pixel stage fails to compile; the driver's log text is expected
    // to name it.
    gltest::setSource("bad.frag", "#version 120\nvoid main() { gl_FragColor = oops; }\n");
    ShaderProgramObject prog{};
    EXPECT_FALSE(prog.CREATE(nullptr, "bad.vert", "", "bad.frag"));
    EXPECT_TRUE(logHas(" - unable to compile pixel shader."));
    EXPECT_TRUE(logMentions("   - log len: "));
    EXPECT_TRUE(logMentions("oops"));
    // A failed creation leaves every handle at zero, not half-built objects.
    EXPECT_EQ(prog.ID, 0u);
    EXPECT_EQ(prog.VS, 0u);
    EXPECT_EQ(prog.FS, 0u);
}

TEST_F(ShaderTest, LinkErrorIsReported)
{
    // Each stage compiles alone, but the varying v is vec3 on one side and vec4 on the other, so
    // only the link step fails.
    gltest::setSource("a.vert",
                      "#version 120\nvarying vec3 v;\nvoid main() { v = vec3(1.0); gl_Position = gl_Vertex; }\n");
    gltest::setSource("a.frag", "#version 120\nvarying vec4 v;\nvoid main() { gl_FragColor = v; }\n");
    ShaderProgramObject prog{};
    EXPECT_FALSE(prog.CREATE(nullptr, "a.vert", "", "a.frag"));
    EXPECT_TRUE(logHas(" - unable to link shader program."));
}

TEST_F(ShaderTest, MissingSourceIsFatalWithItsName)
{
    gltest::setSource("ok.vert", kVert);
    ShaderProgramObject prog{};
    EXPECT_FALSE(prog.CREATE(nullptr, "ok.vert", "", "nothere.frag"));
    EXPECT_EQ(gltest::fatalTexts(), std::vector<std::string>{"Unable to open nothere.frag"});
}

TEST_F(ShaderTest, SourceSizeLimit)
{
    // The limit falls between 65535 bytes, which builds, and 65536 bytes, which is refused with a
    // log line naming the file.
    struct Case {
        size_t size;
        bool builds;
    } cases[] = {{65535, true}, {65536, false}};
    for (const Case &c : cases) {
        std::string text = kFrag;
        text += "//";
        // kFrag plus "//" plus the x padding plus the newline adds up to exactly c.size, and the
        // padding sits in a comment so the source still compiles.
        text.append(c.size - text.size() - 1, 'x');
        text += "\n";
        ASSERT_EQ(text.size(), c.size);
        // Clears reports so the log check of the second case does not see lines left by the first.
        gltest::clearReports();
        gltest::setSource("big.vert", kVert);
        gltest::setSource("big.frag", text);
        ShaderProgramObject prog{};
        EXPECT_EQ(prog.CREATE(nullptr, "big.vert", "", "big.frag"), c.builds) << c.size;
        EXPECT_EQ(logMentions("shader source too large: big.frag"), !c.builds) << c.size;
        prog.DESTROY();
    }
}

TEST_F(ShaderTest, UniformNotInProgramStopsWithItsName)
{
    gltest::setSource("u.vert", kVert);
    gltest::setSource("u.frag", "#version 120\nuniform float used;\nvoid main() { gl_FragColor = vec4(used); }\n");
    ShaderProgramObject prog{};
    ASSERT_TRUE(prog.CREATE(nullptr, "u.vert", "", "u.frag"));
    prog.BIND();
    // A found uniform returns its location, which is 0 or more; a missing one returns a negative
    // value and reports "<name> location not found" as fatal.
    EXPECT_GE(prog.SETUNIFORM1F("used", 1), 0);
    EXPECT_EQ(gltest::fatalTexts().size(), 0u);
    EXPECT_LT(prog.SETUNIFORM1F("unused", 1), 0);
    EXPECT_EQ(gltest::fatalTexts(), std::vector<std::string>{"unused location not found"});
    prog.UNBIND();
    prog.DESTROY();
}

// Without a reader of its own the loader goes through the file layer (plain files of the
// working directory here).
TEST_F(ShaderTest, DefaultReaderUsesTheFileLayer)
{
    {
        FILE *f = std::fopen("layer_test.frag", "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(kFrag, f);
        std::fclose(f);
        f = std::fopen("layer_test.vert", "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(kVert, f);
        std::fclose(f);
    }
    // The default reader is switched off again before the fatal check, so later tests go back to
    // the harness sources.
    gltest::useDefaultReader(true);
    ShaderProgramObject prog{};
    EXPECT_TRUE(prog.CREATE(nullptr, "layer_test.vert", "", "layer_test.frag"));
    prog.DESTROY();
    EXPECT_FALSE(prog.CREATE(nullptr, "layer_test.vert", "", "layer_missing.frag"));
    gltest::useDefaultReader(false);
    EXPECT_EQ(gltest::fatalTexts(), std::vector<std::string>{"Unable to open layer_missing.frag"});
    std::remove("layer_test.frag");
    std::remove("layer_test.vert");
}

// Reloading keeps the object and the values set at creation; a source that does not build leaves the
// old program drawing and says where it failed; a value the new source drops is not fatal.
TEST_F(ShaderTest, ReloadReplacesTheProgramOrKeepsTheLastGoodOne)
{
    // Tracking is on only for this test; the tracked count goes from 1 after CREATE back to 0
    // after DESTROY.
    gfxShaderTrack(true);
    gltest::setSource("r.vert", kVert);
    gltest::setSource("r.frag", "#version 120\nuniform float uLevel;\nvoid main() { gl_FragColor = vec4(uLevel); }\n");
    ShaderProgramObject p{};
    ASSERT_TRUE(p.CREATE(nullptr, "r.vert", "", "r.frag"));
    EXPECT_EQ(gfxShaderTracked(), 1);
    p.BIND();
    p.SETUNIFORM1F("uLevel", 0.5f);  // once, as effects set their constants
    p.UNBIND();
    char why[256];
    // A name that no tracked program uses makes reload return 0: nothing reloaded, nothing failed.
    EXPECT_EQ(gfxShaderReload("other.frag", why, sizeof why), 0);

    struct Case {
        const char *what, *source;
        int result, red;  // red of the picture drawn after the reload
        const char *why;
    };
    const Case cases[] = {
        {"good edit keeps the value set at creation",
         "#version 120\nuniform float uLevel;\nvoid main() { gl_FragColor = vec4(uLevel, 0.0, 0.0, 1.0); }\n", 1, 128,
         ""},
        {"broken edit keeps the last good program", "#version 120\nuniform float uLevel;\n\nvoid main() { oops; }\n",
         -1, 128, "r.frag:4: "},
        {"uniform dropped", "#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n", 1, 255, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t before = p.ID;
        gltest::setSource("r.frag", c.source);
        EXPECT_EQ(gfxShaderReload("r.frag", why, sizeof why), c.result);
        // rfind(prefix, 0) == 0 checks that why starts with the expected prefix; an empty prefix
        // always matches.
        EXPECT_EQ(std::string(why).rfind(c.why, 0), 0u) << why;
        // The program ID changes only when the reload succeeded; a failed one keeps the old
        // program, so it still draws red 128.
        EXPECT_EQ(p.ID != before, c.result > 0);
        p.BIND();
        p.SETUNIFORM1F("uLevel", 0.5f);
        p.UNBIND();
        // In the dropped-uniform case the new source writes plain white, 255, and setting uLevel
        // beforehand adds no fatal report, as the final check shows.
        drawQuad(p);
        EXPECT_NEAR(gltest::pixel(2, 2).r, c.red, 1);
    }
    gltest::hideSource("r.frag");
    // A hidden source makes reload fail with -1 without a fatal report, and the old program stays
    // in place until DESTROY.
    EXPECT_EQ(gfxShaderReload("r.frag", why, sizeof why), -1) << "a missing source is not fatal";
    EXPECT_EQ(gltest::fatalTexts(), std::vector<std::string>{});
    p.DESTROY();
    EXPECT_EQ(gfxShaderTracked(), 0);
    gfxShaderTrack(false);
}
