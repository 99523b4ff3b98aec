// Painting helpers on the float canvas.
#pragma once
#include "common/image.h"
#include "common/text.h"

namespace orvtool {

// Blends colour (r, g, b) over the canvas with the mask's coverage times opacity; (x, y) is the
// mask's top-left corner. The canvas alpha is accumulated as "over".
void paintMask(Canvas &c, const Mask &m, int x, int y, float r, float g, float b, float opacity);
// Separable box blur of a mask, radius r, applied `passes` times (approaches a Gaussian).
Mask maskBlur(const Mask &m, int r, int passes);
// Places an image (RGB or RGBA over its own background) into the canvas at (x, y), scaled by an integer
// factor or by nearest-neighbour sampling to (w, h).
void paintImage(Canvas &c, const Image &img, int x, int y, int w, int h);

}  // namespace orvtool
