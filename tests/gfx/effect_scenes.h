#pragma once
// Small fixed-function scenes for the screen-space effects: a lit room with a box in it, stripes
// at chosen depths, and bright squares. All draw into whatever framebuffer is bound.
#include <vector>

namespace scenes {

// The planes and field of view every scene uses; the effects get the same planes.
constexpr float kNear = 1.0f;
constexpr float kFar = 100.0f;

// Perspective of the room: 45 degrees vertical, W / H aspect, camera at the origin looking down -z.
void roomProjection(int w, int h);
// Pixel (x, y) of a point in the room's eye space on a W x H target.
void roomPixel(float x, float y, float z, int w, int h, int *px, int *py);
// Back wall at z = -12, side walls at x = -5 and 5, floor at y = -3, a 2-unit box on the floor, and a
// small bright lamp on the back wall. Faces are shaded by a fixed light; depth test on while drawing.
void drawRoom();

// Vertical black and white stripes STRIPE pixels wide over the pixel columns [X0, X1) of a W-wide
// target, at eye depth Z (identity matrices; the depth written matches the room's projection).
void drawStripes(int x0, int x1, int w, float z, int stripe);
// Clears the bound target to black and draws a white SIDE x SIDE square at pixel (x, y).
void drawSquare(int x, int y, int side);

// Gives the fake texture cache the occlusion's "noise.png": 20 x 20 random directions, one texel a
// pixel at the occlusion's default tile.
void provideNoise();

}  // namespace scenes
