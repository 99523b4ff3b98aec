/*
 * Log lines with a tag in front, indented by a shared level that MLOGLEVELINC and MLOGLEVELDEC
 * move two spaces at a time.
 */
#include "gfx/mlog.h"

#include "gfx/gfxio.h"

namespace {
int16_t LEVEL = 0;
}

void MLOGLEVELINC()
{
    LEVEL += 2;
}

void MLOGLEVELDEC()
{
    LEVEL -= 2;
}

std::string FILL(char C, int LENGTH)
{
    // A level driven below zero gives no indent rather than an invalid length.
    return LENGTH > 0 ? std::string(static_cast<size_t>(LENGTH), C) : std::string();
}

void MLOGINFO(const std::string &STR)
{
    gfxLog("[ModernOpenGL] " + FILL(' ', LEVEL) + STR);
}

void MLOGERROR(const std::string &STR)
{
    gfxLog("[ModernOpenGL - Error] " + FILL(' ', LEVEL) + STR);
}

std::string MINTTOSTR(int16_t INT)
{
    return std::to_string(INT);
}

std::string MBOOLTOSTR(bool BOOL)
{
    return BOOL ? "true" : "false";
}

std::string MCONSTTOSTR(int32_t INT)
{
    // Only the low 16 bits count: 0x10001406 names GL_FLOAT, and an unlisted value prints signed,
    // so 0x9000 gives -28672.
    int16_t low = static_cast<int16_t>(static_cast<uint16_t>(INT & 0xFFFF));
    switch (static_cast<uint16_t>(low)) {
    case 0x1401: return "GL_UNSIGNED_BYTE";
    case 0x1406: return "GL_FLOAT";
    case 0x1908: return "GL_RGBA";
    case 0x8058: return "GL_RGBA8";
    case 0x1902: return "GL_DEPTH_COMPONENT";
    case 0x81A6: return "GL_DEPTH_COMPONENT24";
    default: return MINTTOSTR(low);
    }
}
