// Loading an overlay file: the parsed layers get their textures from the cache, the frame-buffer
// table or nowhere, by name.
#include <cstdio>
#include <cstring>

#include "base/file.h"
#include "base/log.h"
#include "gl/gl.h"
#include "ife/ife.h"
#include "tm/txman.h"

// The single module state that every loader here reads and writes.
IFE_STATE IFE;

void IFE_Reset(void)
{
    IFE = IFE_STATE{};
}

static ife_fail_t fail_cb;

void IFE_SETFAIL(ife_fail_t cb)
{
    fail_cb = cb;
}

// At most 255 characters of the name are kept, so the text fits in 300 bytes. The callback runs
// before -1 is returned.
static int refuse(const char *FILENAME)
{
    char text[300];
    snprintf(text, sizeof text, "Unable to open %.255s", FILENAME);
    SYS_DbgPrintf(1, "[ife] %s\n", text);
    if (fail_cb)
        fail_cb(text);
    return -1;
}

// Only the exact names "BUF0.JPG" to "BUF7.JPG" map to the buffer table; for example, "BUF3.JPG"
// gives IFE_BUFFERS[3]. "BUF8.JPG" and "BUF3.jpg" get 0. Cache names are joined to TEXTUREPATH
// with a slash.
static int32_t resolve(const char *name, const char *TEXTUREPATH)
{
    if (!IFE_CACHENAME(name)) {
        if (!strncmp(name, "BUF", 3) && name[3] >= '0' && name[3] <= '7' && !strcmp(name + 4, ".JPG"))
            return int32_t(IFE.IFE_BUFFERS[name[3] - '0']);
        return 0;  // flat colour; no scene engine for "RT" and "GLOW"
    }
    char path[520];
    if (TEXTUREPATH && TEXTUREPATH[0])
        snprintf(path, sizeof path, "%s/%s", TEXTUREPATH, name);
    else
        snprintf(path, sizeof path, "%s", name);
    // If the cache does not load the file, tex is 0 and the layer is drawn without a texture.
    unsigned tex = TXMAN_LOAD(path, MIPMAP_LINEAR);
    // The layer's own texture, not whichever was bound last, gets the edge clamp.
    if (tex) {
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return int32_t(tex);
}

int IFE_LOAD(ife_interface &SCENE, const char *FILENAME, const char *TEXTUREPATH)
{
    if (!FILENAME)
        FILENAME = "";
    SYS_DbgPrintf(1, "[ife] load: %s\n", FILENAME);
    // SCENE is released before the file is tried, so a failed load leaves it empty.
    IFE_FREE(SCENE);
    SYS_FILE_P f = SYS_FileOpen(FILENAME, SYS_FILE_TEXT);
    if (!f)
        return refuse(FILENAME);
    ife_error err{};
    int rc = IFE_PARSE(&SCENE, f, &err);
    SYS_FileClose(f);
    if (rc) {
        SYS_DbgPrintf(1, "[ife] %s:%d: %s\n", FILENAME, err.line, err.reason);
        return refuse(FILENAME);
    }
    // Here a picture that fails to load just leaves TEXTURE at 0, while IFE_RELOAD treats the same
    // case as an error.
    for (int i = 0; i < SCENE.NUMOFLAYERS; i++)
        SCENE.LAYERS[i].TEXTURE = resolve(SCENE.LAYERS[i].TEXTURENAME, TEXTUREPATH);
    return 0;
}

void IFE_FREE(ife_interface &SCENE)
{
    // The LAYERS test covers a scene whose count is set but whose array was never allocated.
    for (int i = 0; i < SCENE.NUMOFLAYERS && SCENE.LAYERS; i++) {
        ife_layer &l = SCENE.LAYERS[i];
        // Buffer textures belong to whoever made them.
        if (l.TEXTURE && IFE_CACHENAME(l.TEXTURENAME))
            TXMAN_UNLOAD(unsigned(l.TEXTURE));
        l.TEXTURE = 0;
    }
    IFE_RELEASE(&SCENE);
}

int IFE_RELOAD(ife_interface &SCENE, const char *FILENAME, const char *TEXTUREPATH, ife_error *ERR)
{
    ife_error err{};
    ife_interface fresh{};
    SYS_FILE_P f = FILENAME ? SYS_FileOpen(FILENAME, SYS_FILE_TEXT) : nullptr;
    if (!f)
        snprintf(err.reason, sizeof err.reason, "cannot be opened");
    int rc = f ? IFE_PARSE(&fresh, f, &err) : -1;
    SYS_FileClose(f);
    // The rc test in the loop condition stops resolving at the first picture that fails.
    for (int i = 0; rc == 0 && i < fresh.NUMOFLAYERS; i++) {
        ife_layer &l = fresh.LAYERS[i];
        l.TEXTURE = resolve(l.TEXTURENAME, TEXTUREPATH);
        if (!l.TEXTURE && IFE_CACHENAME(l.TEXTURENAME)) {
            err.line = 0;
            snprintf(err.reason, sizeof err.reason, "picture %.60s does not load", l.TEXTURENAME);
            rc = -1;
        }
    }
    if (rc) {
        IFE_FREE(fresh);  // gives back the textures taken so far
        if (ERR)
            *ERR = err;
        return -1;
    }
    // The old scene is freed only after the new one is fully built. The struct copy hands fresh's
    // arrays and textures over to SCENE.
    IFE_FREE(SCENE);
    SCENE = fresh;
    return 0;
}
