// Texture manager: nodes keyed by name in one list, each with its GL texture and its image.
#include "tm/tm.h"

#include <cstring>

#include "base/error.h"
#include "base/log.h"
#include "base/mem.h"
#include "base/switches.h"
#include "gl/gl.h"
#include "gl/glu.h"
#include "tm/glfmt.h"

// The only instance of the manager state; every function here reads and writes its node list and
// debug flag.
TM_State_t TM;

// Passes level 2 when the "debug-tm" switch is on and level 0 when it is off, so these lines
// follow the switch, while TM_ALWAYS logs at the info level every time.
#define TM_LOG(format, ...) SYS_DBG(2 * TM.TM_debug, "TM", format __VA_OPT__(, ) __VA_ARGS__)
#define TM_ALWAYS(format, ...) SYS_DBG(SYS_LVL_INFO, "TM", format __VA_OPT__(, ) __VA_ARGS__)

// Walks the list from the front and returns the first exact, case-sensitive match; a null name
// matches nothing. It sets no error, so callers that may go on to create the node leave none
// behind.
static TM_Node_t *findNode(const char *name)
{
    if (!name)
        return nullptr;
    for (SYS_List_t *l = TM.TM_List; l; l = l->next) {
        TM_Node_t *n = (TM_Node_t *)l->data;
        if (strcmp(n->name, name) == 0)
            return n;
    }
    return nullptr;
}

// The node of NAME, or null with last error 14.
static TM_Node_t *lookup(const char *name)
{
    TM_Node_t *n = findNode(name);
    if (!n)
        errSetLastError(SYS_ERR_NOITEM);
    return n;
}

// Copies NAME so the node does not depend on the caller's string. On failure nothing stays
// allocated and no error is set; the callers set out of memory themselves.
static TM_Node_t *newNode(const char *name, int type)
{
    TM_Node_t *n = (TM_Node_t *)SYS_MemGet(sizeof(TM_Node_t), "tm node");
    if (!n)
        return nullptr;
    n->name = SYS_StrDup(name);
    if (!n->name) {
        SYS_MemFree(&n);
        return nullptr;
    }
    n->type = type;
    return n;
}

// Releases only the name and the node, not the GL texture or the image, so callers delete those
// first.
static void freeNode(TM_Node_t *n)
{
    SYS_MemFree(&n->name);
    SYS_MemFree(&n);
}

// Puts N at the front of the list; false (last error 5) when out of memory.
static bool addFront(TM_Node_t *n)
{
    SYS_List_t *head = SYS_ListAddFirst(TM.TM_List, n);
    if (!head) {
        errSetLastError(SYS_ERR_NOMEM);
        return false;
    }
    TM.TM_List = head;
    return true;
}

// Clears hnd and uploaded so the node reads as never uploaded; a zero hnd skips the GL call.
static void deleteTexture(TM_Node_t *n)
{
    GLuint t = n->hnd;
    if (t)
        glDeleteTextures(1, &t);
    n->hnd = 0;
    n->uploaded = 0;
}

// Both tables are indexed by filter kind: kind 2 gives nearest magnification with
// GL_NEAREST_MIPMAP_NEAREST minification, and kind 3 gives linear with GL_LINEAR_MIPMAP_LINEAR. A
// kind outside 0 to 3 keeps the GL default filters, while clamping is set for every kind.
static void setFilters(int type)
{
    static const GLint mag[4] = {GL_NEAREST, GL_LINEAR, GL_NEAREST, GL_LINEAR};
    static const GLint min[4] = {GL_NEAREST, GL_LINEAR, GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};
    if (type >= TM_NEAREST && type <= TM_MIPMAP_LINEAR) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag[type]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min[type]);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
}

// Caps the image's level count at TX_MAXLEVELS so the level loops never index past the image's
// arrays.
static int levelCount(PXBITMAP bmp)
{
    return bmp->mipmap < TX_MAXLEVELS ? bmp->mipmap : TX_MAXLEVELS;
}

