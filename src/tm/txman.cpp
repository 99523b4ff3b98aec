// Texture cache: slots keyed by file name and filter kind, uploads through the GL loader.
#include "tm/txman.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/file_save.h"
#include "base/log.h"
#include "base/msgbox.h"
#include "gl/gl.h"
#include "gl/gl_load.h"
#include "gl/glu.h"
#include "tm/glfmt.h"

// One fixed table of MAXTEXTURES + 1 slots, indices 0 to MAXTEXTURES. As a static it starts zeroed
// with EMPTY false, so TXMAN_INIT must run before the first load or findFree finds no slot.
static TXNODE TEXTURES[MAXTEXTURES + 1];
// Stays null until TXMAN_SETFAIL installs a callback.
static txman_fail_t fail_cb;

static void LOG(const std::string &s)
{
    SYS_DbgPrintf(1, "%s\n", s.c_str());
}

static void resetSlot(TXNODE &n)
{
    // Value-initialising clears every field, including UPLOADED, REQS and TEXTURE, before the
    // free-slot defaults are set.
    n = TXNODE{};
    strcpy(n.NAME, "empty");
    n.EMPTY = true;
    n.TEXTTYPE = MIPMAP_LINEAR;
}

static bool inUse(const TXNODE &n)
{
    // A slot reserved by TXMAN_LOAD but not yet uploaded does not count, so lookups, unloads and
    // reloads skip it.
    return !n.EMPTY && n.UPLOADED;
}

void TXMAN_INIT(void)
{
    for (TXNODE &n : TEXTURES)
        resetSlot(n);
}

void TXMAN_SETFAIL(txman_fail_t cb)
{
    fail_cb = cb;
}

const TXNODE *TXMAN_SLOT(int i)
{
    // Gives null for an index outside 0 to MAXTEXTURES.
    return (i >= 0 && i <= MAXTEXTURES) ? &TEXTURES[i] : nullptr;
}

static void fail(const std::string &text)
{
    // An installed callback replaces both the message box and the log line.
    if (fail_cb) {
        fail_cb(text.c_str());
        return;
    }
    SYS_MessageBox(text.c_str(), "Error!");
    LOG(text);
}

static void passDxtFlags(void)
{
    // Hands the GL flags for the three DXT formats to the image loader; each path here that calls
    // txLoad does this first.
    txOptions(TXDXT1, GLHAVEDXT1);
    txOptions(TXDXT3, GLHAVEDXT3);
    txOptions(TXDXT5, GLHAVEDXT5);
}

static int atLeast1(int v)
{
    return v < 1 ? 1 : v;
}

// Width and height halve per level and are clamped to 1 before use, so a three-level 8x2 image
// sends 8x2, 4x1 and 2x1. At most TX_MAXLEVELS levels go out, and all of them are skipped when the
// compressed entry point is missing.
static void uploadCompressed(PXBITMAP smp)
{
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_FALSE);
    int w = smp->width, h = smp->height;
    for (int i = 0; i < smp->mipmap && i < TX_MAXLEVELS; i++, w /= 2, h /= 2) {
        w = atLeast1(w), h = atLeast1(h);
        if (glCompressedTexImage2DARB)
            glCompressedTexImage2DARB(GL_TEXTURE_2D, i, GLenum(smp->subtype), w, h, 0, GLsizei(smp->imagesize[i]),
                                      smp->image[i]);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, smp->mipmap - 1);
}

static void uploadPixels(PXBITMAP smp, int TYP)
{
    const int c = smp->bpp / 8;
    // The format comes from the byte count alone, so 24 bits uploads as GL_RGB and 32 bits as
    // GL_RGBA. A depth that is not whole bytes leaves the bound texture without an image.
    const GLenum fmt = smp->bpp % 8 ? 0 : tmFormatForBytes(c);
    if (!fmt) {
        LOG("   - unsupported pixel layout, texture left empty");
        return;
    }
    if (smp->mipmap > 1) {
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_FALSE);
        int w = smp->width, h = smp->height, sent = 0;
        // Stops at the first missing or short level. MAX_LEVEL then covers only the levels sent,
        // and it stays 0 when no level was sent.
        for (int i = 0; i < smp->mipmap && i < TX_MAXLEVELS; i++, w /= 2, h /= 2) {
            w = atLeast1(w), h = atLeast1(h);
            if (!smp->image[i] || smp->imagesize[i] < uint64_t(w) * uint64_t(h) * uint64_t(c))
                break;
            glTexImage2D(GL_TEXTURE_2D, i, c, w, h, 0, fmt, GL_UNSIGNED_BYTE, smp->image[i]);
            sent++;
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, sent > 0 ? sent - 1 : 0);
        return;
    }
    // A short single-level image sends nothing and leaves the texture empty. Otherwise TYP chooses
    // between a chain built by GLU and level 0 alone.
    if (!smp->image[0] || smp->imagesize[0] < uint64_t(smp->width) * uint64_t(smp->height) * uint64_t(c))
        return;
    if (TYP == MIPMAP)
        gluBuild2DMipmaps(GL_TEXTURE_2D, c, smp->width, smp->height, fmt, GL_UNSIGNED_BYTE, smp->image[0]);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, c, smp->width, smp->height, 0, fmt, GL_UNSIGNED_BYTE, smp->image[0]);
}

