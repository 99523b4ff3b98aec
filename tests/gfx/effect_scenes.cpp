/*
 * Draws fixed test pictures with immediate-mode OpenGL: a lit room holding a box and a white
 * patch, vertical black and white stripes at a chosen depth, a white square cleared on black, and
 * a seeded noise picture handed to the harness. roomProjection sets the room's frustum and keeps
 * the aspect in file state. roomPixel maps an eye-space point to the pixel that frustum gives it,
 * using the tangent and the w/h it is passed. drawStripes writes clip-space quads at the depth
 * ndcDepth gives, so they depth-test against a room drawn under roomProjection. drawRoom and
 * drawStripes turn the depth test off and leave the colour white when done.
 */
#include "effect_scenes.h"

#include "gfx/glapi.h"
#include "gl_harness.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

namespace scenes {

namespace {

// Tangent of 22.5 degrees, so the vertical field of view is 45 degrees.
constexpr float kTanHalfFov = 0.41421356f;
// Overwritten by each roomProjection call.
float aspect = 16.0f / 9.0f;

// Colour of a face with normal (nx, ny, nz) under the scene's light.
void shade(float r, float g, float b, float nx, float ny, float nz)
{
    // The light direction is nearly unit length. k runs from 0.35 for faces turned away up to 1.
    // The floor's normal (0, 1, 0) gives 0.35 + 0.65 * 0.7 = 0.805.
    const float lx = -0.4f, ly = 0.7f, lz = 0.59f;
    float k = 0.35f + 0.65f * std::max(nx * lx + ny * ly + nz * lz, 0.0f);
    glColor3f(r * k, g * k, b * k);
}

void quad(const float (&v)[4][3])
{
    for (const auto &p : v)
        glVertex3f(p[0], p[1], p[2]);
}

// Only emits colours and vertices, so it must run inside glBegin(GL_QUADS). It draws the front,
// top, left and right faces of a cube of side s standing on y0, with no back or bottom face.
void drawBox(float cx, float y0, float cz, float s)
{
    float x0 = cx - s / 2, x1 = cx + s / 2, z0 = cz - s / 2, z1 = cz + s / 2, y1 = y0 + s;
    shade(0.9f, 0.55f, 0.3f, 0, 0, 1);
    quad({{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}});
    shade(0.9f, 0.55f, 0.3f, 0, 1, 0);
    quad({{x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {x0, y1, z0}});
    shade(0.9f, 0.55f, 0.3f, -1, 0, 0);
    quad({{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}});
    shade(0.9f, 0.55f, 0.3f, 1, 0, 0);
    quad({{x1, y0, z1}, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}});
}

// Gives the normalized depth the glFrustum in roomProjection gives eye-space z, which is negative
// in front. z = -kNear maps to -1 and z = -kFar maps to 1.
float ndcDepth(float z)
{
    float d = -z;
    return (kFar + kNear) / (kFar - kNear) - 2 * kFar * kNear / ((kFar - kNear) * d);
}

}  // namespace

void roomProjection(int w, int h)
{
    aspect = static_cast<float>(w) / h;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-kTanHalfFov * aspect * kNear, kTanHalfFov * aspect * kNear, -kTanHalfFov * kNear, kTanHalfFov * kNear,
              kNear, kFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// With a = w/h, a point at x = -z * tan * a lands on px = w. The result is truncated and counts up
// from the bottom, as GL window coordinates do.
void roomPixel(float x, float y, float z, int w, int h, int *px, int *py)
{
    float a = static_cast<float>(w) / h;
    float nx = x / (-z * kTanHalfFov * a), ny = y / (-z * kTanHalfFov);
    *px = static_cast<int>((nx * 0.5f + 0.5f) * w);
    *py = static_cast<int>((ny * 0.5f + 0.5f) * h);
}

void drawRoom()
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    shade(0.8f, 0.8f, 0.85f, 0, 0, 1);
    quad({{-5, -3, -12}, {5, -3, -12}, {5, 4, -12}, {-5, 4, -12}});
    shade(0.6f, 0.7f, 0.9f, 0, 1, 0);
    quad({{-5, -3, -1}, {5, -3, -1}, {5, -3, -12}, {-5, -3, -12}});
    shade(0.9f, 0.8f, 0.7f, -1, 0, 0);
    quad({{5, -3, -1}, {5, -3, -12}, {5, 4, -12}, {5, 4, -1}});
    shade(0.9f, 0.8f, 0.7f, 1, 0, 0);
    quad({{-5, -3, -12}, {-5, -3, -1}, {-5, 4, -1}, {-5, 4, -12}});
    drawBox(1.5f, -3, -9.5f, 2);
    glColor3f(1, 1, 1);
    // Sits at z -11.9, just in front of the back wall at -12, so the depth test keeps it visible.
    quad({{-3.2f, 2.2f, -11.9f}, {-2.2f, 2.2f, -11.9f}, {-2.2f, 3.2f, -11.9f}, {-3.2f, 3.2f, -11.9f}});
    glEnd();
    glDisable(GL_DEPTH_TEST);
    glColor3f(1, 1, 1);
}

void drawStripes(int x0, int x1, int w, float z, int stripe)
{
    // Identity matrices make the vertices below normalized device coordinates directly. The stripe
    // width is in pixels of a w-wide target.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    float d = ndcDepth(z);
    glBegin(GL_QUADS);
    for (int x = x0; x < x1; x += stripe) {
        // The first stripe at x0 is white and the colours alternate after it. The last stripe is
        // cut at x1 by the min below.
        float c = ((x - x0) / stripe) % 2 == 0 ? 1.0f : 0.0f;
        glColor3f(c, c, c);
        float a = 2.0f * x / w - 1, b = 2.0f * std::min(x + stripe, x1) / w - 1;
        glVertex3f(a, -1, d);
        glVertex3f(b, -1, d);
        glVertex3f(b, 1, d);
        glVertex3f(a, 1, d);
    }
    glEnd();
    glDisable(GL_DEPTH_TEST);
    glColor3f(1, 1, 1);
}

void drawSquare(int x, int y, int side)
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Only the scissored square is cleared to white. Its x and y count from the bottom-left.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, side, side);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    // The clear colour is left as transparent black for later clears.
    glClearColor(0, 0, 0, 0);
}

void provideNoise()
{
    // The fixed seed gives the same picture on every run. Red and green are random, blue is 128
    // and alpha is 255.
    std::mt19937 rng(3);
    std::vector<uint8_t> px;
    for (int i = 0; i < 20 * 20; i++)
        px.insert(px.end(), {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), 128, 255});
    gltest::setImage("noise.png", 20, 20, px);
}

}  // namespace scenes
