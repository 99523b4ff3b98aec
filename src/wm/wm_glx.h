// GLX queries of the SDL backend on an X display, through the OpenGL library handle the window
// manager opened (`gl`); plain Xlib and GLX, no SDL.
#pragma once

// With a GLX context current: 1 when the driver lists a swap-interval extension, else 0.
int wmxSwapControl(void *gl);

// Adapter query through GLX_MESA_query_renderer, which needs no context. Open: 0, or 1 when the
// display or the extension is missing (everything is then closed again).
int wmxAdapterOpen(void *gl);
char *wmxAdapterName(char **vendor);  // malloc'ed device and vendor, null when unknown
int wmxAdapterMemory(void);           // MiB, 0 when unknown
void wmxAdapterClose(void);           // the GL library stays open: it is not ours
