#pragma once
// What the effect objects take from the rest of the program: log lines, the fatal message box,
// whole source files and shared textures. Each is a replaceable hook so the show wires in its
// own services and tests wire in fakes.
#include <cstdint>
#include <string>
#include <vector>

// Optional list of progress lines an effect appends to while it is created.
struct GfxTrace {
    std::vector<std::string> lines;
};

enum GfxReadResult { GFX_READ_OK = 0, GFX_READ_MISSING = -1, GFX_READ_FAILED = -2 };

struct GfxHooks {
    void (*log)(const char *line);
    // Shows TEXT as a fatal error; the show's version does not return.
    void (*fatal)(const char *text);
    // Reads the whole file NAME into TEXT; returns a GfxReadResult.
    int (*readFile)(const char *name, std::string *text);
    // Shared texture of FILE with the given filter kind; 0 when there is none.
    uint32_t (*textureLoad)(const char *file, int kind);
    // Size of a texture file loaded before; false when the cache does not know it.
    bool (*textureSize)(const char *file, int32_t *width, int32_t *height);
};

// Replaces the hooks; null members fall back to the defaults: the framework log, a message box and
// exit(1) on fatal, the file layer for sources, the texture cache for textures. The show puts in
// its own log, fatal message box and whole-file reader at start-up.
void gfxSetHooks(const GfxHooks &hooks);

void gfxLog(const std::string &line);
void gfxFatal(const std::string &text);
int gfxReadFile(const char *name, std::string *text);
uint32_t gfxTextureLoad(const char *file, int kind);
bool gfxTextureSize(const char *file, int32_t *width, int32_t *height);
