#include "gfx/gfxio.h"

#include "base/log.h"
#include "base/msgbox.h"

#include <cstdio>
#include <cstdlib>

namespace {

void defaultLog(const char *line)
{
    SYS_DbgPrintfEx(SYS_LVL_INFO, "%s\n", line);
}

void defaultFatal(const char *text)
{
    SYS_DbgPrintfEx(SYS_LVL_ERROR, "%s\n", text);
    SYS_MessageBox(text, "Error!");
    std::exit(1);
}

int defaultReadFile(const char *name, std::string *text)
{
    FILE *f = std::fopen(name, "rb");
    if (!f)
        return GFX_READ_MISSING;
    text->clear();
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text->append(buf, n);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    return failed ? GFX_READ_FAILED : GFX_READ_OK;
}

uint32_t noTexture(const char *, int)
{
    return 0;
}

bool noSize(const char *, int32_t *, int32_t *)
{
    return false;
}

const GfxHooks kDefaults = {defaultLog, defaultFatal, defaultReadFile, noTexture, noSize};
GfxHooks hooks = kDefaults;

} // namespace

void gfxSetHooks(const GfxHooks &h)
{
    hooks.log = h.log ? h.log : kDefaults.log;
    hooks.fatal = h.fatal ? h.fatal : kDefaults.fatal;
    hooks.readFile = h.readFile ? h.readFile : kDefaults.readFile;
    hooks.textureLoad = h.textureLoad ? h.textureLoad : kDefaults.textureLoad;
    hooks.textureSize = h.textureSize ? h.textureSize : kDefaults.textureSize;
}

void gfxLog(const std::string &line)
{
    hooks.log(line.c_str());
}

void gfxFatal(const std::string &text)
{
    hooks.fatal(text.c_str());
}

int gfxReadFile(const char *name, std::string *text)
{
    return hooks.readFile(name, text);
}

uint32_t gfxTextureLoad(const char *file, int kind)
{
    return hooks.textureLoad(file, kind);
}

bool gfxTextureSize(const char *file, int32_t *width, int32_t *height)
{
    return hooks.textureSize(file, width, height);
}