static int atLeast1(int v)
{
    return v < 1 ? 1 : v;
}

// Sends each stored compressed level with its own byte size. Sizes halve per level and never drop
// below 1, so a five-level 16x4 image sends 16x4, 8x2, 4x1, 2x1 and 1x1. Automatic mipmap
// generation is turned off so GL keeps the stored levels.
static void sendCompressed(const TM_Node_t *n)
{
    PXBITMAP bmp = n->bmp;
    const int levels = levelCount(bmp);
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_FALSE);
    for (int i = 0; i < levels; i++) {
        // without the entry point the levels stay empty rather than call through null
        if (!glCompressedTexImage2DARB || !bmp->image[i])
            continue;
        glCompressedTexImage2DARB(GL_TEXTURE_2D, i, GLenum(bmp->subtype), atLeast1(bmp->width >> i),
                                  atLeast1(bmp->height >> i), 0, GLsizei(bmp->imagesize[i]), bmp->image[i]);
        // Errors are only logged, and the loop goes on with the next level.
        GLenum err = glGetError();
        if (err != GL_NO_ERROR) {
            TM_ALWAYS("Texture upload error: %d (0x%04x)\n", int(err), unsigned(err));
            TM_ALWAYS(" - node's name: %s\n", n->name);
        }
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
}

// GL pixel format of an uncompressed image; 0 when its pixels are not whole bytes GL can take.
static GLenum pixelFormat(PXBITMAP bmp)
{
    if (bmp->bpp % 8)
        return 0;
    // Only a 24-bit image tagged TXBGR keeps its byte order as GL_BGR. Every other whole-byte
    // depth maps by its byte count, so 32 bits gives GL_RGBA, while 12 bits was already refused
    // above.
    if (bmp->subtype == TXBGR && bmp->bpp == 24)
        return GL_BGR;
    return tmFormatForBytes(bmp->bpp / 8);
}

// Level I holds at least W x H pixels of C bytes.
static bool levelFits(PXBITMAP bmp, int i, int w, int h, int c)
{
    // Multiplying in 64 bits keeps large sizes from wrapping: 40000 x 40000 x 4 is 6.4 billion,
    // which is beyond 32 bits.
    return bmp->image[i] && uint64_t(bmp->imagesize[i]) >= uint64_t(w) * uint64_t(h) * uint64_t(c);
}

static bool sendPixels(const TM_Node_t *n)
{
    PXBITMAP bmp = n->bmp;
    const GLenum fmt = pixelFormat(bmp);
    const int c = bmp->bpp / 8;
    // Refuses before any GL image call, so a refused image leaves no pixel data in the texture.
    if (!fmt || bmp->width < 1 || bmp->height < 1 || bmp->mipmap < 1 ||
        !levelFits(bmp, 0, bmp->width, bmp->height, c)) {
        TM_ALWAYS("Texture upload refused: %dx%d, %d bits per pixel\n", bmp->width, bmp->height, bmp->bpp);
        TM_ALWAYS(" - node's name: %s\n", n->name);
        return false;
    }
    // A single-level image with a mipmap filter kind gets its chain built by GLU, while the
    // nearest and linear kinds upload level 0 alone.
    if (bmp->mipmap == 1) {
        if (n->type == TM_NEAREST || n->type == TM_LINEAR)
            glTexImage2D(GL_TEXTURE_2D, 0, c, bmp->width, bmp->height, 0, fmt, GL_UNSIGNED_BYTE, bmp->image[0]);
        else
            gluBuild2DMipmaps(GL_TEXTURE_2D, c, bmp->width, bmp->height, fmt, GL_UNSIGNED_BYTE, bmp->image[0]);
        return true;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_FALSE);
    int sent = 0;
    // Stored levels are sent while each holds enough bytes for its halved size, and the first
    // missing or short level ends the chain. Level 0 was checked above, so sent is at least 1
    // here.
    for (int i = 0; i < levelCount(bmp); i++, sent++) {
        int w = atLeast1(bmp->width >> i), h = atLeast1(bmp->height >> i);
        if (!levelFits(bmp, i, w, h, c))
            break;
        glTexImage2D(GL_TEXTURE_2D, i, c, w, h, 0, fmt, GL_UNSIGNED_BYTE, bmp->image[i]);
    }
    // MAX_LEVEL stops at the last level actually sent, so GL does not expect levels that were
    // never given data.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, sent - 1);
    return true;
}

