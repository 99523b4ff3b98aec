// Overlays: stacks of keyframed rectangles in a fixed 1280 x 720 space, read from ".ife" text files.
#pragma once
#include <cstdint>

struct SYS_File_t;
struct wm_window_t;

// One animation key.
struct ife_keys {
    int32_t TIME;
    float X, Y;  // centre; Y grows upwards
    uint8_t INTERPOLATION;
    float ANGLE;  // degrees, counter-clockwise
    float WIDTH, HEIGHT;
    float R, G, B, A;  // 0 .. 255
};

// One layer, drawn over the ones before it.
struct ife_layer {
    char TEXTURENAME[256];
    char TEXTUREPATH[256];  // as written in the file; not used
    char LAYERNAME[256];
    int32_t TEXTURE;  // GL texture name, 0 for none
    int32_t KEYS;
    uint8_t BLEND;
    ife_keys *KEY;
};

struct ife_interface {
    int32_t NUMOFLAYERS;
    int32_t KEYS;  // second header value; not used
    ife_layer *LAYERS;
};

// Largest counts a file may declare.
enum { IFE_MAXLAYERS = 1001, IFE_MAXKEYS = 10001 };
// Longest line and longest value.
enum { IFE_MAXLINE = 511, IFE_MAXVALUE = 255 };

// The module's whole state, one object, read directly.
struct IFE_STATE {
    // Texture names that layers called "BUF0.JPG" .. "BUF7.JPG" take at load time.
    uint32_t IFE_BUFFERS[8] = {};
    // The loading tick of a project loader (_LOADING): its redraws so far, the overlay it draws and
    // the window it swaps.
    int LOAD_PERCENT = 0;
    ife_interface LOADER = {};
    wm_window_t *IFE_LOADWINDOW = nullptr;
};
extern IFE_STATE IFE;

// Back to the values above; frees nothing (for tests).
void IFE_Reset(void);

// Why a parse failed: the line of the file (counted from 1; the line after the last at the end of
// the file) and a short reason.
struct ife_error {
    int line;
    char reason[96];
};

// Reads an overlay from an open file into an empty SCENE, without textures (every TEXTURE stays 0).
// 0, or -1 with *err filled and SCENE left empty.
int IFE_PARSE(ife_interface *SCENE, SYS_File_t *F, ife_error *err);
// Releases the arrays of a parsed overlay (no textures); SCENE becomes empty.
void IFE_RELEASE(ife_interface *SCENE);

// True for names that the texture cache loads (not "white.tga", "BUF…", "RT" or "GLOW").
bool IFE_CACHENAME(const char *TEXTURENAME);

// Called with "Unable to open " + file name when a file cannot be loaded; the show installs its
// fatal message box. Without one the message is only logged.
typedef void (*ife_fail_t)(const char *text);
void IFE_SETFAIL(ife_fail_t cb);

// Loads FILENAME into SCENE (anything SCENE held is released first); layer images are looked up
// below TEXTUREPATH when it is not empty. 0, or -1 after the fail callback returned, SCENE empty.
int IFE_LOAD(ife_interface &SCENE, const char *FILENAME, const char *TEXTUREPATH);
void IFE_FREE(ife_interface &SCENE);
// Loads FILENAME anew for SCENE: parsed and given its textures on the side first, so that a file that
// does not open or parse, or names a picture that does not load, leaves SCENE as it was and fills
// *ERR (line 0 when the fault is not on a line). The fail callback is not called. 0, or -1.
int IFE_RELOAD(ife_interface &SCENE, const char *FILENAME, const char *TEXTUREPATH, ife_error *ERR);
