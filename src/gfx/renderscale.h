#pragma once
// Render scale: the share of every off-screen target's width and height that the post-processing
// passes draw and read, so that a slow machine draws fewer pixels without new targets. 1 (whole
// targets) unless changed; a pass onto the screen then spreads the drawn share over its viewport with
// linear filtering. The full-screen passes (fs.vert) find the share in texture unit 7's matrix, which
// nothing else uses, so that no program needs a uniform of its own for it. What the effects measure
// in target pixels (blur spreads, the glow's streak, the depth-of-field disc, the sharpening's taps,
// point sprites) shrinks with the scale, so that the picture keeps its proportions.

// With the GL context current: S in (0, 1], anything else counts as 1.
void gfxSetRenderScale(float S);
float gfxGetRenderScale();
// The pixels of a target SIZE pixels long that are drawn at the current scale: at least 1.
int gfxScaledSize(int SIZE);
