// The show's texture cache: image files become GL textures, shared by file name and filter kind.
#pragma once

#include "tl/tx.h"

// Filter kinds (TEXTURETYPE) and upload kinds.
enum { NEAREST = 0, LINEAR = 1, MIPMAP_NEAREST = 2, MIPMAP_LINEAR = 3 };
enum { MIPMAP = 0, NORMAL = 1 };
enum { RGB = 24, RGBA = 32 };

#define MAXTEXTURES 1000

struct TXNODE {
    char NAME[256];  // at most 255 characters; "empty" in a free initial slot
    unsigned TEXTURE;
    bool UPLOADED;
    bool EMPTY;
    int TEXTTYPE;
    int REQS;
    int DATATYPE;
    int WIDTH, HEIGHT;
};

void TXMAN_INIT(void);
unsigned TXMAN_LOAD(const char *FILENAME, int TEXTURETYPE);
void TXMAN_UNLOAD(unsigned TEXTURE);
bool TXMAN_SIZE(const char *NAME, int &WIDTH, int &HEIGHT);
int TXMAN_DATATYPE(unsigned TEXTURE);
void TXMAN_UPLOAD(PXBITMAP SMP, int TYP);
void TXMAN_INFO(const char *FILENAME);
void TXMAN_RELEASE_ALL(void);
void TXMAN_RELOAD_ALL(void);
// Reads FILENAME again into every slot loaded from it, keeping their GL texture names: whoever holds
// one draws the new picture. The number of slots reloaded (0 when the cache has no such file), or -1
// when the file does not decode (the slots keep their pictures; the fail callback is not called).
int TXMAN_RELOAD(const char *FILENAME);

// Slot i (0 … MAXTEXTURES), for inspection.
const TXNODE *TXMAN_SLOT(int i);

// Called with the message when a texture cannot be loaded; the show installs its fatal message
// box. Without one the message is logged and shown, and the load returns texture 0.
typedef void (*txman_fail_t)(const char *text);
void TXMAN_SETFAIL(txman_fail_t cb);
