/*
 * Answers two GLX questions through the OpenGL library handle it is given, resolving each entry
 * point at run time with SYS_DlGetProc. The first is whether the current display lists a
 * swap-interval extension. The second, through GLX_MESA_query_renderer, is the adapter's vendor,
 * device and video memory. wmxAdapterOpen opens its own X display connection and resolves the two
 * renderer queries; wmxAdapterName and wmxAdapterMemory use them and return nothing while they are
 * unresolved, and wmxAdapterClose drops the connection and the pointers.
 */
#include "wm/wm_glx.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>

#include "base/dl.h"

namespace {

typedef const char *(*QueryExtStringFn)(Display *, int);
typedef Display *(*GetDisplayFn)(void);
typedef void *(*GetProcFn)(const unsigned char *);
typedef const char *(*QueryRendererStringFn)(Display *, int, int, int);
typedef int (*QueryRendererIntegerFn)(Display *, int, int, int, unsigned int *);

const char *kGLXSwapExtensions[] = {"GLX_EXT_swap_control", "GLX_MESA_swap_control", "GLX_SGI_swap_control"};
const int GLX_RENDERER_VENDOR_ID = 0x8183;
const int GLX_RENDERER_DEVICE_ID = 0x8184;
const int GLX_RENDERER_VIDEO_MEMORY = 0x8187;

Display *adapter_dpy = nullptr;
QueryRendererStringFn query_string = nullptr;
QueryRendererIntegerFn query_integer = nullptr;

// Whole-word search in a space-separated list. Example: looking for GLX_EXT_swap_control in
// "GLX_EXT_swap_control_tear GLX_EXT_swap_control" first hits the longer name, which is rejected
// because '_' follows it, then skips n characters and accepts the second hit. A null list yields
// false.
bool has_word(const char *list, const char *word)
{
    if (!list)
        return false;
    size_t n = strlen(word);
    for (const char *p = list; (p = strstr(p, word)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == 0))
            return true;
    return false;
}

}  // namespace

int wmxSwapControl(void *gl)
{
    GetDisplayFn get_display = gl ? (GetDisplayFn)SYS_DlGetProc(gl, "glXGetCurrentDisplay") : nullptr;
    QueryExtStringFn query = gl ? (QueryExtStringFn)SYS_DlGetProc(gl, "glXQueryExtensionsString") : nullptr;
    // Without a current context no display comes back, exts stays null, and the answer is 0.
    Display *dpy = get_display ? get_display() : nullptr;
    const char *exts = dpy && query ? query(dpy, DefaultScreen(dpy)) : nullptr;
    for (const char *name : kGLXSwapExtensions)
        if (has_word(exts, name))
            return 1;
    return 0;
}

int wmxAdapterOpen(void *gl)
{
    if (!gl)
        return 1;
    // XOpenDisplay makes a connection separate from SDL's, so wmxAdapterClose can close it without
    // touching SDL's display.
    adapter_dpy = XOpenDisplay(nullptr);
    QueryExtStringFn query = (QueryExtStringFn)SYS_DlGetProc(gl, "glXQueryExtensionsString");
    GetProcFn getproc = (GetProcFn)SYS_DlGetProc(gl, "glXGetProcAddressARB");
    if (!adapter_dpy || !query || !getproc ||
        !has_word(query(adapter_dpy, DefaultScreen(adapter_dpy)), "GLX_MESA_query_renderer")) {
        wmxAdapterClose();
        return 1;
    }
    // Either pointer may still be null here; wmxAdapterName and wmxAdapterMemory check before
    // calling.
    query_string = (QueryRendererStringFn)getproc((const unsigned char *)"glXQueryRendererStringMESA");
    query_integer = (QueryRendererIntegerFn)getproc((const unsigned char *)"glXQueryRendererIntegerMESA");
    return 0;
}

char *wmxAdapterName(char **vendor)
{
    *vendor = nullptr;
    if (!query_string)
        return nullptr;
    // Only renderer 0 of the default screen is queried.
    const char *v = query_string(adapter_dpy, DefaultScreen(adapter_dpy), 0, GLX_RENDERER_VENDOR_ID);
    const char *d = query_string(adapter_dpy, DefaultScreen(adapter_dpy), 0, GLX_RENDERER_DEVICE_ID);
    if (v)
        *vendor = strdup(v);
    return d ? strdup(d) : nullptr;
}

int wmxAdapterMemory(void)
{
    unsigned int mem = 0;
    // A zero return from the query means failure, and 0 is then reported.
    if (!query_integer || !query_integer(adapter_dpy, DefaultScreen(adapter_dpy), 0, GLX_RENDERER_VIDEO_MEMORY, &mem))
        return 0;
    return (int)mem;
}

void wmxAdapterClose(void)
{
    if (adapter_dpy)
        XCloseDisplay(adapter_dpy);
    adapter_dpy = nullptr;
    query_string = nullptr;
    query_integer = nullptr;
}
