// Particle emitters. A particle's whole life follows from its emitter, its birth frame and its
// number, so the particles of any frame are made without stepping through the frames before it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "gl/gl.h"
#include "scene/scene_render.h"

namespace {

// Bounds that keep a scene's emitters from taking the frame (or the memory) with them.
constexpr int kMaxAlive = 100000;
// kMaxPerFrame caps NEWPARTICLE for each birth frame, so one emitter adds at most 1000 particles
// per birth frame however large NEWPARTICLE is.
constexpr int kMaxPerFrame = 1000;
// Lifetime used when DELTAPOWER is 0 or less (power never runs out), and the upper limit
// otherwise, so emit walks at most about 1001 birth frames.
constexpr float kMaxLife = 1000;

// The particles of the last _SNV_GENPARTICLES call, stored emitter by emitter in object order;
// _SNV_RENDERPARTICLES and SNV_ParticleList read it.
std::vector<_SNV_PARTICLE> alive;

// Scrambles a 32-bit value so that nearby inputs give unrelated outputs; the same input always
// gives the same output, which keeps every draw of a particle fixed from frame to frame.
uint32_t mix(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Uniform in -1 .. 1 from a seed and a draw number.
float spread(uint32_t seed, uint32_t k)
{
    // Keeps the low 24 bits (0 .. 16777215) and scales them to 0 .. just under 2, then subtracts
    // 1; each k gives an independent draw from the same seed.
    return float(mix(seed + k * 0x9e3779b9U) & 0xffffff) / float(0x800000) - 1.0f;
}

// The particle's start is the emitter's track position at its birth frame plus one of its vertices
// picked by the seed, or plus POS when it has none; using the birth frame means a particle does
// not follow its emitter after it is born.
_SNV_VECTOR origin(const _SNV_SCENE &SCENE, int i, int birth, uint32_t seed)
{
    const _SNV_OBJECT &o = SCENE.OBJ[i];
    _SNV_VECTOR at{0, 0, 0, 0};
    if (o.POSKEYS > 0)
        SPLINE_LINEAR_POS(at, SCENE, i, float(birth));
    const _SNV_VECTOR &from = o.VERTICES > 0 && o.VERTEX ? o.VERTEX[mix(seed) % uint32_t(o.VERTICES)] : o.POS;
    return {at.X + from.X, at.Y + from.Y, at.Z + from.Z, 0};
}

void emit(const _SNV_SCENE &SCENE, int i, float FRAME)
{
    const _SNV_PARTICLEDATA &d = SCENE.OBJ[i].PARTICLE;
    if (!d.ENABLED || d.NEWPARTICLE <= 0 || !(d.POWER > 0) || !std::isfinite(FRAME))
        return;
    const float life = d.DELTAPOWER > 0 ? std::min(d.POWER / d.DELTAPOWER, kMaxLife) : kMaxLife;
    const int rate = std::min(d.NEWPARTICLE, kMaxPerFrame);
    // Only births within life frames before FRAME can still be alive: with POWER 2 and DELTAPOWER
    // 0.1 the life is 20, so at FRAME 25.5 births 5 .. 25 are tried, and birth 5 (age 20.5) is
    // dropped by the age test below.
    const int last = int(std::floor(FRAME)), first = std::max(0, int(std::floor(FRAME - life)));
    for (int birth = first; birth <= last; birth++) {
        float age = FRAME - float(birth);
        float power = d.POWER - d.DELTAPOWER * age;
        if (age < 0 || age >= life || power <= 0)
            continue;
        for (int j = 0; j < rate; j++) {
            // Once the cap is reached this emitter stops, and every later emitter returns at the
            // same check.
            if (int(alive.size()) >= kMaxAlive)
                return;
            // The seed comes from the emitter, the birth frame and the number within that frame,
            // so a given particle gets the same spread, colour and origin at every frame it is
            // drawn.
            uint32_t seed = mix(uint32_t(i) * 73856093U ^ uint32_t(birth) * 19349663U ^ uint32_t(j) * 83492791U);
            _SNV_PARTICLE p{};
            p.DELTAVECTOR = {d.DELTAVECTOR.X + d.DELTAVECTORSPREAD.X * spread(seed, 1),
                             d.DELTAVECTOR.Y + d.DELTAVECTORSPREAD.Y * spread(seed, 2),
                             d.DELTAVECTOR.Z + d.DELTAVECTORSPREAD.Z * spread(seed, 3), 0};
            _SNV_VECTOR o = origin(SCENE, i, birth, seed);
            // Constant velocity times age gives the position directly, so no earlier frame is
            // stepped through.
            p.POS = {o.X + p.DELTAVECTOR.X * age, o.Y + p.DELTAVECTOR.Y * age, o.Z + p.DELTAVECTOR.Z * age, 0};
            p.COLOR = {std::clamp(d.COLOR.R + d.COLORSPREAD.R * spread(seed, 4), 0.0f, 1.0f),
                       std::clamp(d.COLOR.G + d.COLORSPREAD.G * spread(seed, 5), 0.0f, 1.0f),
                       std::clamp(d.COLOR.B + d.COLORSPREAD.B * spread(seed, 6), 0.0f, 1.0f)};
            p.COLORATTRIB = d.COLORATTRIB;
            p.POWER = power;
            p.DELTAPOWER = d.DELTAPOWER;
            p.SOURCE = i;
            alive.push_back(p);
        }
    }
}

void setEmitterState(const _SNV_PARTICLEDATA &d)
{
    if (d.TEXTURE) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, GLuint(d.TEXTURE));
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    if (d.COLORATTRIB == 1)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    else
        glBlendFunc(GL_ONE, GL_ONE);
}

}  // namespace

