#pragma once
// A real GL context for the effect tests: one window under the test X server, hooks that read
// the shipped shaders and serve in-memory textures, and pixel read-back helpers.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

struct Rgba {
    int r, g, b, a;
};

namespace gltest {

bool open(int width, int height);
void close();
int width();
int height();

// Shader sources registered here win over the shipped ones of the same name.
void setSource(const std::string &name, const std::string &text);
// A shipped shader the reader then reports missing.
void hideSource(const std::string &name);
void clearSources();
// Switches the loader to its own file-layer reader (true) or back to the test reader.
void useDefaultReader(bool on);

// Textures the fake cache hands out; LOAD of an unknown name gets 0.
void setImage(const std::string &name, int w, int h, const std::vector<uint8_t> &rgba);
void setSolidImage(const std::string &name, int w, int h, Rgba colour);
std::vector<std::string> loadedNames();
// The fake cache no longer knows NAME.
void forgetImage(const std::string &name);

// What the effects reported through the hooks since the last clear.
const std::vector<std::string> &logLines();
const std::vector<std::string> &fatalTexts();
void clearReports();

Rgba pixel(int x, int y);
std::vector<Rgba> readRect(int x, int y, int w, int h);
// Colour of texel (x, y) of a 2D texture (level 0, RGBA).
Rgba texel(uint32_t texture, int texWidth, int texHeight, int x, int y);
// Every texel of a 2D texture, rows bottom first.
std::vector<Rgba> texels(uint32_t texture, int texWidth, int texHeight);
void upload(uint32_t texture, int w, int h, const std::vector<uint8_t> &rgba);

}  // namespace gltest

// Opens the window once for the whole test program; each test starts with default GL state bits
// the effects rely on.
class GfxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;
};