void TXMAN_UPLOAD(PXBITMAP SMP, int TYP)
{
    // Uploads into whatever texture is bound to GL_TEXTURE_2D, so the caller must bind first. A
    // null bitmap changes nothing.
    if (!SMP)
        return;
    // rows are packed; the GL default of 4-byte rows would read past odd-width images
    GLint align = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &align);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (SMP->type == TXCOMPRESSED)
        uploadCompressed(SMP);
    else
        uploadPixels(SMP, TYP);
    glPixelStorei(GL_UNPACK_ALIGNMENT, align);
}

// Filters and upload by filter kind; other kinds leave the texture without an image.
static void filterAndUpload(PXBITMAP bmp, int kind)
{
    static const GLint mag[4] = {GL_NEAREST, GL_LINEAR, GL_NEAREST, GL_LINEAR};
    static const GLint min[4] = {GL_NEAREST, GL_LINEAR, GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};
    // Kinds 0 and 1 upload as NORMAL and kinds 2 and 3 as MIPMAP. A kind outside 0 to 3 returns
    // before any filter is set.
    if (kind < NEAREST || kind > MIPMAP_LINEAR)
        return;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag[kind]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min[kind]);
    TXMAN_UPLOAD(bmp, kind <= LINEAR ? NORMAL : MIPMAP);
}

// Drops leading levels of a mip-mapped or compressed image until the base fits.
static void dropLevels(PXBITMAP bmp, int max)
{
    // Stops as soon as the base fits or txDropLevel returns nonzero, so an image that runs out of
    // levels stays larger than the limit.
    while ((bmp->width > max || bmp->height > max) && txDropLevel(bmp) == 0) {}
}

static void clampToMax(const char *FILENAME, PXBITMAP bmp)
{
    int max = GLTEXTUREMAXSIZE;
    // A limit of 0 or less means no clamping. Each side is capped on its own, so with a limit of
    // 2048 a plain 4096x512 image is scaled to 2048x512 and its aspect changes.
    if (max <= 0 || (bmp->width <= max && bmp->height <= max))
        return;
    LOG(std::string(" - scaling down ") + FILENAME);
    int ow = bmp->width, oh = bmp->height;
    if (bmp->mipmap > 1 || bmp->type == TXCOMPRESSED)
        dropLevels(bmp, max);
    else
        txScale(bmp, ow > max ? max : ow, oh > max ? max : oh);
    LOG("   - " + std::to_string(ow) + "x" + std::to_string(oh) + " -> " + std::to_string(bmp->width) + "x" +
        std::to_string(bmp->height));
}

static int findFree(void)
{
    // Returns the first free slot counting from index 0, or -1 when every slot is taken.
    for (int i = 0; i <= MAXTEXTURES; i++)
        if (TEXTURES[i].EMPTY)
            return i;
    return -1;
}

unsigned TXMAN_LOAD(const char *FILENAME, int TEXTURETYPE)
{
    passDxtFlags();
    if (!FILENAME)
        FILENAME = "";
    unsigned found = 0;
    // A hit needs the same file name and the same filter kind, so one file loaded with two kinds
    // takes two slots and two GL textures. The loop does not stop at a match: every matching slot
    // has its count raised, and the last one's texture is returned.
    for (TXNODE &n : TEXTURES)
        if (inUse(n) && n.TEXTTYPE == TEXTURETYPE && strcmp(n.NAME, FILENAME) == 0) {
            n.REQS++;
            found = n.TEXTURE;
        }
    // glGenTextures never hands out 0, so a return of 0 can stand for failure.
    if (found)
        return found;

    std::string failure = std::string("Error occoured ! Texture Loader Error. ( ") + FILENAME + " )";
    int slot = findFree();
    if (slot < 0) {  // every slot in use: as if the file could not be loaded
        fail(failure);
        return 0;
    }
    // The slot is claimed before decoding and is put back to its free state if decoding fails.
    TXNODE &n = TEXTURES[slot];
    snprintf(n.NAME, sizeof n.NAME, "%s", FILENAME);
    n.EMPTY = false;
    n.TEXTTYPE = TEXTURETYPE;
    n.REQS = 1;
    PXBITMAP bmp = txLoad(FILENAME);
    if (!bmp) {
        resetSlot(n);
        fail(failure);
        return 0;
    }
    // Clamping comes before the upload so that WIDTH and HEIGHT record the size actually sent.
    clampToMax(FILENAME, bmp);
    GLuint tex = 0;
    glGenTextures(1, &tex);
    n.TEXTURE = tex;
    glBindTexture(GL_TEXTURE_2D, tex);
    n.DATATYPE = bmp->bpp;
    filterAndUpload(bmp, TEXTURETYPE);
    n.WIDTH = bmp->width;
    n.HEIGHT = bmp->height;
    n.UPLOADED = true;
    // The bitmap is released once uploaded, and the slot keeps only the GL texture and facts about
    // it, which is why the reloads read the file again.
    txFree(&bmp);
    return n.TEXTURE;
}

