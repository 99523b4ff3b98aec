// Drawing an overlay at one moment of its timeline over the finished frame, in a 1280 x 720 space
// that the caller's viewport maps onto the screen. Fixed-function GL on the context's thread.
#pragma once
#include <cstdint>

#include "ife/ife.h"

struct wm_window_t;

// Leaves lighting, depth test, alpha test and culling off; texture and modelview matrices identity;
// the projection holding the last layer's transform; matrix mode modelview. Layers without keys
// are skipped.
void IFE_RENDER(const ife_interface &SCENE, float FRM);

// Blend state of a layer's mode: 0 off, 1 add, 2 alpha, 3 inverse alpha, 4 colour, 5 and 6
// darken; 7 and above leave the state as it is.
void IFE_BLEND(uint8_t BLEND);

// The loading tick offered to a project loader: advances IFE.LOAD_PERCENT, draws IFE.LOADER and
// swaps IFE.IFE_LOADWINDOW (nothing is drawn without one).
void _LOADING(void);
