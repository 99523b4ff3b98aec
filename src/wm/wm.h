// Window manager: top-level windows with a GL context, one event record per native event,
// display modes and the desktop services around them.
#pragma once
#include <cstdint>

#include "wm/wm_keys.h"

struct wm_window_t;
typedef wm_window_t *wmHANDLE;

struct wm_mouse_t {
    int state, button, left_button, right_button, middle_button, wheel_up, wheel_down, x, y, delta_x, delta_y;
};
struct wm_key_t {
    int state, keycode, c;
};
struct wm_conf_t {
    int state, x, y, w, h;
};
struct wm_dnd_t {
    int state, size;
    void *data;
};
struct wm_event_t {
    int type;
    wmHANDLE window;
    wm_mouse_t mouse;
    wm_key_t key;
    wm_conf_t conf;
    wm_dnd_t dnd;
};
typedef wm_event_t *WM_EVENT_P;
typedef int (*wm_callback_t)(wm_event_t *event);

// event types
enum { WMKEYEVENT = 0, WMMOUSEEVENT = 1, WMCONFEVENT = 2, WMEXPOSEEVENT = 3 };

// key.state / conf.state
enum {
    WMVISIBLE = 1,
    WMINVISIBLE = 2,
    WMFOCUSIN = 3,
    WMFOCUSOUT = 4,
    WMCLOSE = 5,
    WMKEYPRESSED = 6,
    WMKEYRELEASED = 7,
    WMMOUSEENTER = 8,
    WMMOUSELEAVE = 9,
    WMMOUSEMOTION = 10,
    WMMOUSEBUTTON = 11,
    WMRESIZE = 12
};

// mouse.button
enum {
    WMBUTTONNONE = 0,
    WMLEFTDOWN = 1,
    WMRIGHTDOWN = 2,
    WMMIDDLEDOWN = 3,
    WMLEFTUP = 4,
    WMRIGHTUP = 5,
    WMMIDDLEUP = 6
};

// wmOptions codes
enum {
    WMGETVCARDNAME = 0,
    WMGETVCARDMEM = 1,
    WMSETEVENTHANDLER = 3,
    WMSETSIZEPOS = 4,
    WMGETSCREENWIDTH = 5,
    WMGETSCREENHEIGHT = 6,
    WMGETSCREENDEPTH = 7,
    WMGETSCREENFREQ = 8,
    WMGETWINDOWWIDTH = 9,
    WMGETWINDOWHEIGHT = 10,
    WMGETWINDOWX = 11,
    WMGETWINDOWY = 12,
    WMGETWINDOWCONF = 13,
    WMHIDEMOUSE = 100,
    WMSETFULLSCREEN = 101,
    WMSETTITLE = 102,
    WMSETTRANSPARENCY = 103,
    WMHIDETITLE = 104,
    WMSETPARAM = 105,
    WMGETPARAM = 106,
    WMSETRESIZEABLE = 108,
    WMVSYNC = 200
};

// error codes
enum {
    WMERRORXNOTFOUND = 3000,
    WMERRORGLINIT = 3001,
    WMERRORVISUAL = 3002,
    WMERRORHWLAYER = 3003,
    WMERRORCOLORDEPTH = 3004,
    WMERRORWINDOWCREATING = 3005,
    WMERRORINVALIDHANDLE = 3006,
    WMERRORUNKNOWNSCREENSIZE = 3007,
    WMERRORCLASSREG = 3008
};

enum { WMFADESCREENIN = 0, WMFADESCREENOUT = 1 };

int wmInit(void);
int wmDone(void);

wmHANDLE wmCreateWindow(int x, int y, int w, int h);
int wmShowWindow(wmHANDLE win);
int wmHideWindow(wmHANDLE win);
int wmDestroyWindow(wmHANDLE win);
// Pointer-carrying options pass through intptr_t so nothing is cut on 64-bit builds.
intptr_t wmOptions(wmHANDLE win, int param, intptr_t value);

void wmHandleEvents(void);
void wmSwapBuffers(wmHANDLE win);
void wmActiveGLPlane(wmHANDLE win);

void wmFadeScreen(int way, float sec);
void wmFadeRelease(void);

// The platform's OpenGL library.
extern const char wmGLLibraryName[];
// Every open of the OpenGL library goes through here, the GL loader's as the window manager's
// own: one counted handle of the module loader, unloaded when its last user closes it.
// Null (with the module loader's error) when it cannot be opened.
void *wmGLOpenLibrary(const char *name);
void wmGLCloseLibrary(void *lib);

// GL services of the backend, for the GL loader.
void *wmGLGetProcAddress(const char *name);  // raw lookup: may be non-null for unknown names
int wmGLHasSwapControl(void);                // the driver can honour a swap interval
int wmGLSetSwapInterval(int interval);       // 0 on success

// Puts back what the window manager changed on the desktop (mode, screen saver). Safe to call
// on any way out, any number of times.
void wmRestoreDesktop(void);
