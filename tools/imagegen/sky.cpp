// The six sky-box faces, each texel rendered as sky(direction) at its centre with the cube mapping the
// sky box draws, so neighbouring faces meet without a seam. Mid-tone on purpose: dark and white points
// are drawn over it, and the glow passes bloom anything near white.
#include <algorithm>
#include <cmath>

#include "common/noise.h"
#include "imagegen.h"

using namespace orvtool;

namespace {
const int S = 512;

float smoothstep(float a, float b, float x)
{
    float t = std::clamp((x - a) / (b - a), 0.f, 1.f);
    return t * t * (3 - 2 * t);
}
float mix(float a, float b, float t)
{
    return a + (b - a) * t;
}

void sky(float x, float y, float z, float out[3])
{
    float l = std::sqrt(x * x + y * y + z * z);
    x /= l, y /= l, z /= l;
    // Gradient: deep blue zenith, hazy warm horizon, dusky violet below.
    const float zenith[3] = {0.16f, 0.25f, 0.46f}, horizon[3] = {0.62f, 0.52f, 0.46f}, nadir[3] = {0.16f, 0.15f, 0.24f};
    float up = smoothstep(0.f, 0.75f, y), down = smoothstep(0.f, -0.6f, y);
    float col[3];
    for (int i = 0; i < 3; ++i)
        col[i] = mix(mix(horizon[i], zenith[i], up), nadir[i], down);
    // A low sun glow, soft and well below white.
    const float sun[3] = {0.62f, 0.2f, -0.76f};
    float sd = std::max(0.f, x * sun[0] + y * sun[1] + z * sun[2]);
    float glow = std::pow(sd, 24.f) * 0.22f + std::pow(sd, 4.f) * 0.1f;
    col[0] += glow;
    col[1] += glow * 0.78f;
    col[2] += glow * 0.5f;
    // Clouds: stretched fBm, denser towards the horizon, light tops and darker bellies.
    float n = fbm3(x * 2.2f, y * 5.5f, z * 2.2f, 5, 1234);
    float cover = smoothstep(0.5f, 0.72f, n) * (1 - smoothstep(0.55f, 0.95f, std::fabs(y)));
    float shade = fbm3(x * 4 + 3, y * 8, z * 4, 3, 99);
    float cloudLight = 0.5f + 0.25f * shade;
    for (int i = 0; i < 3; ++i)
        col[i] = mix(col[i], cloudLight * (i == 2 ? 1.05f : 1.f), cover * 0.7f);
    // Wide faint bands give motion cues wherever the camera looks.
    float band = 0.05f * std::sin(6 * std::atan2(z, x) + 3 * y) * (1 - std::fabs(y));
    for (int i = 0; i < 3; ++i)
        out[i] = std::clamp(col[i] + band, 0.f, 0.8f);
}

// In the order of skyboxDirection's faces.
const char *kFaceNames[6] = {"skyboxposx.tga", "skyboxposy.tga", "skyboxposz.tga",
                             "skyboxnegx.tga", "skyboxnegy.tga", "skyboxnegz.tga"};

}  // namespace

// The cube point of texel (s, t), s left to right, t top to bottom, as the sky box draws it.
static void skyboxDirection(int face, float s, float t, float d[3])
{
    float a = 2 * s - 1, b = 2 * t - 1;
    switch (face) {
    case 0: d[0] = 1, d[1] = -b, d[2] = a; break;    // posx
    case 1: d[0] = a, d[1] = 1, d[2] = -b; break;    // posy
    case 2: d[0] = a, d[1] = -b, d[2] = -1; break;   // posz
    case 3: d[0] = -1, d[1] = -b, d[2] = -a; break;  // negx
    case 4: d[0] = a, d[1] = -1, d[2] = b; break;    // negy
    default: d[0] = -a, d[1] = -b, d[2] = 1; break;  // negz
    }
}

void makeSky(const std::string &dir)
{
    for (int f = 0; f < 6; ++f) {
        Canvas c = makeCanvas(S, S, 0, 0, 0, 1);
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x) {
                float d[3];
                skyboxDirection(f, (x + 0.5f) / S, (y + 0.5f) / S, d);
                sky(d[0], d[1], d[2], c.px(x, y));
            }
        saveTga(dir, kFaceNames[f], toImage(c, 3), false);
    }
}