// Makes a new GL texture for N from its image. False, with no texture left, when GL cannot take
// the pixels.
static bool upload(TM_Node_t *n)
{
    glEnable(GL_TEXTURE_2D);
    // Each upload starts from a freshly generated GL name, so hnd may differ after a reload and
    // holders should fetch it again.
    deleteTexture(n);
    GLuint t = 0;
    glGenTextures(1, &t);
    n->hnd = t;
    glBindTexture(GL_TEXTURE_2D, t);
    TM_LOG("Upload texture: %s\n", n->name);
    setFilters(n->type);
    // rows are packed; the GL default of 4-byte rows would read past odd-width images
    GLint align = 4;
    // The previous alignment is read first and restored after the send, so other GL code keeps its
    // own setting.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &align);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    bool ok = true;
    if (n->bmp->type == TXCOMPRESSED)
        sendCompressed(n);
    else
        ok = sendPixels(n);
    glPixelStorei(GL_UNPACK_ALIGNMENT, align);
    // On refusal the new texture is deleted, which leaves hnd at 0 and uploaded at 0.
    if (!ok) {
        deleteTexture(n);
        return false;
    }
    n->uploaded = 1;
    return true;
}

int tmInit(void)
{
    errClear();
    // The switch counts as on only when the config lookup returns exactly 1.
    TM.TM_debug = SYS_CfgGet("debug-tm", SYS_CFG_PRESENT) == 1;
    return 0;
}

int tmDone(void)
{
    errClear();
    TM_LOG("Delete all loaded textures:\n");
    // Each node's data is freed during the walk, but the list cells stay until the removal after
    // the loop, so following next remains valid.
    for (SYS_List_t *l = TM.TM_List; l; l = l->next) {
        TM_Node_t *n = (TM_Node_t *)l->data;
        TM_LOG(" - '%s'\n", n->name);
        deleteTexture(n);
        txFree(&n->bmp);
        freeNode(n);
    }
    if (TM.TM_List)
        SYS_ListRemove(TM.TM_List);
    TM.TM_List = nullptr;
    return 0;
}

int tmLoad(const char *name, int type)
{
    errClear();
    if (!name) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    // A cached node ignores TYPE and keeps the filter kind it was made with. A node whose earlier
    // upload failed is uploaded again here.
    if (TM_Node_t *n = findNode(name)) {
        if (!n->uploaded && !upload(n)) {
            errSetLastError(TM_ERR_LOAD);
            return -1;
        }
        // regs only counts requests; tmUnload removes the node whatever the count is.
        n->regs++;
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, n->hnd);
        TM_LOG("Load texture from cache: %s\n", name);
        return int(n->hnd);
    }
    TM_LOG(" ! New node: %s\n", name);
    TM_Node_t *n = newNode(name, type);
    if (!n) {
        errSetLastError(SYS_ERR_NOMEM);
        return -1;
    }
    n->regs = 1;
    n->bmp = txLoad(name);
    if (!n->bmp) {
        TM_ALWAYS(" ! texture loading error: %d\n", errGetLastError());
        freeNode(n);
        errSetLastError(TM_ERR_LOAD);
        return -1;
    }
    n->own_bmp = 1;
    // The node joins the list only after its upload succeeds, so a failed load leaves nothing
    // cached. Each failure branch undoes the earlier steps in reverse order.
    if (!upload(n)) {
        txFree(&n->bmp);
        freeNode(n);
        errSetLastError(TM_ERR_LOAD);
        return -1;
    }
    if (!addFront(n)) {
        deleteTexture(n);
        txFree(&n->bmp);
        freeNode(n);
        errSetLastError(SYS_ERR_NOMEM);
        return -1;
    }
    return int(n->hnd);
}

