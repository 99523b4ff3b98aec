/*
 * Routes the effect objects' logging, fatal errors, source reads and texture-cache calls through a
 * table of function pointers. The table starts with defaults built on the framework's file, log,
 * message-box and texture-manager layers. gfxSetHooks replaces entries, and each gfx wrapper below
 * calls through the current table.
 */
#include "gfx/gfxio.h"

#include "base/file.h"
#include "base/log.h"
#include "base/mem.h"
#include "base/msgbox.h"

#include <cstdio>
#include <cstdlib>

#include "tm/txman.h"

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

// Through the file layer: a plain file beside the program first, then the packs.
int defaultReadFile(const char *name, std::string *text)
{
    // Any nonzero existence result counts as missing, so callers can tell an absent file from one
    // that fails to open or read.
    if (SYS_FileExist(name) != 0)
        return GFX_READ_MISSING;
    SYS_FILE_P f = SYS_FileOpen(name, 0);
    if (!f)
        return GFX_READ_FAILED;
    int size = 0;
    char *block = static_cast<char *>(SYS_FileReadAll(f, &size, name));
    // A short or failed read would hand the compiler a truncated or garbage source.
    if (!block)
        return GFX_READ_FAILED;
    // The block is copied into TEXT before it is freed, so the returned string does not depend on
    // the file layer's buffer.
    text->assign(block, size_t(size));
    SYS_MemFree(&block);
    return GFX_READ_OK;
}

uint32_t cacheLoad(const char *file, int kind)
{
    return TXMAN_LOAD(file, kind);
}

bool cacheSize(const char *file, int32_t *width, int32_t *height)
{
    int w = 0, h = 0;
    if (!TXMAN_SIZE(file, w, h))
        return false;
    *width = w;
    *height = h;
    return true;
}

const GfxHooks kDefaults = {defaultLog, defaultFatal, defaultReadFile, cacheLoad, cacheSize};
GfxHooks hooks = kDefaults;

}  // namespace

void gfxSetHooks(const GfxHooks &h)
{
    // Each hook is replaced on its own. A table with only log set keeps the other four defaults,
    // and a null member brings back its default instead of storing a null pointer.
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