void TXMAN_UNLOAD(unsigned TEXTURE)
{
    for (TXNODE &n : TEXTURES) {
        if (!inUse(n) || n.TEXTURE != TEXTURE)
            continue;
        // When the count reaches 0, the texture is deleted and the slot is freed for reuse, but
        // its NAME stays until the slot is taken again. An unknown texture changes nothing.
        if (--n.REQS < 1) {
            GLuint t = n.TEXTURE;
            glDeleteTextures(1, &t);
            n.EMPTY = true;
            n.UPLOADED = false;
        }
    }
}

bool TXMAN_SIZE(const char *NAME, int &WIDTH, int &HEIGHT)
{
    // Matches by name only, whatever the slot's state or filter kind, and reports the first such
    // slot.
    for (const TXNODE &n : TEXTURES)
        if (NAME && strcmp(n.NAME, NAME) == 0) {
            WIDTH = n.WIDTH;
            HEIGHT = n.HEIGHT;
            return true;
        }
    return false;
}

int TXMAN_DATATYPE(unsigned TEXTURE)
{
    int r = 0;
    // Reports the bits per pixel of the in-use slot holding TEXTURE, or 0 when no slot holds it.
    for (const TXNODE &n : TEXTURES)
        if (inUse(n) && n.TEXTURE == TEXTURE)
            r = n.DATATYPE;
    return r;
}

void TXMAN_INFO(const char *FILENAME)
{
    if (!FILENAME)
        return;
    std::string text = "Orvelle texture management system\n \n";
    char tail[128];
    // Lists every slot not marked free, including slots reserved but not yet uploaded.
    for (const TXNODE &n : TEXTURES)
        if (!n.EMPTY) {
            snprintf(tail, sizeof tail, " OpenGL ref.:%u uploaded:%s type:%d reqs.:%d\n", n.TEXTURE,
                     n.UPLOADED ? "TRUE" : "FALSE", n.TEXTTYPE, n.REQS);
            text += n.NAME;  // whole, however long
            text += tail;
        }
    // A failed write is only logged.
    if (SYS_FileSave(FILENAME, text.data(), text.size()) != 0)
        SYS_DbgPrintf(1, "[txman] cannot write %s\n", SYS_FileSaveWhy());
}

void TXMAN_RELEASE_ALL(void)
{
    for (TXNODE &n : TEXTURES) {
        // Deletes the GL texture of each in-use slot whatever its count, then frees every slot.
        if (inUse(n)) {
            GLuint t = n.TEXTURE;
            glDeleteTextures(1, &t);
        }
        resetSlot(n);
    }
}

void TXMAN_RELOAD_ALL(void)
{
    passDxtFlags();
    for (TXNODE &n : TEXTURES) {
        if (!inUse(n))
            continue;
        // Each in-use slot is read again and gets a fresh GL name, so TEXTURE may change and
        // holders of the old value should look it up again.
        PXBITMAP bmp = txLoad(n.NAME);
        if (!bmp) {  // keep the slot as it is rather than upload nothing
            LOG("Error occoured ! Texture Loader Error. (NIL RETURN VALUE)");
            continue;
        }
        GLuint t = n.TEXTURE;
        glDeleteTextures(1, &t);
        glGenTextures(1, &t);
        n.TEXTURE = t;
        glBindTexture(GL_TEXTURE_2D, t);
        n.DATATYPE = bmp->bpp;
        filterAndUpload(bmp, n.TEXTTYPE);
        n.UPLOADED = true;
        txFree(&bmp);
    }
}

int TXMAN_RELOAD(const char *FILENAME)
{
    if (!FILENAME)
        return 0;
    passDxtFlags();
    int done = 0;
    for (TXNODE &n : TEXTURES) {
        if (!inUse(n) || strcmp(n.NAME, FILENAME) != 0)
            continue;
        PXBITMAP bmp = txLoad(FILENAME);  // per slot: the upload may change the bitmap
        if (!bmp) {
            LOG(std::string(" - cannot reload ") + FILENAME);
            return -1;
        }
        clampToMax(FILENAME, bmp);
        // Binds the slot's existing name, so the new image replaces the old one under the same
        // texture.
        glBindTexture(GL_TEXTURE_2D, n.TEXTURE);
        n.DATATYPE = bmp->bpp;
        filterAndUpload(bmp, n.TEXTTYPE);
        n.WIDTH = bmp->width;
        n.HEIGHT = bmp->height;
        txFree(&bmp);
        done++;
    }
    return done;
}