int tmLoadFromBitmap(const char *name, PXBITMAP bmp, int type)
{
    errClear();
    TM_LOG("New node from bitmap: %s\n", name ? name : "(null)");
    if (!name || !bmp) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    // A new node is listed before its upload. If that upload fails, the node stays with hnd 0, and
    // a later tmLoad of the same name tries the upload again.
    TM_Node_t *n = findNode(name);
    if (!n) {
        n = newNode(name, type);
        if (!n) {
            errSetLastError(SYS_ERR_NOMEM);
            return -1;
        }
        if (!addFront(n)) {
            freeNode(n);
            return -1;
        }
    }
    // an image the manager loaded itself has no other holder; a caller's image stays the caller's
    if (n->bmp && n->bmp != bmp && n->own_bmp)
        txFree(&n->bmp);
    // The caller's bitmap is kept but not owned, so tmUnload will not release it. TYPE replaces
    // the node's earlier filter kind.
    n->regs++;
    n->bmp = bmp;
    n->own_bmp = 0;
    n->type = type;
    if (!upload(n)) {
        errSetLastError(TM_ERR_LOAD);
        return -1;
    }
    return int(n->hnd);
}

int tmReloadFromBitmap(const char *name, PXBITMAP bmp)
{
    errClear();
    TM_LOG("Reload texture from bitmap: %s\n", name ? name : "(null)");
    TM_Node_t *n = lookup(name);
    if (!n)
        return -1;
    if (!bmp) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    glDisable(GL_TEXTURE_2D);
    if (n->bmp != bmp)
        txFree(&n->bmp);
    // With own_bmp cleared, tmUnload leaves BMP to the caller.
    n->bmp = bmp;
    n->own_bmp = 0;
    glEnable(GL_TEXTURE_2D);
    if (!upload(n)) {
        errSetLastError(TM_ERR_LOAD);
        return -1;
    }
    return 0;
}

int tmReload(const char *name)
{
    errClear();
    TM_LOG("Reload texture: %s\n", name ? name : "(null)");
    TM_Node_t *n = lookup(name);
    if (!n)
        return -1;
    glEnable(GL_TEXTURE_2D);
    // Uploads the image the node already keeps; no file is read.
    if (!upload(n)) {
        errSetLastError(TM_ERR_LOAD);
        return -1;
    }
    return 0;
}

int tmUnload(const char *name)
{
    errClear();
    TM_LOG("Remove texture: '%s'\n", name ? name : "(null)");
    TM_Node_t *n = lookup(name);
    if (!n)
        return -1;
    deleteTexture(n);
    if (n->own_bmp)
        txFree(&n->bmp);
    // SYS_ListDelItem returns the head, which changes when the removed node was first.
    TM.TM_List = SYS_ListDelItem(TM.TM_List, n);
    freeNode(n);
    return 0;
}

int tmActivate(const char *name)
{
    errClear();
    TM_Node_t *n = lookup(name);
    if (!n)
        return -1;
    // A node with hnd 0 has no texture, so nothing is bound, but the call still returns 0.
    if (n->hnd) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, n->hnd);
    }
    return 0;
}

TM_Node_t *tmGetNode(const char *name)
{
    errClear();
    return lookup(name);
}

int tmGetHandle(const char *name)
{
    errClear();
    TM_Node_t *n = lookup(name);
    // A node without a texture gives 0, which differs from the -1 for a missing name.
    return n ? int(n->hnd) : -1;
}

PXBITMAP tmGetBitmap(const char *name)
{
    errClear();
    TM_Node_t *n = lookup(name);
    return n ? n->bmp : nullptr;
}
