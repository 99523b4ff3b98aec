// Texture manager: the framework's name-keyed store of GL textures for the dialog widgets. Each node
// keeps the image it was made from, so it can be uploaded again or replaced by a newly rendered one.
// Only the thread that owns the GL context may call it; nothing is locked.
#pragma once

#include <cstdint>

#include "base/list.h"
#include "tl/tx.h"

// Filter kinds of a node.
enum { TM_NEAREST = 0, TM_LINEAR = 1, TM_MIPMAP_NEAREST = 2, TM_MIPMAP_LINEAR = 3 };

// Last error when an image file cannot be made into a texture.
enum { TM_ERR_LOAD = 1005 };

struct TM_Node_t {
    char *name;    // key, owned; compared exactly
    uint32_t hnd;  // GL texture name, 0 before the first upload
    int uploaded;  // 1 after a successful upload
    int regs;      // load requests
    int type;      // filter kind
    PXBITMAP bmp;  // the image the texture is made from
    int own_bmp;   // 1 when the manager loaded bmp itself: released with the node
};

// The manager's whole state, one object: the nodes, newest first, and the "debug-tm" switch.
struct TM_State_t {
    SYS_List_t *TM_List = nullptr;
    int TM_debug = 0;
};
extern TM_State_t TM;

// Reads the "debug-tm" switch. Returns 0.
int tmInit(void);
// Deletes every node's texture, image and the node itself. Returns 0.
int tmDone(void);

// The texture of NAME, loading the file through the image loader the first time. Binds it.
// -1 with last error 1005 when the file cannot be loaded or its pixels cannot be uploaded,
// 5 when out of memory.
int tmLoad(const char *name, int type);
// Makes or refreshes node NAME from BMP (the node keeps it; tmUnload leaves it to the caller).
// Returns the GL name; -1 with last error 5 (out of memory), 10 (null argument) or 1005 (pixels
// that GL cannot take).
int tmLoadFromBitmap(const char *name, PXBITMAP bmp, int type);
// Puts BMP in place of the node's image (releasing the old one when different) and uploads it.
// 0, or -1 with last error 14 (no such node) or 1005 (upload refused).
int tmReloadFromBitmap(const char *name, PXBITMAP bmp);
// Uploads the kept image again into a new GL texture. 0, or -1 with last error 14 or 1005.
int tmReload(const char *name);
// Removes the node for every user. Images loaded by tmLoad go with it; a bitmap handed over by
// tmLoadFromBitmap stays valid for its creator. 0, or -1 with last error 14.
int tmUnload(const char *name);
// Enables 2D texturing and binds the node's texture. 0, or -1 with last error 14.
int tmActivate(const char *name);

// Lookups; a missing name gives last error 14.
TM_Node_t *tmGetNode(const char *name);
int tmGetHandle(const char *name);       // hnd or -1
PXBITMAP tmGetBitmap(const char *name);  // bmp or null
