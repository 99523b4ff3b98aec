/*
 * Implements the effect-test harness on top of a real window: shader sources, hidden names, a fake
 * texture cache and report logs live in file-scope containers that the graphics layer reaches
 * through the hook functions installed by open. A test registers sources and images, runs an
 * effect, then inspects the logged lines, requested texture names and read-back pixels. Textures
 * for registered images are created on the first load request and kept until forgetImage. GfxTest
 * opens the window once per program, resets reports and GL state before each test, and clears
 * sources and checks for GL errors after it.
 */
#include "gl_harness.h"

#include "gl_window.h"

#include "gfx/gfxio.h"
#include "gfx/glapi.h"

#include <algorithm>
#include <map>

namespace {

// winW doubles as the opened flag: open returns true at once while it is positive, and close sets
// it back to 0.
int winW = 0, winH = 0;

std::map<std::string, std::string> sources;
std::vector<std::string> hidden;
// An id of 0 means no GL texture yet; hookTextureLoad creates it on the first request and
// forgetImage deletes it.
struct Image {
    int w, h;
    std::vector<uint8_t> rgba;
    uint32_t id;
};
std::map<std::string, Image> images;
// Every name requested through hookTextureLoad, known or not, in call order with repeats, until
// clearReports.
std::vector<std::string> loaded;
std::vector<std::string> logs;
std::vector<std::string> fatals;

void hookLog(const char *line)
{
    logs.push_back(line);
}

void hookFatal(const char *text)
{
    fatals.push_back(text);
}

int hookRead(const char *name, std::string *text)
{
    // The hidden list is checked first, so hideSource wins even over a source registered with
    // setSource; anything else falls through to the shader folder.
    if (std::find(hidden.begin(), hidden.end(), name) != hidden.end())
        return GFX_READ_MISSING;
    auto it = sources.find(name);
    if (it != sources.end()) {
        *text = it->second;
        return GFX_READ_OK;
    }
    return glwin::readShader(name, text);
}

// The second argument is ignored. An unknown name is still recorded in loaded before 0 is
// returned.
uint32_t hookTextureLoad(const char *file, int)
{
    loaded.push_back(file);
    auto it = images.find(file);
    if (it == images.end())
        return 0;
    Image &im = it->second;
    // Created once with nearest filtering so sampled texels equal the stored bytes; the binding is
    // left at 0 afterwards.
    if (im.id == 0) {
        GLuint id = 0;
        glGenTextures(1, &id);
        im.id = id;
        gltest::upload(id, im.w, im.h, im.rgba);
        glBindTexture(GL_TEXTURE_2D, id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    return im.id;
}

// Sizes come from the registered image, not from GL, so this works before any texture has been
// created.
bool hookTextureSize(const char *file, int32_t *w, int32_t *h)
{
    auto it = images.find(file);
    if (it == images.end())
        return false;
    *w = it->second.w;
    *h = it->second.h;
    return true;
}

}  // namespace

namespace gltest {

bool open(int w, int h)
{
    // Hooks are installed only on the first successful open; a later call with another size
    // returns true and keeps the first size.
    if (winW > 0)
        return true;
    if (!glwin::open(w, h))
        return false;
    winW = w;
    winH = h;
    GfxHooks hooks = {hookLog, hookFatal, hookRead, hookTextureLoad, hookTextureSize};
    gfxSetHooks(hooks);
    return true;
}

void close()
{
    glwin::close();
    winW = winH = 0;
}

int width()
{
    return winW;
}

int height()
{
    return winH;
}

void useDefaultReader(bool on)
{
    // The whole hook set is rebuilt, so the other hooks stay the same; only the read hook becomes
    // null when on.
    GfxHooks hooks = {hookLog, hookFatal, on ? nullptr : hookRead, hookTextureLoad, hookTextureSize};
    gfxSetHooks(hooks);
}

void setSource(const std::string &name, const std::string &text)
{
    sources[name] = text;
}

void hideSource(const std::string &name)
{
    hidden.push_back(name);
}

void clearSources()
{
    sources.clear();
    hidden.clear();
}

void setImage(const std::string &name, int w, int h, const std::vector<uint8_t> &rgba)
{
    // The pixels are copied and id is reset to 0, so the next load request uploads the new pixels
    // into a fresh texture.
    images[name] = Image{w, h, rgba, 0};
}

void setSolidImage(const std::string &name, int w, int h, Rgba c)
{
    std::vector<uint8_t> px;
    for (int i = 0; i < w * h; i++) {
        // Rgba channels are ints and the cast keeps only the low 8 bits, e.g. 256 becomes 0.
        px.push_back(static_cast<uint8_t>(c.r));
        px.push_back(static_cast<uint8_t>(c.g));
        px.push_back(static_cast<uint8_t>(c.b));
        px.push_back(static_cast<uint8_t>(c.a));
    }
    setImage(name, w, h, px);
}

void forgetImage(const std::string &name)
{
    auto it = images.find(name);
    if (it == images.end())
        return;
    GLuint id = it->second.id;
    if (id != 0)
        glDeleteTextures(1, &id);
    images.erase(it);
}

std::vector<std::string> loadedNames()
{
    // Returns a copy, which survives a later clearReports; logLines and fatalTexts return
    // references that do not.
    return loaded;
}

const std::vector<std::string> &logLines()
{
    return logs;
}

const std::vector<std::string> &fatalTexts()
{
    return fatals;
}

void clearReports()
{
    logs.clear();
    fatals.clear();
    loaded.clear();
}

Rgba pixel(int x, int y)
{
    // Reads the current read framebuffer, with y counted from the bottom row as GL does.
    return readRect(x, y, 1, 1)[0];
}

std::vector<Rgba> readRect(int x, int y, int w, int h)
{
    std::vector<uint8_t> buf(static_cast<size_t>(w) * h * 4);
    // Pack alignment 1 keeps rows w * 4 bytes long with no padding, matching the buffer size.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, buf.data());
    std::vector<Rgba> out;
    for (size_t i = 0; i + 3 < buf.size(); i += 4)
        out.push_back(Rgba{buf[i], buf[i + 1], buf[i + 2], buf[i + 3]});
    return out;
}

Rgba texel(uint32_t texture, int texWidth, int texHeight, int x, int y)
{
    // Reads back the whole texture on every call; y counts from the bottom row.
    return texels(texture, texWidth, texHeight)[static_cast<size_t>(y) * texWidth + x];
}

std::vector<Rgba> texels(uint32_t texture, int texWidth, int texHeight)
{
    // The buffer is sized from the given dimensions, so they must be at least level 0's real size.
    std::vector<uint8_t> buf(static_cast<size_t>(texWidth) * texHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, buf.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    std::vector<Rgba> out;
    for (size_t i = 0; i + 3 < buf.size(); i += 4)
        out.push_back(Rgba{buf[i], buf[i + 1], buf[i + 2], buf[i + 3]});
    return out;
}

void upload(uint32_t texture, int w, int h, const std::vector<uint8_t> &rgba)
{
    // Unpack alignment 1 so tightly packed rows of w * 4 bytes are read correctly; rgba must hold
    // w * h * 4 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace gltest

void GfxTest::SetUpTestSuite()
{
    ASSERT_TRUE(gltest::open(320, 240)) << "no GL window (is DISPLAY set?)";
}

void GfxTest::SetUp()
{
    ASSERT_TRUE(gltest::width() > 0);
    gltest::clearReports();
    // Every test starts drawing into the window's framebuffer over the full viewport with identity
    // matrices, no blending, depth or alpha test, unit 0 active, and a transparent black clear.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glViewport(0, 0, gltest::width(), gltest::height());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GfxTest::TearDown()
{
    // Sources and hidden names are reset per test; images stay registered, and reports are cleared
    // in SetUp instead.
    gltest::clearSources();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