int _SNV_GENPARTICLES(_SNV_SCENE &SCENE, float FRAME)
{
    // Cleared, not freed, so the storage is reused from frame to frame.
    alive.clear();
    for (int i = 0; i < SCENE.OBJECTS && SCENE.OBJ; i++)
        emit(SCENE, i, FRAME);
    return int(alive.size());
}

void _SNV_RENDERPARTICLES(_SNV_SCENE &SCENE)
{
    if (alive.empty())
        return;
    // The camera's right and up directions, from the view the frame set up.
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // The first and second rows of the modelview rotation are the camera's right and up directions
    // in world space; quads built from them face the camera.
    const float rx = m[0], ry = m[4], rz = m[8], ux = m[1], uy = m[5], uz = m[9];
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT);
    // The texture matrix is reset because setSurface leaves the last object's tiling and scrolling
    // in it.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Depth writes are off, so particles are hidden by the scene but never by one another.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    int source = -1;
    float half = 0;
    bool open = false;
    for (const _SNV_PARTICLE &p : alive) {
        // Texture binding and blend changes are not allowed between glBegin and glEnd, so each
        // change of emitter closes the batch; because emit stores each emitter's particles
        // together, this happens once per emitter.
        if (p.SOURCE != source) {
            if (open)
                glEnd();
            source = p.SOURCE;
            const _SNV_PARTICLEDATA &d = SCENE.OBJ[source].PARTICLE;
            setEmitterState(d);
            half = d.SIZE / 2;
            glBegin(GL_QUADS);
            open = true;
        }
        // A power above 1 draws at full strength; below 1 it lowers alpha (COLORATTRIB 1) or
        // scales the colour, which fades the additive particles.
        float k = std::min(p.POWER, 1.0f);
        if (p.COLORATTRIB == 1)
            glColor4f(p.COLOR.R, p.COLOR.G, p.COLOR.B, k);
        else
            glColor4f(p.COLOR.R * k, p.COLOR.G * k, p.COLOR.B * k, 1);
        // a is right+up and b is right-up, each scaled by half of SIZE; the corners -a, +b, +a, -b
        // run bottom-left, bottom-right, top-right, top-left with matching texture coordinates.
        const float ax = (rx + ux) * half, ay = (ry + uy) * half, az = (rz + uz) * half;
        const float bx = (rx - ux) * half, by = (ry - uy) * half, bz = (rz - uz) * half;
        glTexCoord2f(0, 0);
        glVertex3f(p.POS.X - ax, p.POS.Y - ay, p.POS.Z - az);
        glTexCoord2f(1, 0);
        glVertex3f(p.POS.X + bx, p.POS.Y + by, p.POS.Z + bz);
        glTexCoord2f(1, 1);
        glVertex3f(p.POS.X + ax, p.POS.Y + ay, p.POS.Z + az);
        glTexCoord2f(0, 1);
        glVertex3f(p.POS.X - bx, p.POS.Y - by, p.POS.Z - bz);
    }
    if (open)
        glEnd();
    glPopAttrib();
    SNV._SNV_RENDERED_PARTICLE += int(alive.size());
}

void _SNV_FREEPARTICLES(void)
{
    // Swapping with an empty vector gives the memory back, which clear would keep.
    std::vector<_SNV_PARTICLE>().swap(alive);
}

const _SNV_PARTICLE *SNV_ParticleList(int *COUNT)
{
    *COUNT = int(alive.size());
    // The pointer stays valid only until the next _SNV_GENPARTICLES or _SNV_FREEPARTICLES call.
    return alive.data();
}
