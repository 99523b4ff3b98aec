#include "show/idle_loop.h"

#include <cmath>
#include <thread>

#include "gfx/gl/gl.h"
#include "show/settings.h"
#include "show/window.h"

// Rounded 9/16 of the width. For example, a 1280-wide window gives a band 720 high.
int BANDHEIGHT(int window_w) { return (int)std::lround(window_w / 16.0 * 9.0); }
// The band is centred vertically. For example, a 1024-high window with a 720 band gets an offset
// of (1024 - 720) / 2 = 152.
int BANDOFFSET(int window_h, int band_h) { return (window_h - band_h) / 2; }

void SHOWIDLE(void) {
  while (!WM_QUIT) {
    int w = (int)wmOptions(WINDOW, WMGETWINDOWWIDTH, 0);
    int h = (int)wmOptions(WINDOW, WMGETWINDOWHEIGHT, 0);
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    int band = BANDHEIGHT(w);
    glViewport(0, BANDOFFSET(h, band), w, band);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The swap interval is set every frame, so a change to CFG_VSYNC takes effect on the next
    // swap.
    if (wglSwapIntervalEXT) wglSwapIntervalEXT(CFG_VSYNC ? 1 : 0);
    wmSwapBuffers(WINDOW);
    wmHandleEvents();
    // without a working swap interval nothing else paces an empty frame
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}
